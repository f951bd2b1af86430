// Bench driver: the page-text job (job 5) over 1,000 book pages as the
// catalogue walks run it (the page file read, decoded, parsed, its body's text
// taken), beside libxml2's HTML parser alone reading the same files.
//
//   PageText_driver prepare <dir>
//   PageText_driver job|parse <dir>
#include "bench/DriverReport.h"
#include "folivo/engine/page/HtmlPage.h"
#include "platform/codepage/CodePage.h"

#include <libxml/HTMLparser.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace fs = std::filesystem;

namespace
{

// Shared by all three modes: prepare writes this many files, and parse and job read the same
// numbers back.
constexpr int kPages = 1000;

// Job mode spells the same layout itself as "./current_data/N.htm", so a change here has to be
// made there too.
fs::path PagePath(const fs::path& dir, int p)
{
    return dir / "current_data" / (std::to_string(p) + ".htm");
}

// The page files as the book writes them: UTF-16LE with the byte-order mark.
int Prepare(const fs::path& dir)
{
    // The folder must exist before the loop, because an ofstream creates files but no directories.
    fs::create_directories(dir / "current_data");
    for (int p = 1; p <= kPages; p++)
    {
        std::wstring page = L"<html><head><title>第" + std::to_wstring(p) + L"章</title></head><body>";
        for (int i = 0; i < 40; i++)
            page += L"<p>这是第" + std::to_wstring(i) +
                    L"段正文，含有一些<b>粗体</b>文字和<a href=\"x.htm\">链接</a>。Some words.</p>";
        page += L"</body></html>";
        // The stream is a temporary, so each file is flushed and closed at the end of this
        // statement. Binary mode keeps the UTF-16 bytes from being altered by line-end
        // translation.
        std::ofstream(PagePath(dir, p), std::ios::binary)
            << "\xFF\xFE" << plat::WideToUtf16Bytes(page);
    }
    return 0;
}

} // namespace

// Runs one mode per call. Prepare has to come first with the same directory, since parse and job
// only read the files it leaves there.
int main(int argc, char** argv)
{
    if (argc < 3)
        return bench::Fail("usage: PageText_driver <mode> <dir>");
    const std::string mode = argv[1];
    const fs::path dir = argv[2];
    if (mode == "prepare")
        return Prepare(dir);
    if (mode == "parse")
    {
        // The timer is created before the loop, so reading the files counts here as it does in job
        // mode.
        bench::CTimed timed;
        size_t nodes = 0;
        for (int p = 1; p <= kPages; p++)
        {
            std::ifstream in(PagePath(dir, p), std::ios::binary);
            const std::string bytes((std::istreambuf_iterator<char>(in)),
                                    std::istreambuf_iterator<char>());
            // The encoding is named outright, the recover option lets libxml2 build a tree from
            // faulty markup, and NONET bars network access.
            htmlDocPtr doc = htmlReadMemory(bytes.data(), static_cast<int>(bytes.size()), nullptr,
                                            "UTF-16LE",
                                            HTML_PARSE_RECOVER | HTML_PARSE_NOERROR |
                                                HTML_PARSE_NOWARNING | HTML_PARSE_NONET);
            // The parser may return null, which the first operand catches before the root is asked
            // for; xmlFreeDoc accepts null as well.
            nodes += doc && xmlDocGetRootElement(doc) ? 1 : 0;
            xmlFreeDoc(doc);
        }
        timed.Report();
        // Every page must have yielded a root element, or the run counts as failed.
        return nodes == kPages ? 0 : bench::Fail("pages not parsed");
    }
    if (mode == "job")
    {
        CDefaultPageHost host(plat::Utf8ToWide(dir.string()));
        // One page object serves all the runs and is built before the timer, so its construction
        // stays out of the measurement.
        CHtmlPage page(host);
        size_t characters = 0;
        bench::CTimed timed;
        for (int p = 1; p <= kPages; p++)
        {
            characters +=
                page.Run(pagejob::PlainText{L"./current_data/" + std::to_wstring(p) + L".htm"})
                    .text.size();
        }
        // Closing before the report puts its cost inside the measured time.
        page.Close();
        timed.Report();
        bench::Check(std::to_string(characters) + " characters of text");
        return characters > 0 ? 0 : bench::Fail("no text");
    }
    return bench::Fail("unknown mode " + mode);
}
