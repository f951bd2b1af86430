#include "docpilot/WordJob.h"

#include "docpilot/BookItem.h"
#include "docpilot/ChapterSplitter.h"
#include "docpilot/CommandArgs.h"
#include "docpilot/ExchangeFile.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/AtomicFile.h"
#include "platform/fs/Path.h"

#include <exception>
#include <future>
#include <optional>

#include <unistd.h>

namespace docpilot
{

namespace fs = std::filesystem;

namespace
{

constexpr char kNoOfficeBook[] = "您的电脑需安装word才可以制作pdf或Word文档!";
constexpr char kNoOfficePrint[] = "您的电脑需安装word才可以制作pdf文档!";

void RequireDocument(const fs::path& document)
{
    std::error_code ec;
    if (!fs::is_regular_file(document, ec))
        throw office::OfficeError("找不到文档：" + document.string());
}

bool NonEmptyFile(const fs::path& file)
{
    std::error_code ec;
    return fs::is_regular_file(file, ec) && fs::file_size(file, ec) > 0 && !ec;
}

std::unique_ptr<office::Office> StartOffice(const JobEnv& env, const char* missingText)
{
    try
    {
        return env.startOffice();
    }
    catch (const office::OfficeError& e)
    {
        throw office::OfficeError(std::string(missingText) + "\n" + e.what());
    }
}

} // namespace

void CWordJob::Report(const std::string& message) const
{
    if (m_env.report)
        m_env.report(message);
}

int CWordJob::ConvertFromWord(const std::vector<std::wstring>& items, int firstNumber)
{
    if (items.empty())
        return 0;
    fs::path document = plat::ToFsPath(items[0]);
    fs::path outDir = m_env.programDir / "word_temp";
    fs::path source = outDir / ("source_" + std::to_string(::getpid()) + ".html");
    const SplitOptions options{outDir, firstNumber, m_nJobMode == 1};
    // The chapters of the exported page; none when the page came out empty.
    std::future<std::optional<SplitResult>> chapters;
    try
    {
        std::error_code ec;
        fs::create_directories(outDir, ec);
        RequireDocument(document);
        auto suite = StartOffice(m_env, kNoOfficeBook);
        auto doc = suite->OpenToConvert(document);
        doc->ExportHtml(source);
        // The document closes and the office takes a while to end: the page
        // is cut into chapters meanwhile, on a thread of its own.
        chapters = std::async(std::launch::async,
                              [source, options]
                              {
                                  std::optional<SplitResult> split =
                                      SplitFileIntoChapters(source, options);
                                  std::error_code removeError;
                                  fs::remove(source, removeError);
                                  return split;
                              });
        doc->Close();
    }
    catch (const office::OfficeError& e)
    {
        if (chapters.valid())
            chapters.wait();
        std::error_code ec;
        fs::remove(source, ec);
        Report(e.what());
        return 0;
    }
    const std::optional<SplitResult> split = chapters.get();
    if (!split)
    {
        Report("文档转换为HTML后为空：" + document.string());
        return 0;
    }
    m_strResult += split->lines;
    if (!split->error.empty())
    {
        Report(split->error);
        return 0;
    }
    return 1;
}

int CWordJob::MakeWordBook(const std::vector<std::wstring>& items, int kind)
{
    fs::path book = m_env.programDir / "temp.doc";
    if (kind != 2)
        RemovePrintFile();
    try
    {
        if (kind != 2 && m_env.printFile.empty())
            throw office::OfficeError("无法使用打印文件夹（它不是只属于您的文件夹）");
        auto suite = StartOffice(m_env, kNoOfficeBook);
        auto doc = suite->NewDocument();
        doc->SetPageMargins({60, 60, 30, 30});
        for (const std::wstring& line : items)
        {
            std::optional<BookItem> item = ParseBookItem(line);
            if (!item)
                continue;
            doc->AppendHeading(item->level, item->title);
            doc->InsertFile(plat::ToFsPath(item->path));
        }
        // The book's text is Chinese, whatever a page of it says.
        doc->SetAsianLanguage("zh-CN");
        doc->SetHeaderRule(2.25);
        doc->SetPageNumberFooter();
        doc->InsertTitle(m_strTitle, 25);
        doc->InsertTableOfContents(1, 3);
        doc->UpdateIndexes();
        if (kind == 2)
        {
            // An old book must not pass for the new one.
            std::error_code ec;
            fs::remove(book, ec);
            doc->SaveAs(book, office::SaveFormat::Word97);
            if (!NonEmptyFile(book))
            {
                fs::remove(book, ec);
                throw office::OfficeError("没有生成Word文档：" + book.string());
            }
        }
        else
            PrintTo(*doc);
        doc->Close();
        return 1;
    }
    catch (const office::OfficeError& e)
    {
        Report(e.what());
        return 0;
    }
}

int CWordJob::PrintDocument(const fs::path& document)
{
    RemovePrintFile();
    try
    {
        if (m_env.printFile.empty())
            throw office::OfficeError("无法使用打印文件夹（它不是只属于您的文件夹）");
        RequireDocument(document);
        auto suite = StartOffice(m_env, kNoOfficePrint);
        auto doc = suite->Open(document);
        PrintTo(*doc);
        doc->Close();
        return 1;
    }
    catch (const office::OfficeError& e)
    {
        Report(e.what());
        return 0;
    }
}

void CWordJob::RemovePrintFile()
{
    // Folivo converts whatever print file it finds: one left from an earlier
    // job must not pass for this job's.
    std::error_code ec;
    if (!m_env.printFile.empty())
        fs::remove(m_env.printFile, ec);
}

void CWordJob::PrintTo(office::Document& document)
{
    // Written under a name of its own and renamed onto the print file: a
    // rename replaces whatever stands at the name and never follows it. An
    // earlier job's file goes first, so that a failed export leaves none.
    std::error_code ec;
    fs::remove(m_env.printFile, ec);
    std::exception_ptr failure;
    bool made = false;
    const bool placed = plat::ReplaceFileMadeAt(
        m_env.printFile,
        [&](const fs::path& temp)
        {
            try
            {
                document.ExportPdf(temp);
            }
            catch (...)
            {
                failure = std::current_exception();
                return false;
            }
            made = NonEmptyFile(temp);
            return made;
        },
        &ec);
    if (failure)
        std::rethrow_exception(failure);
    if (!made)
        throw office::OfficeError("没有生成打印文件：" + m_env.printFile.string());
    if (!placed)
        throw office::OfficeError("无法写入打印文件：" + m_env.printFile.string());
}

int RunDocpilot(const std::vector<std::string>& args, const JobEnv& env, std::string& out)
{
    Command command = ParseCommandArgs(args);
    CWordJob job(env);
    if (command.kind == JobKind::Print)
    {
        int result = job.PrintDocument(fs::path(command.document));
        out = result ? "ok\r\n" : "error\r\n";
        return result ? 0 : 1;
    }
    bool import = command.kind == JobKind::Import;
    fs::path exchange = env.programDir / (import ? "fromword.txt" : "wordic.txt");
    std::optional<std::string> ansi = DecodeBase64Text(ReadWholeFile(exchange));
    ExchangeData data = ParseExchangeText(
        ansi ? plat::MultiByteToWide(*ansi, plat::kCodePageGb18030) : std::wstring(), import ? 0 : 1);
    job.m_nJobMode = data.jobMode;
    job.m_strTitle = data.title;
    int result = 0;
    if (!data.items.empty())
        result = import ? job.ConvertFromWord(data.items, data.second)
                        : job.MakeWordBook(data.items, data.second);
    else if (env.report)
        env.report(ansi ? "交换文件中没有要处理的内容：" + exchange.string()
                        : "交换文件缺失或无法解码：" + exchange.string());
    std::error_code ec;
    fs::remove(env.programDir / "wordic.txt", ec);
    // GB18030, so that a chapter title outside GBK reaches Folivo whole.
    out = plat::WideToMultiByte(job.m_strResult, plat::kCodePageGb18030) + "\r\n";
    return result ? 0 : 1;
}

} // namespace docpilot
