/*
 * Turns an entry's stored UTF-8 into wide text, compares it with wide text, or prints it as it is.
 */
#include "folivo/engine/CatalogueEntry.h"

#include <cstring>
#include <ostream>

#include "platform/codepage/CodePage.h"

std::wstring CEntryText::Wide() const
{
    return plat::Utf8ToWide(m_utf8);
}

bool CEntryText::operator==(std::wstring_view text) const
{
    // Unequal encoded lengths settle it before any byte is encoded.
    if (plat::Utf8Length(text) != m_utf8.size())
        return false;
    // Encoded a piece at a time, so that no text of any length is made whole.
    char piece[4 * 64];
    const char* at = m_utf8.data();
    // A text of 150 characters is compared in pieces of 64, 64 and 22, stopping at the first
    // difference.
    for (size_t i = 0; i < text.size(); i += 64)
    {
        const std::wstring_view part = text.substr(i, 64);
        const size_t length = plat::Utf8Length(part);
        plat::EncodeUtf8(part, length, piece);
        if (std::memcmp(piece, at, length) != 0)
            return false;
        at += length;
    }
    return true;
}

std::ostream& operator<<(std::ostream& out, const CEntryText& text)
{
    return out << text.Utf8();
}
