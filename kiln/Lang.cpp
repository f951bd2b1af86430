/*
 * Loads a table of translated strings from a language file and looks them up by numeric id.
 * CLang::Open has the reader fetch the raw bytes and passes them to ParseLangFile, which
 * normalises line ends, checks the signature line and lets GetTextConfig split the rest into name
 * = "value" pairs. The names are then read as hex ids and the pairs sorted by id. That order must
 * hold for as long as the table is used, because FindItem searches it by halving. GetTextConfig
 * and the two lookups by name also work without the signature or ids, on pairs in file order.
 */
#include "kiln/Lang.h"

#include "kiln/StringConvert.h"
#include "platform/fs/AppDir.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

namespace
{

const char kSignature[] = ";!@Lang@!UTF-8!";
const int kSignatureLength = 15;

// Reads a whole file into a narrow string. The files come from a platform whose
// C runtime reads text in text mode, so the reader applies those rules itself:
// CR LF arrives as LF (a lone CR stays) and a byte 0x1A ends the text.
class CTextFileReader
{
public:
    // Copying is ruled out because two readers holding one FILE pointer would both close it.
    CTextFileReader() = default;
    CTextFileReader(const CTextFileReader&) = delete;
    CTextFileReader& operator=(const CTextFileReader&) = delete;
    ~CTextFileReader() { Close(); }

    bool Open(const wchar_t* path)
    {
        Close();
        std::filesystem::path fsPath = plat::InProgramDir(path);
        // Binary mode delivers the bytes unchanged; ParseLangFile handles CR LF and 0x1A.
        m_file = std::fopen(fsPath.c_str(), "rb");
        return m_file != nullptr;
    }
    void Close()
    {
        if (m_file)
            std::fclose(m_file);
        // Resetting to null lets Open and the destructor call Close again without a second fclose.
        m_file = nullptr;
    }
    // False on a read error (as distinct from the end of the file).
    bool ReadToEnd(CStringBase<char>& text)
    {
        std::string raw;
        char block[16384];
        for (;;)
        {
            size_t n = std::fread(block, 1, sizeof(block), m_file);
            raw.append(block, n);
            // A short block means either the end of the file or an error; ferror below tells them
            // apart, and on an error text keeps its old value.
            if (n < sizeof(block))
                break;
        }
        if (std::ferror(m_file))
            return false;
        text = CStringBase<char>(raw);
        return true;
    }

private:
    std::FILE* m_file = nullptr;
};

bool IsSeparator(char c)
{
    return c == 0x00 || c == 0x09 || c == 0x0A || c == 0x0D || c == 0x20;
}

// Skips separators and comments. False when the text ends first.
bool SkipSpaces(const CStringBase<char>& text, int& pos)
{
    const int n = text.Length();
    while (pos < n)
    {
        char c = text[pos];
        if (IsSeparator(c))
            pos++;
        else if (c == ';')
        {
            // A comment runs up to and including the next line feed.
            while (pos < n && text[pos] != '\n')
                pos++;
            if (pos < n)
                pos++;
        }
        else
            return true;
    }
    return false;
}

// The id that a name of hex digits spells, modulo 2^32.
bool ParseHexId(const CStringBase<wchar_t>& name, uint32_t& id)
{
    if (name.IsEmpty())
        return false;
    uint32_t value = 0;
    for (int i = 0; i < name.Length(); i++)
    {
        wchar_t c = name[i];
        uint32_t digit;
        if (c >= L'0' && c <= L'9')
            digit = c - L'0';
        else if (c >= L'A' && c <= L'F')
            digit = c - L'A' + 10;
        else if (c >= L'a' && c <= L'f')
            digit = c - L'a' + 10;
        else
            return false;
        value = value * 16 + digit;
    }
    id = value;
    return true;
}

} // namespace

// The pairs are cleared first and filled only after every step has succeeded, so a false result
// leaves them empty.
bool ParseLangFile(const CStringBase<char>& fileBytes, CObjectVector<CLangPair>& pairs)
{
    pairs.Clear();

    // Text-mode rules: the text ends at the first 0x1A; CR LF becomes LF.
    std::string text;
    text.reserve(fileBytes.Length());
    for (int i = 0; i < fileBytes.Length(); i++)
    {
        char c = fileBytes[i];
        if (c == 0x1A)
            break;
        // Only the CR is dropped here; the next round appends the LF.
        if (c == '\r' && i + 1 < fileBytes.Length() && fileBytes[i + 1] == '\n')
            continue;
        text += c;
    }

    size_t pos = 0;
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        pos = 3;
    // A text shorter than the signature compares unequal, so it is rejected here too.
    if (text.compare(pos, kSignatureLength, kSignature) != 0)
        return false;
    size_t lineEnd = text.find('\n', pos + kSignatureLength);
    if (lineEnd == std::string::npos)
        return false;

    CObjectVector<CTextConfigPair> config;
    // Parsing starts at the line feed itself, so anything after the signature on its line is
    // ignored.
    if (!GetTextConfig(CStringBase<char>(text.data() + lineEnd, int(text.size() - lineEnd)),
                       config))
        return false;

    std::vector<std::pair<uint32_t, int>> order;
    order.reserve(config.Size());
    for (int i = 0; i < config.Size(); i++)
    {
        uint32_t id;
        // One name that is not pure hex rejects the whole file.
        if (!ParseHexId(config[i].m_name, id))
            return false;
        order.emplace_back(id, i);
    }
    // FindItem needs ascending ids. Stable sorting keeps entries with equal ids in file order.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    pairs.Reserve(static_cast<int>(order.size()));
    for (const auto& [id, index] : order)
        pairs.Add(CLangPair(id, config[index].m_value));
    return true;
}

bool CLang::Open(const wchar_t* path)
{
    Clear();
    if (!path)
        return false;
    CStringBase<char> bytes;
    {
        // The inner block closes the file before parsing begins.
        CTextFileReader reader;
        if (!reader.Open(path))
            return false;
        if (!reader.ReadToEnd(bytes))
            return false;
    }
    return ParseLangFile(bytes, m_pairs);
}

// The id, if present, lies in [low, high). With ids 1, 2, 5 and a search for 5, mid is 1 (id 2),
// low becomes 2, then mid is 2 and matches. Among equal ids, the one that mid reaches first is
// returned.
int CLang::FindItem(unsigned int id) const
{
    int low = 0;
    int high = m_pairs.Size();
    while (high != low)
    {
        int mid = (low + high) / 2;
        uint32_t midId = m_pairs[mid].m_id;
        if (midId == id)
            return mid;
        if (id < midId)
            high = mid;
        else
            low = mid + 1;
    }
    return -1;
}

int CLang::GetMessageW(unsigned int id, CStringBase<wchar_t>& /*text*/) const
{
    return FindItem(id);
}

// An unknown id returns false and leaves text as it was, so a caller can preset a default.
bool CLang::GetMessage_error(unsigned int id, CStringBase<wchar_t>& text) const
{
    int index = FindItem(id);
    if (index < 0)
        return false;
    text = m_pairs[index].m_text;
    return true;
}

// The text may end only between pairs; ending inside one is a failure. Pairs read before a failure
// stay in the output, so callers must check the result.
bool GetTextConfig(const CStringBase<char>& text, CObjectVector<CTextConfigPair>& pairs)
{
    pairs.Clear();
    const int n = text.Length();
    int pos = 0;
    for (;;)
    {
        if (!SkipSpaces(text, pos))
            return true;

        int nameStart = pos;
        // A semicolon starts a comment only where spaces are skipped; inside a name it is an
        // ordinary character.
        while (pos < n && !IsSeparator(text[pos]) && text[pos] != '=')
            pos++;
        if (pos == nameStart)
            return false;
        CTextConfigPair pair;
        if (!ConvertUTF8ToUnicode(text.Mid(nameStart, pos - nameStart), pair.m_name))
            return false;

        if (!SkipSpaces(text, pos) || text[pos] != '=')
            return false;
        pos++;
        if (!SkipSpaces(text, pos) || text[pos] != '"')
            return false;
        pos++;

        // The value is collected as bytes and converted once complete. Quotes and backslashes can
        // be matched bytewise because UTF-8 never uses those values inside a multibyte character.
        // Line breaks, semicolons and equals signs within the quotes are kept.
        CStringBase<char> value;
        for (;;)
        {
            if (pos >= n)
                return false;
            char c = text[pos++];
            if (c == '"')
                break;
            if (c != '\\')
            {
                value += c;
                continue;
            }
            if (pos >= n)
                return false;
            char next = text[pos];
            if (next == '"' || next == '\\')
                value += next;
            else if (next == 'n')
                value += '\n';
            else if (next == 't')
                value += '\t';
            else
            {
                // Not an escape: both bytes stay.
                value += c;
                value += next;
            }
            pos++;
        }
        if (!ConvertUTF8ToUnicode(value, pair.m_value))
            return false;
        pairs.Add(pair);
    }
}

// Compares names one by one, so no order is needed, and the first of several equal names wins.
int FindTextConfigItem(const CObjectVector<CTextConfigPair>& pairs,
                       const CStringBase<wchar_t>& name)
{
    for (int i = 0; i < pairs.Size(); i++)
        if (pairs[i].m_name == name)
            return i;
    return -1;
}

// A missing name and an empty value give the same result; FindTextConfigItem tells them apart.
CStringBase<wchar_t> GetTextConfigValue(const CObjectVector<CTextConfigPair>& pairs,
                                        const CStringBase<wchar_t>& name)
{
    int index = FindTextConfigItem(pairs, name);
    if (index < 0)
        return CStringBase<wchar_t>();
    return pairs[index].m_value;
}
