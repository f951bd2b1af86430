#include "docpilot/ExchangeFile.h"

#include "platform/text/Base64.h"
#include "platform/text/Numbers.h"
#include "platform/text/TextParts.h"
#include "platform/fs/RegularFile.h"

#include <climits>
#include <fstream>
#include <iterator>

namespace docpilot
{

std::optional<std::string> DecodeBase64Text(std::string_view text)
{
    return plat::Base64Decode(text);
}

int ReadInt(std::wstring_view text)
{
    return plat::ParseInt(text);
}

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
                std::vector<std::wstring> parts = plat::SplitNonEmpty(line, L" ");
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
    std::string bytes;
    plat::ReadRegularFile(file, plat::kNoSizeLimit, bytes);
    return bytes;
}

} // namespace docpilot
