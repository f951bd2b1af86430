// The JAR maker and the JAR make with its publish offer: books made from the
// phone reader template that the build makes, read back through the reader's
// own index and chapter code.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "folivo/engine/makers/JarBook.h"
#include "folivo/engine/makers/tests/UmdJarTestUtil.h"
#include "platform/fs/Path.h"

using namespace enginetest;
using namespace makertest;
namespace fs = std::filesystem;

namespace
{

// The Chinese text of a chapter, with one character outside the BMP.
const std::wstring kChinese = L"第一章　春眠不觉晓，处处闻啼鸟。\U00020BB7字在此。";

// A test folder ready for a JAR make: the reader template lies where the maker looks for it, and
// the book settings are filled in. Tests add their own chapters, since an empty catalogue makes no
// book.
struct JarFixture : MakersFixture
{
    JarFixture()
    {
        fs::copy_file(FOLIVO_EBOOK_JAR, dir / "ebook.jar");
        app.m_book.m_strBookName = L"Novel";
        app.m_book.m_strFileName = L"novel.jar";
        app.m_book.m_strSavePath = Wide(out);
        app.m_book.m_strRemark = L"备注";
        app.m_book.m_strAuthor = L"作者";
    }

    // The JAR make as the dispatcher runs it: true when the book was made.
    bool MakeJar() { return engine.KindMakers().makeJar(); }
};

// The book as the phone reader's BookIndex reads it: book name, remark, then
// title and text of each chapter.
std::vector<std::wstring> ReadBack(const fs::path& jar)
{
    // A Java program on the reader's class path prints the fields, each ended by a NUL byte. Error
    // output is discarded so that messages of the Java runtime cannot get mixed into the fields.
    plat::ProcessSpec spec;
    spec.program = FOLIVO_JAVA;
    spec.args = {"-cp", FOLIVO_READBACK_CLASSPATH, "ReadBack", jar.string()};
    spec.workDir = jar.parent_path();
    spec.errorOutput = plat::ErrorOutput::Discard;
    const plat::ConsoleResult r = plat::RunAndCollect(spec);
    EXPECT_TRUE(r.status.Succeeded()) << r.Text();
    std::vector<std::wstring> fields;
    const std::string text = r.Text();
    // Only text that a NUL ends becomes a field. An empty field is kept as an empty string, so the
    // positions of titles and texts do not shift.
    size_t start = 0;
    for (size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1)
        fields.push_back(plat::Utf8ToWide(text.substr(start, end - start)));
    return fields;
}

// One record of the index file: the length as two bytes, high byte first, then the text. The
// length counts UTF-8 bytes, not characters, so a Chinese character of three bytes counts as 3.
std::string IndexEntry(const std::string& utf8)
{
    return std::string{static_cast<char>(utf8.size() >> 8), static_cast<char>(utf8.size() & 0xFF)} +
           utf8;
}

} // namespace

// The JAR option 1 asks for a JAD file beside the book. The second chapter holds a character
// outside the BMP, so the round trip also covers a surrogate pair in the UTF-16 page.
TEST(JarBook, OneVolumeWithJadReadsBackThroughThePhoneReader)
{
    JarFixture e;
    e.app.m_nJarOption = 1;
    AddChapters(e, {{L"A", L"Alpha text"}, {L"第二章", kChinese}, {L"C", L"Gamma"}});

    EXPECT_TRUE(e.MakeJar());
    ASSERT_TRUE(e.shell.messages.empty()) << plat::WideToUtf8(e.shell.messages.front());

    const fs::path jar = e.out / "novel.jar";
    // Page files are named from 0 while the chapter titles are numbered from 1, so page 0 belongs
    // to the title "1 A". The classes and the icon come from the template.
    EXPECT_EQ(ArchiveNames(jar),
              (std::vector<std::string>{"0", "1", "2", "META-INF", "META-INF/MANIFEST.MF", "com",
                                        "com/folivo", "com/folivo/ebook",
                                        "com/folivo/ebook/BookIndex.class",
                                        "com/folivo/ebook/FormBook.class", "ebook.png", "index"}));
    const std::string vendor = "Folivo(https://www.quillnest.com)";
    // The -so switch sends the entry to standard output, so nothing is unpacked into the folder;
    // the double dash ends the switches before the file names.
    const plat::ConsoleResult manifest =
        SevenZip({"e", "-so", "--", jar.string(), "META-INF/MANIFEST.MF"}, e.out);
    EXPECT_EQ(manifest.Text(), "Manifest-Version: 2.0.2\n"
                               "MIDlet-Name: Novel\n"
                               "MIDlet-Icon: ebook.png\n"
                               "MIDlet-1: Novel,ebook.png , com.folivo.ebook.FormBook\n"
                               "MIDlet-Version: 2.0.2\n"
                               "MIDlet-Vendor: " + vendor + "\n"
                               "MicroEdition-Configuration: CLDC-1.0\n"
                               "MicroEdition-Profile: MIDP-1.0\n");
    // The size is that of the finished JAR, so the JAD can only be written after the last change
    // to the archive. Name, version and vendor must agree with the manifest above, or a MIDP phone
    // refuses the installation.
    EXPECT_EQ(ReadBytes(e.out / "novel.jad"),
              "MIDlet-Name: Novel\n"
              "MIDlet-1: Novel,ebook.png , com.folivo.ebook.FormBook\n"
              "MIDlet-Jar-Size: " + std::to_string(fs::file_size(jar)) + "\n"
              "MIDlet-Jar-URL:novel.jar\n"
              "MIDlet-Vendor: " + vendor + "\n"
              "MIDlet-Version: 2.0.2\n");

    EXPECT_EQ(ReadBack(jar), (std::vector<std::wstring>{L"Novel", L"备注", L"1 A", L"Alpha text",
                                                        L"2 第二章", kChinese, L"3 C", L"Gamma"}));
    // The JAD asked for jar_temp, which stays empty; the work files are gone.
    EXPECT_TRUE(fs::is_directory(e.dir / "jar_temp"));
    EXPECT_TRUE(fs::is_empty(e.dir / "jar_temp"));
    EXPECT_FALSE(fs::exists(e.dir / "temp.jar"));
    // Declined publish offer: one upload row naming the made file.
    ASSERT_EQ(e.site.rows.size(), 1u);
    EXPECT_EQ(e.site.rows[0].file_path, Wide(jar));
    EXPECT_EQ(e.site.rows[0].kind_name, L"JAR");
    EXPECT_FALSE(e.site.rows[0].online_name.empty());
    EXPECT_EQ(e.site.rows[0].online_name, e.app.m_strOnlineName);
    EXPECT_EQ(e.site.log, "row ");
    EXPECT_EQ(e.shell.sentCommands, std::vector<int>{59119}); // the upload list
}

TEST(JarBook, IndexOfThreeChaptersHasTheExactBytes)
{
    JarFixture e;
    AddChapters(e, {{L"A", L"0123456789"}, {L"B", L"xy"}, {L"C", L""}});
    EXPECT_TRUE(e.MakeJar());

    // An empty page gets the placeholder text (19 UTF-16 units: 38 bytes).
    const std::wstring placeholder = L"更多书籍尽在Quillnest(https://www.quillnest.com)";
    // The work folder keeps its pages after the make, so they can be read directly.
    EXPECT_EQ(ReadBytes(e.dir / "jar" / "2"), plat::WideToUtf16Bytes(placeholder, false));
    // Records in order: a leading "0", the book name, the chapter count in three digits, one
    // record per chapter, then seven spaces and the remark. A chapter record holds the page
    // number, the page's byte count plus 2, and the numbered title: ten characters are 20 bytes
    // and give 22, two give 6. The placeholder's 42 units are 84 bytes and give 86. The explicit
    // lengths are needed because the literals contain NUL bytes, and the literals are split so
    // that a digit does not join the hex escape before it.
    const std::string golden = std::string("\x00\x01" "0", 3) +
                               std::string("\x00\x05" "Novel", 7) +
                               std::string("\x00\x03" "003", 5) +
                               std::string("\x00\x08" "0,22,1 A", 10) +
                               std::string("\x00\x07" "1,6,2 B", 9) +
                               IndexEntry("2," + std::to_string(placeholder.size() * 2 + 2) + ",3 C") +
                               std::string("\x00\x0D" "       ", 9) + "备注";
    EXPECT_EQ(ReadBytes(e.dir / "jar" / "index"), golden);
    EXPECT_EQ(ReadBytes(e.dir / "jar" / "0").size(), 20u);
    // One volume without a JAD leaves jar_temp alone.
    EXPECT_FALSE(fs::exists(e.dir / "jar_temp"));
    EXPECT_TRUE(fs::exists(e.out / "novel.jar"));
    EXPECT_FALSE(fs::exists(e.out / "novel.jad"));
}

// Four chapters of 800 characters make 3200, against 1100 for a volume, so the cuts fall inside
// chapters. The test takes the carry markers off again and joins the pieces to compare them with
// the original text.
TEST(JarBook, ThreeVolumesArePackedIntoOneZipWithCarryMarkers)
{
    JarFixture e;
    e.app.m_nVolumeCount = 3;
    e.app.m_nCharCount = 3300; // 1100 characters per volume
    e.app.m_nJarOption = 1;
    std::vector<std::pair<std::wstring, std::wstring>> chapters;
    std::wstring all;
    for (int i = 0; i < 4; ++i)
    {
        // Each chapter repeats a different character, so text that is lost, doubled or put in the
        // wrong order changes the joined result.
        std::wstring text(800, static_cast<wchar_t>(L'甲' + i));
        text[0] = L'\U00020BB7';
        all += text;
        chapters.push_back({L"第" + std::to_wstring(i + 1) + L"章", text});
    }
    AddChapters(e, chapters);
    // A file that a failed make left behind must not be packed.
    fs::create_directories(e.dir / "jar_temp");
    WriteBytes(e.dir / "jar_temp" / "stale.jar", "old");

    EXPECT_TRUE(e.MakeJar());
    ASSERT_TRUE(e.shell.messages.empty()) << plat::WideToUtf8(e.shell.messages.front());
    // With several volumes the save folder gets one zip, named after the book file with its
    // extension replaced, and the upload row names that zip.
    const fs::path zip = e.out / "novel.zip";
    EXPECT_EQ(ArchiveNames(zip),
              (std::vector<std::string>{"Readme.txt", "novel_1.jad", "novel_1.jar", "novel_2.jad",
                                        "novel_2.jar", "novel_3.jad", "novel_3.jar"}));
    EXPECT_FALSE(fs::exists(e.out / "novel.jar"));
    ASSERT_EQ(e.site.rows.size(), 1u);
    EXPECT_EQ(e.site.rows[0].file_path, plat::JoinPath(Wide(e.out), L"novel.zip"));

    Unpack(zip, e.dir / "unpacked");
    std::wstring joined;
    for (int v = 1; v <= 3; ++v)
    {
        SCOPED_TRACE(v);
        const std::string stem = "novel_" + std::to_string(v);
        const std::vector<std::wstring> book = ReadBack(e.dir / "unpacked" / (stem + ".jar"));
        ASSERT_GE(book.size(), 4u);
        EXPECT_EQ(book[0], L"Novel_" + std::to_wstring(v));
        const std::string jad = ReadBytes(e.dir / "unpacked" / (stem + ".jad"));
        EXPECT_NE(jad.find("MIDlet-Name: Novel_" + std::to_string(v) + "\n"), std::string::npos);
        EXPECT_NE(jad.find("MIDlet-Jar-Size: " +
                           std::to_string(fs::file_size(e.dir / "unpacked" / (stem + ".jar")))),
                  std::string::npos);
        // Fields 0 and 1 are the book name and the remark; after them come pairs of title and
        // text.
        for (size_t i = 2; i + 1 < book.size(); i += 2)
        {
            std::wstring text = book[i + 1];
            // The first chapter of a later volume goes on from the one before: its title is
            // replaced by a marker without a number, and its text begins with a marker line of 11
            // characters, line end included.
            if (v > 1 && i == 2)
            {
                EXPECT_EQ(book[i], L"+-->接上一册");
                ASSERT_EQ(text.rfind(L"+-->[接上一册]\n", 0), 0u);
                text.erase(0, 11);
            }
            const std::wstring cut = L"\n  [继续下一册]-->";
            // The last pair of each volume but the final one must end with the marker that points
            // to the next volume.
            if (v < 3 && i + 2 >= book.size())
            {
                ASSERT_GE(text.size(), cut.size());
                EXPECT_EQ(text.substr(text.size() - cut.size()), cut);
                text.erase(text.size() - cut.size());
            }
            joined += text;
        }
    }
    // Nothing lost or doubled across the cuts.
    EXPECT_TRUE(joined == all) << "the volumes lose or double text";
}

// The titles alone come to 22540 bytes: ten of 901 and fifteen of 902. The make has to stop before
// it replaces the earlier book, offers to publish or adds an upload row.
TEST(JarBook, IndexOverTwentyThousandBytesStopsTheMake)
{
    JarFixture e;
    std::vector<std::pair<std::wstring, std::wstring>> chapters;
    for (int i = 0; i < 25; ++i)
        chapters.push_back({std::wstring(900, L'x') + std::to_wstring(i), L"text"});
    AddChapters(e, chapters);
    WriteBytes(e.out / "novel.jar", "the book made before");

    EXPECT_FALSE(e.MakeJar());
    EXPECT_EQ(e.shell.messages, std::vector<std::wstring>{L"目录文字过长，请减少目录"});
    EXPECT_EQ(ReadBytes(e.out / "novel.jar"), "the book made before");
    EXPECT_TRUE(e.site.log.empty());
    EXPECT_TRUE(e.shell.prompts.empty());
}

TEST(JarBook, BadTemplateOrTargetFailsAndKeepsTheOldBook)
{
    struct Case
    {
        const char* name;
        // An empty string leaves the good template in place; other bytes replace it.
        const char* templateBytes; // null: no template
        bool targetIsFile;         // the save folder is a file, so nothing can be written there
    };
    for (const Case c : {Case{"missing template", nullptr, false},
                         Case{"template not a zip", "this is not a zip", false},
                         Case{"unwritable target", "", true}})
    {
        SCOPED_TRACE(c.name);
        JarFixture e;
        AddChapters(e, {{L"A", L"Alpha"}});
        if (!c.templateBytes)
            fs::remove(e.dir / "ebook.jar");
        else if (*c.templateBytes)
            WriteBytes(e.dir / "ebook.jar", c.templateBytes);
        const fs::path target = e.out / "novel.jar";
        WriteBytes(target, "the book made before");
        // The save folder becomes a plain file, which takes the old book with it; the check below
        // therefore looks at that file's own bytes.
        if (c.targetIsFile)
        {
            fs::remove_all(e.out);
            WriteBytes(e.out, "a file");
        }

        EXPECT_FALSE(e.MakeJar());
        EXPECT_EQ(e.shell.messages.size(), 1u);
        if (c.targetIsFile)
            EXPECT_EQ(ReadBytes(e.out), "a file");
        else
            EXPECT_EQ(ReadBytes(target), "the book made before");
        EXPECT_TRUE(e.site.rows.empty());
        // The temporary archive in the test folder is removed on failure too, whichever step
        // failed.
        EXPECT_FALSE(fs::exists(e.dir / "temp.jar"));
    }
}

// The chapter is one character over the limit of 500000. Answer 1 takes the advice to split the
// book and ends the make; answer 2 goes on with a single volume.
TEST(JarBook, VolumeOverHalfAMillionCharactersAsksFirst)
{
    for (const int answer : {1, 2})
    {
        SCOPED_TRACE(answer);
        JarFixture e;
        AddChapters(e, {{L"A", std::wstring(500001, L'字')}});
        e.shell.answers.push_back(PromptAnswer{answer, false});
        EXPECT_EQ(e.MakeJar(), answer == 2);
        ASSERT_FALSE(e.shell.prompts.empty());
        EXPECT_EQ(e.shell.prompts[0], L"单册书籍内容太长(目前字数：500001，>50万字),有些手机不能正常安装，建议您分册制作");
        EXPECT_EQ(e.shell.promptModes[0], 4);
        // Yes stops the make; No goes on to the book and the publish offer.
        EXPECT_EQ(fs::exists(e.out / "novel.jar"), answer == 2);
        // When the make goes on, the publish offer is the second question.
        EXPECT_EQ(e.shell.prompts.size(), answer == 2 ? 2u : 1u);
    }
}

// The setting gives 100 / 2 = 50 characters a volume for a text of 1000, which would need 20
// volumes. The make ends at 2 + 2 = 4. No JAD option is set, so the zip holds only the JAR files
// and the readme.
TEST(JarBook, ACarryOfASmallBookStopsTwoVolumesAfterTheChosenCount)
{
    JarFixture e;
    e.app.m_nVolumeCount = 2;
    e.app.m_nCharCount = 100; // counted far too small: every volume carries on
    AddChapters(e, {{L"A", std::wstring(1000, L'a')}});
    EXPECT_TRUE(e.MakeJar());
    EXPECT_EQ(ArchiveNames(e.out / "novel.zip"),
              (std::vector<std::string>{"Readme.txt", "novel_1.jar", "novel_2.jar", "novel_3.jar",
                                        "novel_4.jar"}));
}

// PackForUpload is called directly with a list built by hand, as a chapter record like this one
// does not come from the catalogue here. The first record carries the book's name and folder and
// is not a chapter, so the book read back has one title and one text.
TEST(JarBook, ChapterRecordWithoutANumberIsToldAndStillMade)
{
    JarFixture e;
    CTransferRecord head;
    head.file_name = L"Novel";
    head.file_path = Wide(e.out);
    CTransferRecord chapter;
    chapter.message = L"无号";
    chapter.position = L"1";
    std::list<CTransferRecord> chapters = {head, chapter};
    // Both steps are stubs: the first refuses, the second gives an empty string, so the call ends
    // with the book.
    const makers::JarPublishSteps declined{[](int, const std::wstring&) { return false; },
                                           [] { return std::wstring(); }};
    EXPECT_TRUE(makers::CJarBook(e.engine.GetAppDir(), e.app, e.engine.PageJobs(), e.shell,
                                 e.site, declined)
                    .PackForUpload(chapters));
    EXPECT_EQ(e.shell.messages, std::vector<std::wstring>{L"error: i=0"});
    const std::vector<std::wstring> book = ReadBack(e.out / "novel.jar");
    ASSERT_EQ(book.size(), 4u);
    EXPECT_EQ(book[2], L"1 无号");
    // No page text is found for the record, so the chapter gets the placeholder of an empty page.
    EXPECT_EQ(book[3].rfind(L"更多书籍尽在Quillnest", 0), 0u);
}

// The make gives up before it creates its work folder or registers anything for upload.
TEST(JarBook, EmptyCatalogueMakesNothing)
{
    JarFixture e;
    EXPECT_FALSE(e.MakeJar());
    EXPECT_TRUE(e.site.log.empty());
    EXPECT_FALSE(fs::exists(e.dir / "jar"));
}

// The site double logs each call as a word, so the log shows both which steps ran and in which
// order. Answer 1 accepts the publish offer and 2 declines it; a cancelled wizard still lists the
// book, as declining does.
TEST(JarBook, PublishOfferLeadsToTheShareStep)
{
    struct Case
    {
        const char* name;
        int wizardButton;
        bool friendsOk;
        int dialogButton;
        int answer; // to the publish question
        const char* log;
        bool listShown;
        size_t messages;
        // Zero, the default, is the path through the friends list and the share dialog; 1 and 2
        // end after the wizard.
        int shareMode = 0;
    };
    const Case cases[] = {
        {"declined: listed, no share step", 1, true, 2, 2, "row ", true, 0},
        {"wizard cancelled: listed", 2, true, 1, 1, "wizard row ", true, 0},
        {"shared, dialog ends with 2", 1, true, 2, 1, "wizard friends share row ", false, 0},
        {"shared, dialog closed", 1, true, 1, 1, "wizard friends share ", false, 0},
        {"friends list fails", 1, false, 2, 1, "wizard friends ", false, 1},
        // Shared without friends: the wizard's summary page registered the
        // upload and its row; no share dialog, no second row.
        {"shared later", 1, true, 2, 1, "wizard ", false, 0, 1},
        {"shelved", 1, true, 2, 1, "wizard ", false, 0, 2},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        JarFixture e;
        AddChapters(e, {{L"A", L"Alpha"}});
        e.shell.answers.push_back(PromptAnswer{c.answer, false});
        e.app.m_currentRecord.shared = 1; // left from an earlier book
        e.site.wizardResult = c.wizardButton;
        e.site.friendsAnswer = c.friendsOk;
        e.site.shareResult = c.dialogButton;
        e.app.m_nShareMode = c.shareMode;
        // A stale name shows whether the current record is reset: accepting the offer clears it,
        // even if the wizard is then cancelled, and declining leaves it as it was.
        e.app.m_currentRecord.file_name = L"old";
        // The result tells only whether the book was made, so it stays true when the friends list
        // cannot be fetched.
        EXPECT_TRUE(e.MakeJar());
        EXPECT_EQ(e.shell.prompts[0], L"您还可以将书籍发布到Quillnest，共享图书，现在发布吗？");
        EXPECT_EQ(e.site.log, c.log);
        EXPECT_EQ(e.shell.sentCommands.size(), c.listShown ? 1u : 0u);
        EXPECT_EQ(e.shell.messages.size(), c.messages);
        if (c.messages)
        {
            EXPECT_EQ(e.shell.messages[0], L"网络异常，不能获取好友列表！");
        }
        EXPECT_EQ(e.app.m_currentRecord.file_name.empty(), c.answer == 1);
    }
}

// The dispatcher reaches both makers through its table.
TEST(JarBook, DispatcherMakesJarAndUmdBooks)
{
    // Book kind 2 is the JAR and 3 the UMD. Both go through MakeBook here, while the tests above
    // call the JAR maker without the dispatcher's choice by kind.
    for (const int kind : {2, 3})
    {
        SCOPED_TRACE(kind);
        JarFixture e;
        e.MakeBook3();
        e.app.m_book.m_nBookKind = kind;
        e.app.m_book.m_strFileName = kind == 2 ? L"book.jar" : L"book.umd";
        EXPECT_TRUE(e.engine.MakeBook()) << (e.shell.messages.empty() ? "" : plat::WideToUtf8(e.shell.messages[0]));
        EXPECT_TRUE(fs::is_regular_file(e.out / plat::WideToUtf8(e.app.m_book.m_strFileName)));
    }
}
