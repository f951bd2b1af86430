#include "folivo/site/ConsoleTransfer.h"

#include <boost/regex.hpp>

#include <cctype>
#include <cwctype>
#include <filesystem>

#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "platform/text/TextParts.h"

namespace xfer
{

namespace
{

bool HasUnsafeChar(const std::wstring& text)
{
    for (wchar_t c : text)
        if (c < 0x20 || c == 0x7F || c == L'"' || c == L' ' || (c >= 0x80 && c < 0xA0))
            return true;
    return false;
}

// The line without its line end; a CR at its start stays (the readers look
// for it).
std::string_view WithoutLineEnd(std::string_view line)
{
    while (!line.empty() && (line.back() == '\n' || (line.back() == '\r' && line.size() > 1)))
        line.remove_suffix(1);
    return line;
}

bool Search(std::string_view line, const boost::regex& re, int group, int* number)
{
    boost::match_results<std::string_view::const_iterator> m;
    // "^" is the start of the line only; "." takes a CR too, as in Perl (the
    // line end was cut off before).
    if (!boost::regex_search(line.begin(), line.end(), m, re, boost::match_single_line))
        return false;
    if (number && group > 0)
    {
        const std::string digits = m[group].str();
        // A run of digits too long for a percent is no progress at all.
        *number = digits.size() > 6 ? 0 : std::stoi(digits);
    }
    return true;
}

bool Contains(std::string_view line, std::string_view text)
{
    return line.find(text) != std::string_view::npos;
}

const boost::regex::flag_type kPerl = boost::regex::perl;

} // namespace

std::wstring HostOf(const std::wstring& address)
{
    const size_t scheme = address.find(L"://");
    if (scheme == std::wstring::npos)
        return L"";
    std::wstring rest = address.substr(scheme + 3);
    rest = rest.substr(0, rest.find_first_of(L"/?#\\"));
    const size_t at = rest.rfind(L'@');
    if (at != std::wstring::npos)
        rest = rest.substr(at + 1);
    if (!rest.empty() && rest.front() == L'[')
        rest = rest.substr(0, rest.find(L']') + 1);
    else
        rest = rest.substr(0, rest.find(L':'));
    return plat::Lower(rest);
}

bool IsTransferAddress(const std::wstring& address, const std::wstring& siteAddress)
{
    if (address.empty() || HasUnsafeChar(address))
        return false;
    const std::wstring lower = plat::Lower(address);
    const size_t scheme = lower.find(L"://");
    if (scheme == std::wstring::npos)
        return false;
    const std::wstring name = lower.substr(0, scheme);
    if (name != L"http" && name != L"https" && name != L"ftp" && name != L"ftps")
        return false;
    const std::wstring host = HostOf(address);
    const std::wstring site = HostOf(siteAddress);
    if (host.empty() || site.empty())
        return false;
    if (host == site)
        return true;
    std::wstring domain = site.rfind(L"www.", 0) == 0 ? site.substr(4) : site;
    // A bare top-level name or an address is no domain to lie under.
    if (domain.find(L'.') == std::wstring::npos || domain.find_first_not_of(L"0123456789.") == std::wstring::npos)
        return false;
    if (host == domain)
        return true;
    return host.size() > domain.size() + 1 &&
           host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
           host[host.size() - domain.size() - 1] == L'.';
}

std::wstring FileEnding(const std::wstring& path)
{
    const size_t slash = path.find_last_of(L"/\\");
    const std::wstring name = slash == std::wstring::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? L"" : name.substr(dot);
}

bool IsPlainName(const std::wstring& name)
{
    // A file name first; a piece of an address besides.
    if (!plat::IsPlainFileName(name) || HasUnsafeChar(name))
        return false;
    return name.find_first_of(L"/\\?#%") == std::wstring::npos;
}

std::wstring SafeEnding(const std::wstring& ending)
{
    if (ending.size() < 2 || ending.size() > 11 || ending[0] != L'.')
        return L"";
    for (size_t i = 1; i < ending.size(); i++)
        if (!((ending[i] >= L'a' && ending[i] <= L'z') || (ending[i] >= L'A' && ending[i] <= L'Z') ||
              (ending[i] >= L'0' && ending[i] <= L'9')))
            return L"";
    return ending;
}

namespace
{

// curl's bounds: a stall, and the whole run and the size when given.
void AddCurlBounds(std::vector<std::string>& args, unsigned long long maxBytes,
                   long long maxSeconds)
{
    const std::vector<std::string> stall = {"--speed-limit", "1", "--speed-time",
                                            std::to_string(kStallSeconds)};
    args.insert(args.end(), stall.begin(), stall.end());
    if (maxSeconds > 0)
        args.insert(args.end(), {"--max-time", std::to_string(maxSeconds)});
    if (maxBytes > 0)
        args.insert(args.end(), {"--max-filesize", std::to_string(maxBytes)});
}

// An address as a tool's argument: only one with a transfer scheme. Any
// other text is left out, so that the tool fails for want of an address
// rather than read a text of someone else's as an option or a file.
std::vector<std::string> AddressArguments(const char* option, const std::wstring& address)
{
    const std::wstring lower = plat::Lower(address.substr(0, 8));
    for (const wchar_t* scheme : {L"http://", L"https://", L"ftp://", L"ftps://"})
        if (lower.rfind(scheme, 0) == 0)
            return {option, plat::WideToUtf8(address)};
    return {};
}

// A local file as a tool's argument: a relative name goes behind "./", so
// that "-" stays a file (not standard input or output) and "-x" no option.
std::string FileArgument(const std::wstring& path)
{
    std::string text = plat::WideToUtf8(path);
    if (text.empty() || text.front() != '/')
        text.insert(0, "./");
    return text;
}

// The start of every curl run. Globbing is off: "{a,b}" or "[1-50]" in a
// file name or an address of someone else's is one file and one address, not
// a list of uploads or a hundred requests.
std::vector<std::string> CurlStart()
{
    return {"--globoff", "--proto", "=http,https,ftp,ftps", "--proto-redir", "=http,https,ftp,ftps",
            "--connect-timeout", "30", "--fail"};
}

} // namespace

unsigned long long SizeOfRow(const std::wstring& fileSize)
{
    if (fileSize.empty() || fileSize.size() > 19)
        return 0;
    unsigned long long size = 0;
    for (wchar_t c : fileSize)
    {
        if (c < L'0' || c > L'9')
            return 0;
        size = size * 10 + static_cast<unsigned>(c - L'0');
    }
    return size;
}

unsigned long long DownloadLimit(unsigned long long siteSize, unsigned long long cap)
{
    return siteSize > 0 && siteSize < cap ? siteSize : cap;
}

unsigned long long RoomBeyond(const std::wstring& folder, unsigned long long reserve)
{
    std::error_code ec;
    const std::filesystem::space_info space = std::filesystem::space(plat::ToFsPath(folder), ec);
    if (ec || space.available == static_cast<std::uintmax_t>(-1) || space.available <= reserve)
        return 0;
    return space.available - reserve;
}

plat::ProcessSpec UploadCommand(const std::wstring& localFile, const std::wstring& address,
                                long long maxSeconds)
{
    plat::ProcessSpec spec;
    spec.program = "curl";
    spec.args = CurlStart();
    AddCurlBounds(spec.args, 0, maxSeconds);
    spec.args.insert(spec.args.end(), {"-T", FileArgument(localFile), "-o", "/dev/null"});
    const std::vector<std::string> url = AddressArguments("--url", address);
    spec.args.insert(spec.args.end(), url.begin(), url.end());
    return spec;
}

plat::ProcessSpec DownloadCommand(const std::wstring& address, const std::wstring& localFile,
                                  unsigned long long maxBytes, long long maxSeconds)
{
    plat::ProcessSpec spec;
    spec.program = "curl";
    spec.args = CurlStart();
    AddCurlBounds(spec.args, maxBytes, maxSeconds);
    // --fail passes a redirect's own body as the file: the answer is told on
    // a line of its own for RefusedAnswer.
    spec.args.insert(spec.args.end(), {"--write-out", std::string("\n") + kAnswerMark + "%{scheme} %{response_code}\n"});
    spec.args.insert(spec.args.end(), {"-o", FileArgument(localFile)});
    const std::vector<std::string> url = AddressArguments("--url", address);
    spec.args.insert(spec.args.end(), url.begin(), url.end());
    return spec;
}

plat::ProcessSpec WgetCommand(const std::wstring& address, const std::wstring& localFile)
{
    plat::ProcessSpec spec;
    spec.program = "wget";
    // A redirect could lead anywhere: the address checked is the one fetched.
    spec.args = {"-t", "3", "-c", "--progress=dot", "--max-redirect=0", "--read-timeout",
                 std::to_string(kStallSeconds), "-O", FileArgument(localFile)};
    const std::vector<std::string> url = AddressArguments("--", address);
    spec.args.insert(spec.args.end(), url.begin(), url.end());
    return spec;
}

std::wstring ShownCommand(const plat::ProcessSpec& spec)
{
    std::wstring line = plat::Utf8ToWide(spec.program);
    for (const std::string& arg : spec.args)
    {
        const std::wstring text = plat::Utf8ToWide(arg);
        line += L' ';
        if (text.empty() || text.find_first_of(L" \t\"") != std::wstring::npos)
            line += L'"' + text + L'"';
        else
            line += text;
    }
    return line;
}

LineReading ReadDownloadLine(std::string_view raw)
{
    static const boost::regex progress("^\\r(?: )([0-9]+) (.*)$", kPerl);
    const std::string_view line = WithoutLineEnd(raw);
    LineReading reading;
    if (Contains(line, "failure") || Contains(line, "Failed") || Contains(line, "response: 550"))
    {
        reading.failure = true;
        return reading;
    }
    int percent = 0;
    if (Search(line, progress, 1, &percent))
        reading.percent = percent;
    return reading;
}

bool RefusedAnswer(std::string_view line)
{
    const size_t mark = line.find(kAnswerMark);
    if (mark == std::string_view::npos)
        return false;
    std::string answer(WithoutLineEnd(line.substr(mark + std::string_view(kAnswerMark).size())));
    answer = plat::LowerAscii(answer);
    // Other schemes (ftp) answer in codes of their own; curl judged them.
    if (answer.rfind("http ", 0) != 0 && answer.rfind("https ", 0) != 0)
        return false;
    return answer.substr(answer.find(' ') + 1) != "200";
}

LineReading ReadUploadLine(std::string_view raw)
{
    static const boost::regex spaced("^(.*)\\r ([0-9]+) ", kPerl);
    static const boost::regex failure("^(.*)failure(.*)$", kPerl);
    static const boost::regex failed("^(.*)Failed(.*)$", kPerl);
    static const boost::regex cantOpen("^(.*)Can't open(.*)$", kPerl);
    static const boost::regex tight("^(.*)\\r([0-9]+) ", kPerl);
    const std::string_view line = WithoutLineEnd(raw);
    LineReading reading;
    int percent = 0;
    if (Search(line, spaced, 2, &percent))
        reading.percent = percent;
    if (Search(line, failure, 0, nullptr) || Search(line, failed, 0, nullptr) ||
        Search(line, cantOpen, 0, nullptr))
    {
        reading.failure = true;
        reading.percent = -1;
        return reading;
    }
    if (Search(line, tight, 2, &percent))
        reading.percent = percent;
    return reading;
}

LineReading ReadWgetLine(std::string_view raw)
{
    static const boost::regex percent("^(.*) ([0-9]+)%(.*)$", kPerl);
    static const boost::regex nothing("^(.*) (nothing to do)(.*)$", kPerl);
    const std::string_view line = WithoutLineEnd(raw);
    LineReading reading;
    int value = 0;
    if (Search(line, percent, 2, &value))
        reading.percent = value;
    else if (Search(line, nothing, 0, nullptr))
        reading.percent = 100;
    return reading;
}

} // namespace xfer
