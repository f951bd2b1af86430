// Language files come from the program folder, where users drop translations
// of their own: the reader must take any bytes without faults.
#include "kiln/Lang.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    CStringBase<char> bytes(reinterpret_cast<const char*>(data), static_cast<int>(size));

    CLang lang;
    if (ParseLangFile(bytes, lang.m_pairs))
    {
        // Sorted by id, and every id is found again.
        for (int i = 0; i < lang.m_pairs.Size(); i++)
        {
            if (i > 0 && lang.m_pairs[i - 1].m_id > lang.m_pairs[i].m_id)
                std::abort();
            int index = lang.FindItem(lang.m_pairs[i].m_id);
            if (index < 0 || lang.m_pairs[index].m_id != lang.m_pairs[i].m_id)
                std::abort();
        }
    }
    else if (lang.m_pairs.Size() != 0)
        std::abort();

    CObjectVector<CTextConfigPair> pairs;
    GetTextConfig(bytes, pairs);
    if (pairs.Size() > 0)
        GetTextConfigValue(pairs, pairs[pairs.Size() - 1].m_name);
    return 0;
}
