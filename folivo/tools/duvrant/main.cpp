// Duvrant 5: makes the pages of the entries that the last import batch listed
// in pathtemp.txt. It runs in the program folder. Each line of the file (UTF-8)
// is a source (a web address or a local HTML file), one blank and the number
// of the entry; sources may hold blanks, so the line is split at its last one.
//
// Each page is written as current_data/<number>.htm (UTF-16LE with its mark)
// by the page processor, which fetches web pages (TLS verified, with a
// time-out and a size limit) and reads local ones without running anything in
// them; its pictures are fetched under the processor's rules into
// current_data/images. A source that cannot be read leaves a page that says
// so. One line per entry goes to standard output: "<number> ok" or
// "<number> failed <source>".
//
// Exit status: 0 (also when some sources failed), 2 wrong arguments.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "folivo/engine/page/Download.h"
#include "folivo/engine/page/HtmlPage.h"
#include "folivo/engine/page/PageHost.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"

namespace fs = std::filesystem;

namespace
{

std::wstring Escape(std::wstring text)
{
    CHtmlPage::EscapeHtml(text);
    return text;
}

bool MakePage(CDefaultPageHost& host, const std::wstring& source, int number)
{
    const std::wstring page = host.GetAppDir() + L"/current_data/" + std::to_wstring(number) + L".htm";
    std::error_code ec;
    fs::remove(plat::ToFsPath(page), ec);
    {
        CHtmlPage processor(host);
        // The page goes into current_data under its number.
        const PageJobResult written = processor.Run(
            pagejob::WritePage{source, PageTarget::ChmImport(std::to_wstring(number))});
        // The page the user named may keep its pictures on its own host.
        FetchOptions options;
        options.pageHost = HostOfAddress(source);
        FetchDownloads(written.downloads, options);
        processor.Close();
    }
    if (fs::is_regular_file(plat::ToFsPath(page), ec))
        return true;
    host.WriteTextFile(L"<HTML><HEAD><META charset=\"unicode\"></HEAD><BODY><P>无法获取此页面："
                       L"地址无法访问、超时，或页面超过 16 MB。</P><P>" +
                           Escape(source) + L"</P></BODY></HTML>",
                       page, kPageEncodingUtf16Le);
    return false;
}

} // namespace

int main(int argc, char** /*argv*/)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: Duvrant 5\n");
        return 2;
    }
    std::error_code ec;
    const std::wstring appDir = plat::FromFsPath(fs::current_path(ec));
    CDefaultPageHost host(appDir);
    fs::create_directories(plat::ToFsPath(appDir + L"/current_data/images"), ec);
    std::ifstream in(plat::ToFsPath(appDir + L"/pathtemp.txt"), std::ios::binary);
    for (std::string raw; std::getline(in, raw);)
    {
        if (!raw.empty() && raw.back() == '\r')
            raw.pop_back();
        const size_t blank = raw.rfind(' ');
        if (blank == std::string::npos || blank == 0)
            continue;
        const std::wstring source = plat::Utf8ToWide(raw.substr(0, blank));
        const std::string digits = raw.substr(blank + 1);
        if (digits.empty() || digits.size() > 9 ||
            digits.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const int number = std::stoi(digits);
        if (number <= 0)
            continue;
        if (MakePage(host, source, number))
            std::printf("%d ok\n", number);
        else
            std::printf("%d failed %s\n", number, plat::WideToUtf8(source).c_str());
        std::fflush(stdout);
    }
    return 0;
}
