// Docpilot's runs over a fake office: what each job asks of the office, the
// files it leaves, its answer on standard output and its exit code.
#include "docpilot/WordJob.h"

#include "FakeOffice.h"
#include "platform/codepage/CodePage.h"
#include "platform/codepage/tests/HeldOutCorpus.h"

#include <gtest/gtest.h>

#include <sodium.h>

#include <fstream>

namespace docpilot
{
namespace
{

namespace fs = std::filesystem;
using test::FakeOffice;
using test::FakeOfficeState;

// Drives RunDocpilot from its arguments to its exit code with a FakeOffice behind it. SetUp fills
// the JobEnv through which a run gets its folder, its print file, its office and its place for
// messages. A test writes an exchange file and the chapters or document it names, calls Run, and
// then looks at the logged calls, the answer, the reports and the files left. Calls and reports
// pile up over several runs in one test, while the answer is expected to hold the last run only.
class WordJobTest : public testing::Test
{
public:
    void SetUp() override
    {
        m_dir = fs::path(std::getenv("FOLIVO_HOME")) /
                testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(m_dir);
        // Makes the test's folder as well, which the helpers write into without creating it.
        fs::create_directories(m_dir / "print");
        m_env.programDir = m_dir;
        m_env.printFile = m_dir / "print" / "ps.ps";
        // "start" is logged before the failure is thrown, so a start that fails still shows in the
        // calls.
        m_env.startOffice = [this]() -> std::unique_ptr<office::Office> {
            m_state.calls.push_back("start");
            if (m_state.startFails)
                throw office::OfficeError("no office here");
            return std::make_unique<FakeOffice>(m_state);
        };
        m_env.report = [this](const std::string& message) { m_reports.push_back(message); };
    }

    // Encodes as GB18030, which has a code for every Unicode character, so titles outside GBK
    // survive, and then as base64.
    void WriteExchange(const std::string& name, const std::wstring& text)
    {
        std::string ansi = plat::WideToMultiByte(text, plat::kCodePageGb18030);
        std::string base64(sodium_base64_encoded_len(ansi.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
        sodium_bin2base64(base64.data(), base64.size(),
                          reinterpret_cast<const unsigned char*>(ansi.data()), ansi.size(),
                          sodium_base64_VARIANT_ORIGINAL);
        base64.resize(base64.size() - 1);
        std::ofstream(m_dir / name, std::ios::binary) << base64;
    }

    fs::path Chapter(const std::string& name)
    {
        fs::path file = m_dir / name;
        std::ofstream(file) << "<html><body><p>" << name << "</p></body></html>";
        return file;
    }

    int Run(std::vector<std::string> args) { return RunDocpilot(args, m_env, m_out); }

    // Compares whole lines, arguments included: "AppendHeading" alone does not find "AppendHeading
    // 1 One".
    bool Called(const std::string& call) const
    {
        return std::find(m_state.calls.begin(), m_state.calls.end(), call) != m_state.calls.end();
    }

    // Public because the table in FailuresGiveExitCodeOneAndAMessage reaches these members through
    // a WordJobTest reference, which protected access would not allow from a derived test class.
    fs::path m_dir;
    JobEnv m_env;
    FakeOfficeState m_state;
    std::vector<std::string> m_reports;
    std::string m_out;
};

TEST_F(WordJobTest, WordBookBuildsTheDocumentInOrderAndSavesTempDoc)
{
    fs::path a = Chapter("a.htm"), b = Chapter("b.htm");
    // The 2 on the first line asks for a Word book. "Only heading" has no bar and so is no item:
    // it is passed over without failing the book. The label "1.2" gives the second heading its
    // level 2.
    WriteExchange("wordic.txt", L"0 2\nMy Book\nOne|" + a.wstring() + L"|1.\nOnly heading\nTwo|" +
                                    b.wstring() + L"|1.2");
    EXPECT_EQ(Run({}), 0);
    EXPECT_EQ(m_out, "\r\n");
    // The title and the contents go in after the chapters, and the indexes are updated once both
    // the contents and the headings they list are there. Comparing the full list also catches a
    // call too many.
    std::vector<std::string> expected = {
        "start",
        "NewDocument",
        "SetPageMargins 60 60 30 30",
        "AppendHeading 1 One",
        "InsertFile " + a.string(),
        "AppendHeading 2 Two",
        "InsertFile " + b.string(),
        "SetAsianLanguage zh-CN",
        "SetHeaderRule 2.25",
        "SetPageNumberFooter",
        "InsertTitle My Book 25",
        "InsertTableOfContents 1 3",
        "UpdateIndexes",
        "SaveAs0",
        "Close",
    };
    EXPECT_EQ(m_state.calls, expected);
    EXPECT_TRUE(fs::file_size(m_dir / "temp.doc") > 0);
    EXPECT_FALSE(fs::exists(m_env.printFile));
    EXPECT_FALSE(fs::exists(m_dir / "wordic.txt"));
}

TEST_F(WordJobTest, PdfBookLeavesThePrintFileAndNotTempDoc)
{
    // A book made earlier, whose text shows below whether the PDF run touched the file.
    std::ofstream(m_dir / "temp.doc") << "an older book";
    fs::path a = Chapter("a.htm");
    // The 1 in second place asks for a PDF, where a 2 would give temp.doc.
    WriteExchange("wordic.txt", L"0 1\nT\nOne|" + a.wstring() + L"|1.");
    EXPECT_EQ(Run({}), 0);
    EXPECT_TRUE(Called("ExportPdf"));
    EXPECT_TRUE(fs::file_size(m_env.printFile) > 0);
    EXPECT_FALSE(fs::exists(m_env.printFile.string() + ".part"));
    std::ifstream in(m_dir / "temp.doc");
    std::string old;
    std::getline(in, old);
    EXPECT_EQ(old, "an older book");
}

TEST_F(WordJobTest, FailuresGiveExitCodeOneAndAMessage)
{
    struct Case
    {
        const char* name;
        // Takes the fixture as a parameter, so a case can set up files and office state when its
        // turn comes rather than when the table is built.
        std::function<void(WordJobTest&)> arrange;
        const char* expectedOut;
    } cases[] = {
        {"missing chapter file",
         [](WordJobTest& t) { t.WriteExchange("wordic.txt", L"0 2\nT\nOne|/no/such/file.htm|1."); },
         "\r\n"},
        {"no office", [](WordJobTest& t) {
             t.m_state.startFails = true;
             t.WriteExchange("wordic.txt", L"0 2\nT\nOne|" + t.Chapter("a.htm").wstring() + L"|1.");
         }, "\r\n"},
        {"empty output", [](WordJobTest& t) {
             t.m_state.emptyOutput = true;
             t.WriteExchange("wordic.txt", L"0 2\nT\nOne|" + t.Chapter("a.htm").wstring() + L"|1.");
         }, "\r\n"},
        {"undecodable exchange file",
         [](WordJobTest& t) { std::ofstream(t.m_dir / "wordic.txt") << "*** not base64 ***"; }, "\r\n"},
        {"missing exchange file", [](WordJobTest&) {}, "\r\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clears what the case before may have left: an old temp.doc would spoil the check for its
        // absence, and a startFails still set would make the next case fail for the wrong reason.
        fs::remove(m_dir / "temp.doc");
        m_state = {};
        m_reports.clear();
        c.arrange(*this);
        EXPECT_EQ(Run({}), 1);
        EXPECT_EQ(m_out, c.expectedOut);
        EXPECT_FALSE(m_reports.empty());
        EXPECT_FALSE(fs::exists(m_dir / "temp.doc"));
        // The exchange file is used up by a failed book too, even one that could not be decoded.
        EXPECT_FALSE(fs::exists(m_dir / "wordic.txt"));
    }
}

TEST_F(WordJobTest, ImportWritesChaptersAndKeepsItsExchangeFile)
{
    fs::path doc = m_dir / "My Doc.docx";
    std::ofstream(doc) << "<html><body><p>序</p><h1>甲</h1><p>1</p><h2>乙</h2><p>2</p></body></html>";
    // For an import the second number is that of the first chapter, so the files are 7.htm and
    // 8.htm. Only the first item names the document; later lines are ignored.
    WriteExchange("fromword.txt", L"1 7\nBook\n" + doc.wstring() + L"\nignored");
    // An import removes a book's exchange file although it does not read it, and keeps its own.
    std::ofstream(m_dir / "wordic.txt") << "stale";
    EXPECT_EQ(Run({"fromword"}), 0);
    std::wstring out = plat::MultiByteToWide(m_out, plat::kCodePageGb18030);
    std::wstring dir = (m_dir / "word_temp").wstring();
    // One more CR LF closes the answer after the catalogue lines; with no lines it is all there
    // is.
    EXPECT_EQ(out, L"7-|1-|甲-|" + dir + L"/7.htm\r\n8-|2-|乙-|" + dir + L"/8.htm\r\n\r\n");
    EXPECT_TRUE(Called("Open " + doc.string()));
    EXPECT_TRUE(fs::exists(m_dir / "fromword.txt"));
    EXPECT_FALSE(fs::exists(m_dir / "wordic.txt"));
    // The HTML exported for the splitter must be gone, which leaves chapter files only.
    for (const auto& entry : fs::directory_iterator(m_dir / "word_temp"))
        EXPECT_EQ(entry.path().extension(), ".htm") << "no export left behind: " << entry.path();
}

// Titles outside GBK reach the Word book and come back from an import whole.
TEST_F(WordJobTest, TitlesOfTheCorpusTravelWholeBothWays)
{
    fs::path a = Chapter("a.htm");
    // Needs a corpus of at least four samples.
    const std::wstring book = corpus::Samples()[3].text;
    std::wstring exchange = L"0 2\n" + book;
    for (const corpus::Sample& sample : corpus::Samples())
        exchange += L"\n" + sample.text + L"|" + a.wstring() + L"|1.";
    WriteExchange("wordic.txt", exchange);
    EXPECT_EQ(Run({}), 0);
    for (const corpus::Sample& sample : corpus::Samples())
        EXPECT_TRUE(Called("AppendHeading 1 " + plat::WideToUtf8(sample.text))) << sample.kind;
    EXPECT_TRUE(Called("InsertTitle " + plat::WideToUtf8(book) + " 25"));

    fs::path doc = m_dir / "corpus.docx";
    std::string html = "<html><body>";
    for (const corpus::Sample& sample : corpus::Samples())
        html += "<h1>" + plat::WideToUtf8(sample.text) + "</h1><p>x</p>";
    std::ofstream(doc) << html << "</body></html>";
    WriteExchange("fromword.txt", L"1 1\nBook\n" + doc.wstring());
    m_out.clear();
    EXPECT_EQ(Run({"fromword"}), 0);
    const std::wstring out = plat::MultiByteToWide(m_out, plat::kCodePageGb18030);
    // Starts at the 1 given in the exchange file and rises by one per sample, as each heading with
    // its short text makes one chapter.
    int number = 1;
    for (const corpus::Sample& sample : corpus::Samples())
    {
        const std::wstring line = std::to_wstring(number++) + L"-|1-|" + sample.text + L"-|";
        // The search runs from the number to the "-|" after the title, so a title cut short or
        // altered is not found.
        EXPECT_NE(out.find(line), std::wstring::npos) << sample.kind << "\n" << m_out;
    }
}

TEST_F(WordJobTest, ImportOfAnUnopenableDocumentAnswersNoLines)
{
    WriteExchange("fromword.txt", L"1 1\nBook\n/no/such.doc");
    EXPECT_EQ(Run({"fromword"}), 1);
    EXPECT_EQ(m_out, "\r\n");
    // One failure gives one message, and it has to name the document.
    ASSERT_EQ(m_reports.size(), 1u);
    EXPECT_NE(m_reports[0].find("/no/such.doc"), std::string::npos);
}

TEST_F(WordJobTest, PrintJobAnswersOkOrError)
{
    fs::path doc = m_dir / "A Doc.doc";
    std::ofstream(doc) << "<p>x</p>";
    // The blank in "A Doc.doc" must come through as part of the path.
    EXPECT_EQ(Run({"printdoc=" + doc.string()}), 0);
    EXPECT_EQ(m_out, "ok\r\n");
    EXPECT_TRUE(fs::file_size(m_env.printFile) > 0);

    // Follows a good print on purpose: the print file that run left is what the check below
    // expects to be gone.
    EXPECT_EQ(Run({"printdoc=" + m_dir.string() + "/missing.doc"}), 1);
    EXPECT_EQ(m_out, "error\r\n");
    EXPECT_FALSE(fs::exists(m_env.printFile)) << "a failed print leaves no old print file";

    m_env.printFile.clear(); // the private folder could not be made safe
    // The document is the one that printed before, so only the empty print path can cause this
    // error.
    EXPECT_EQ(Run({"printdoc=" + doc.string()}), 1);
    EXPECT_EQ(m_out, "error\r\n");
}

} // namespace
} // namespace docpilot
