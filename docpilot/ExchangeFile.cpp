#include "docpilot/ExchangeFile.h"

#include <sodium.h>

#include <climits>
#include <fstream>
#include <iterator>

namespace docpilot
{

std::optional<std::string> DecodeBase64Text(std::string_view text)
{
    if (sodium_init() < 0)
        return std::nullopt;
    std::string bytes(text.size() / 4 * 3 + 3, '\0');
    size_t length = 0;
    const char* end = nullptr;
    // Blanks and the characters 7 to 13 (tabs, line ends, ...) may stand anywhere.
    static const char kIgnore[] = " \a\b\t\n\v\f\r";
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(),
                          text.data(), text.size(), kIgnore, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        end != text.data() + text.size())
        return std::nullopt;
    bytes.resize(length);
    return bytes;
}

int ReadInt(std::wstring_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == L' ' || text[i] == L'\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+'))
        negative = text[i++] == L'-';
    long long value = 0;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i)
    {
        value = value * 10 + (text[i] - L'0');
        if (value > INT_MAX)
            return negative ? INT_MIN : INT_MAX;
    }
    return static_cast<int>(negative ? -value : value);
}

namespace
{

std::vector<std::wstring> SplitBlanks(const std::wstring& line)
{
    std::vector<std::wstring> parts;
    std::wstring part;
    for (wchar_t c : line + L' ')
    {
        if (c == L' ')
        {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
        }
        else
            part += c;
    }
    return parts;
}

} // namespace

ExchangeData ParseExchangeText(const std::wstring& text, int secondDefault)
{
    ExchangeData data;
    data.second = secondDefault;
    size_t number = 0;
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find(L'\n', start);
        if (end == std::wstring::npos)
            end = text.size();
        std::wstring line = text.substr(start, end - start);
        ++number;
        if (!line.empty())
        {
            if (number == 1)
            {
                std::vector<std::wstring> parts = SplitBlanks(line);
                if (parts.size() >= 2)
                {
                    data.jobMode = ReadInt(parts[0]);
                    data.second = ReadInt(parts[1]);
                }
            }
            else if (number == 2)
                data.title = line;
            else
                data.items.push_back(line);
        }
        if (end == text.size())
            break;
        start = end + 1;
    }
    return data;
}

std::string ReadWholeFile(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return {};
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace docpilot
