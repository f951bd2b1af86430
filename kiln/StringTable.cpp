/*
 * Looks up texts by id through one atomic pointer, loaded once per call; while it is null, lookups
 * fail.
 */
#include "kiln/StringTable.h"

#include "kiln/Lang.h"

#include <atomic>

namespace
{
std::atomic<const CLang*> g_table{nullptr};
} // namespace

void SetStringTable(const CLang* lang)
{
    g_table = lang;
}

bool LoadStringTableText(unsigned int id, CStringBase<wchar_t>& text)
{
    const CLang* lang = g_table;
    return lang && lang->GetMessage_error(id, text);
}
