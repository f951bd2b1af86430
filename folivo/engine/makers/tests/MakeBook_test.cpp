// The make dispatcher's tables: the kinds, the Word prompt, the UMD cover
// rules, the help compiler's success texts and the publish step, with fakes
// for the site client and the makers of other modules.
#include "folivo/engine/makers/MakerText.h"
#include "folivo/engine/makers/tests/MakersFixture.h"

namespace
{

using namespace makertest;
namespace fs = std::filesystem;

// Gives the recorded messages as one UTF-8 string, a line for each, so a test can search it for a
// narrow literal or stream it after a failed check. An empty list gives an empty string.
std::string Joined(const std::vector<std::wstring>& texts)
{
    std::string out;
    for (const std::wstring& t : texts)
        out += plat::WideToUtf8(t) + "\n";
    return out;
}

// A page far past 400 KB (a text import of one 2 MB line made one): the make
// saves and shows the page, a move to another entry saves it again, and each
// time the project's page file stays whole, as does the book.
TEST(MakeBook, ALongPageStaysWholeInTheProjectAfterAMakeAndAMove)
{
    MakersFixture f;
    f.MakeBook3();
    // 汉 takes three bytes in UTF-8, so in the finished UTF-8 book this run alone is 3,000,000
    // bytes, well past the 400 KB mark.
    const std::wstring body(1000000, L'汉');
    const fs::path pageA = f.Data(std::to_string(f.a) + ".htm");
    f.WritePage(pageA, L"<html><head></head><body><p>" + body + L"</p></body></html>");
    // The size is taken before the engine has opened the page; the comparison at the end therefore
    // covers both the save by the make and the save by the move.
    const auto size = fs::file_size(pageA);
    f.app.m_nEditorMode = 0;
    f.app.m_book.m_nBookKind = 8;
    f.app.m_book.m_strFileName = L"书.txt";
    f.app.m_nTxtEncoding = 1;
    // The long page has to be the open one when the make starts, otherwise neither of the two
    // saves would be of this page. Selecting the entry and switching to it are two separate calls,
    // here and for the move to b.
    f.cat().SelectEntryItem(f.a);
    f.engine.SwitchToSelectedEntry(0);
    ASSERT_TRUE(f.engine.MakeBook()) << Joined(f.shell.messages);
    f.cat().SelectEntryItem(f.b);
    f.engine.SwitchToSelectedEntry(0);

    EXPECT_EQ(fs::file_size(pageA), size);
    // The offset pins the run at both ends. The text before it has 28 characters, so a lost
    // character gives npos, an extra 汉 in front moves the match beyond 28, and 28 itself means
    // exactly one million characters followed by the closing tag.
    EXPECT_EQ(f.ReadPage(pageA).find(body + L"</p>"), std::wstring(L"<html><head></head><body><p>").size());
    // The first three bytes, the length of a UTF-8 byte order mark, are dropped before decoding.
    // substr throws if the book is shorter than that.
    const std::wstring book = plat::Utf8ToWide(ReadBytes(f.out / "书.txt").substr(3));
    EXPECT_NE(book.find(body), std::wstring::npos);
    EXPECT_TRUE(f.shell.messages.empty()) << Joined(f.shell.messages);
}

TEST(MakeBook, KindTable)
{
    // The return value and the upload row are checked apart, because one does not imply the other:
    // kind 2 with a maker returns true but adds no row, while kinds 3 and 9 return true and add
    // one. Kinds 2 and 7 are refused with texts of their own when their maker is null; 0, 21 and
    // 10 share the general text.
    struct Case
    {
        int kind;
        bool withJarMaker;
        bool result;
        const char* message; // "" for none
        bool published;
    } cases[] = {
        {0, false, false, "很抱歉，目前只支持制作", false},
        {21, false, false, "很抱歉，目前只支持制作", false},
        {10, false, false, "很抱歉，目前只支持制作", false},
        {2, false, false, "这个版本还不能制作JAR格式", false},
        {7, false, false, "这个版本还不能制作Word格式", false},
        {3, false, true, "", true},
        {2, true, true, "", false},
        {9, false, true, "", true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        MakersFixture f;
        f.MakeBook3();
        f.app.m_book.m_nBookKind = c.kind;
        f.app.m_book.m_strFileName = L"b.umd";
        // Bit 0 switches off the Word prompt only. Bit 9 stays clear and no answer is queued, but
        // the fake wizard's default result is 2, so a refused question and a cancelled wizard both
        // end in an upload row.
        f.app.m_nTipMask = 1; // no Word prompt
        f.app.m_currentRecord.upload_type = 0;
        f.app.m_currentRecord.file_path = L"/some/file.pdf";
        int jarCalls = 0;
        // One expression counts the call and reports success: the first call makes the count 1,
        // and 1 > 0 is true. The count is compared with 1 later, so a second call would fail the
        // test.
        if (c.withJarMaker)
            f.engine.KindMakers().makeJar = [&] { return ++jarCalls > 0; };
        else
            f.engine.KindMakers().makeJar = nullptr;
        // Word books go through Docpilot; without that maker the kind says so.
        f.engine.KindMakers().writeWordCatalogue = nullptr;
        EXPECT_EQ(f.engine.MakeBook(), c.result);
        if (*c.message)
        {
            EXPECT_NE(Joined(f.shell.messages).find(c.message), std::string::npos)
                << Joined(f.shell.messages);
        }
        else
        {
            EXPECT_TRUE(f.shell.messages.empty()) << Joined(f.shell.messages);
        }
        EXPECT_EQ(!f.site.rows.empty(), c.published);
        // The wait window has to be gone after a refusal as well as after a finished book.
        EXPECT_FALSE(f.shell.waitWindow);
        if (c.withJarMaker)
        {
            EXPECT_EQ(jarCalls, 1);
        }
        if (c.kind == 3)
        {
            // The real UMD maker behind the dispatcher.
            EXPECT_GT(fs::file_size(f.out / "b.umd"), 0u);
        }
        if (c.kind == 9)
        {
            // A direct upload makes nothing and lists the chosen file.
            EXPECT_EQ(f.site.rows[0].file_path, L"/some/file.pdf");
            EXPECT_EQ(f.site.rows[0].kind_name, L"直接上传");
            EXPECT_TRUE(f.app.m_strOnlineName.empty());
        }
    }
}

// Covers who gets the office prompt and what each answer does. Kinds 5 and 7 ask unless bit 0 of
// the tip mask is set, and kind 8 does not ask at all. Button 1 goes on, button 2 stops the make.
TEST(MakeBook, WordPromptTable)
{
    struct Case
    {
        int kind;
        // When set, the queued answer must have no effect: the row {7, true, 2, ...} has a "no"
        // waiting, yet the book is made because the prompt is not shown.
        bool tipOff;
        int button;
        bool doNotRemind;
        bool prompted;
        bool made;
    } cases[] = {
        {5, false, 1, false, true, true},  {5, false, 2, false, true, false},
        {7, false, 2, true, true, false},  {7, true, 2, false, false, true},
        {8, false, 2, false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE("kind " + std::to_string(c.kind) + " button " + std::to_string(c.button));
        MakersFixture f;
        f.MakeBook3();
        f.app.m_book.m_nBookKind = c.kind;
        f.app.m_book.m_strFileName = L"book.out";
        // Gives 512, or 513 when the office prompt is off as well. With bit 9 set there is no
        // publish question, so the only prompt that can appear is the one under test.
        f.app.m_nTipMask = (c.tipOff ? 1 : 0) | (1 << 9); // tip 9 off: straight to the wizard
        f.shell.answers.push_back(PromptAnswer{c.button, c.doNotRemind});
        int wordRuns = 0;
        // The fake succeeds only for the mode that belongs to the kind, 2 for kind 7 and 1 for
        // kind 5. A wrong mode makes the whole make fail and shows up as a mismatch with c.made.
        f.engine.KindMakers().writeWordCatalogue = [&](std::list<std::wstring>&, int mode)
        {
            ++wordRuns;
            WriteBytes(f.dir / "temp.doc", "doc");
            return mode == (c.kind == 7 ? 2 : 1);
        };
        // The PDF lands wherever the record points, so file_path has to be filled in by the time
        // this maker is called.
        f.engine.KindMakers().convertPsToPdf = [&](CTransferRecord& r)
        {
            WriteBytes(plat::ToFsPath(r.file_path), "pdf");
            return true;
        };
        const bool result = f.engine.MakeBook();
        // The emptiness test comes first because prompts[0] must not be read when nothing was
        // asked. A find result of 0 means that the prompt begins with this text.
        EXPECT_EQ(!f.shell.prompts.empty() && f.shell.prompts[0].find(L"制作PDF(或Word)电子书") == 0,
                  c.prompted);
        EXPECT_EQ(result, c.made);
        EXPECT_EQ(fs::exists(f.out / "book.out"), c.made);
        // Kind 8 is left out because it is made without the Word maker: its c.made is true, and
        // the check would wrongly expect one run.
        if (c.kind != 8)
        {
            EXPECT_EQ(wordRuns, c.made ? 1 : 0);
        }
        EXPECT_FALSE(fs::exists(f.dir / "temp.doc")) << "the office's work file was left";
        // The tick counts whichever button was pressed. In the row {7, false, 2, true, ...} the
        // mask goes from 512 to 513 although the answer was no.
        EXPECT_EQ((f.app.m_nTipMask & 1) != 0, c.tipOff || c.doNotRemind);
        if (!c.made && c.prompted)
        {
            EXPECT_EQ(f.shell.waitWindowsCreated, 0); // nothing was started
        }
    }
}

// The office prompt only tells what is going to happen: switched off with
// either answer, it no longer stands between the user and a PDF or Word book.
TEST(MakeBook, AnOfficePromptSwitchedOffWithNoLetsLaterBooksBeMade)
{
    MakersFixture f;
    f.MakeBook3();
    f.app.m_book.m_nBookKind = 7;
    f.app.m_book.m_strFileName = L"book.out";
    f.app.m_nTipMask = 1 << 9;
    f.shell.answers.push_back(PromptAnswer{2, true});
    f.engine.KindMakers().writeWordCatalogue = [&](std::list<std::wstring>&, int)
    {
        WriteBytes(f.dir / "temp.doc", "doc");
        return true;
    };
    // The first make asks, takes the queued "no" and stops, but the tick sets bit 0. The second
    // make finds the bit set, asks nothing and goes on, which leaves the prompt count at 1.
    EXPECT_FALSE(f.engine.MakeBook());
    EXPECT_FALSE(fs::exists(f.out / "book.out"));
    EXPECT_TRUE(f.engine.MakeBook());
    EXPECT_EQ(f.shell.prompts.size(), 1u);
    EXPECT_TRUE(fs::exists(f.out / "book.out"));
}

TEST(MakeBook, UmdCoverTable)
{
    // Covers named from the fixture's folder are written there with these
    // bytes first; the others do not exist (the packer reports a missing one).
    struct Case
    {
        const wchar_t* cover;
        // True when the packer is reached with a cover. The extension is compared without regard
        // to case or surrounding blanks, so ". JPEG " passes. A name with no extension stops the
        // make without a message, while .png stops it with one.
        bool packed;
        const char* message;
        // Rows with bytes need a relative name. The test joins it to the program folder, and
        // joining a path that starts with a slash would drop that folder and write to the absolute
        // place instead. For jpeg.gif the extension and the bytes are each allowed, but they
        // disagree, so the cover is refused.
        const char* bytes = nullptr;
    } cases[] = {
        {L"", true, ""},
        {L"/pics/cover", false, ""},
        {L"/pics/cover.png", false, "UMD封面文件只能是gif或jpg格式"},
        {L"/pics/cover. JPEG ", true, ""},
        {L"/pics/cover.jpg", true, ""},
        {L"/pics/cover.GIF", true, ""},
        {L"gif.gif", true, "", "GIF89a"},
        {L"jpeg.JPG", true, "", "\xFF\xD8\xFF\xE0"},
        // A reader goes by the bytes: a PNG named as a JPEG makes no cover.
        {L"png.jpg", false, "UMD封面文件只能是gif或jpg格式", "\x89PNG\r\n"},
        {L"jpeg.gif", false, "UMD封面文件只能是gif或jpg格式", "\xFF\xD8\xFF\xE0"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(plat::WideToUtf8(c.cover));
        MakersFixture f;
        f.MakeBook3();
        f.app.m_book.m_nBookKind = 3;
        f.app.m_book.m_strFileName = L"b.umd";
        f.app.m_book.m_strCover = c.cover;
        if (c.bytes)
        {
            WriteBytes(f.dir / c.cover, c.bytes);
            f.app.m_book.m_strCover = plat::Utf8ToWide((f.dir / c.cover).string());
        }
        f.app.m_nTipMask = 1 << 9;
        std::wstring coverSeen;
        size_t pagesSeen = 0;
        // Stands in for the packer and writes no book; it only keeps what it was handed. An empty
        // coverSeen afterwards means that the make stopped before packing, which is why the return
        // value of MakeBook is not looked at.
        f.engine.KindMakers().packUmd = [&](const std::wstring&, const std::wstring&,
                                            const std::wstring&, std::list<std::wstring>& pages,
                                            const std::wstring& cover)
        {
            coverSeen = cover;
            pagesSeen = pages.size();
            return true;
        };
        f.engine.MakeBook();
        EXPECT_EQ(!coverSeen.empty(), c.packed);
        if (c.packed)
        {
            // One page for each entry: a, the nested a1, and b.
            EXPECT_EQ(pagesSeen, 3u);
            if (!*c.cover)
            {
                // A book without a cover still gets one: the packer is handed the 0.gif picture in
                // its place.
                EXPECT_NE(coverSeen.find(L"0.gif"), std::wstring::npos);
            }
        }
        if (*c.message)
        {
            EXPECT_NE(Joined(f.shell.messages).find(c.message), std::string::npos);
        }
        else if (!c.packed)
        {
            EXPECT_TRUE(f.shell.messages.empty());
        }
    }
}

// The compiler's output text decides whether a book was made. A list of files that were not
// compiled still counts as made, whereas a line that merely names the target, as "Writing CHM"
// does, is no proof of success. A bare lower-case "created" and empty output count as failure.
TEST(MakeBook, ChmSuccessTexts)
{
    struct Case
    {
        const wchar_t* output;
        bool made;
    } cases[] = {
        {L"Created /home/u/chm/temp_filename.chm\n", true},
        {L"The following files were not compiled:\n3.htm\n", true},
        {L"Writing CHM temp_filename.chm\n", false},
        {L"HHC6001: Error: Compilation failed.\n", false},
        {L"created\n", false},
        {L"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(makers::ChmOutputSaysMade(c.output), c.made) << plat::WideToUtf8(c.output);
}

TEST(MakeBook, PublishTable)
{
    // Each row sets the answers along the publish path and expects the exact trace of site calls.
    // "share closed" reads: question off, wizard 1 goes on, friends arrive, share dialog returns
    // 2, so an upload row is added and the log is "wizard friends share row ". With share 1 the
    // path ends before the row.
    struct Case
    {
        const char* name;
        int kind;
        int uploadType; // the direct upload's online-introduction choice
        bool tip9Off;
        int answer;
        int wizard;
        // Looked at after the wizard returns 1. Mode 0 asks for the friends list and opens the
        // share dialog, mode 1 packages the direct upload, and mode 2 of a kind 8 book makes no
        // further site call.
        int shareMode;
        bool friends;
        int share;
        // Each fake appends its own word and a space, so comparing the whole string catches a
        // missing call, an extra one and a wrong order. The trailing space belongs to the expected
        // text.
        const char* log;
        // Only a failed friends request turns the make into a failure. Declining the question,
        // cancelling the wizard and closing the share dialog still return true and add a row.
        bool result;
        // The start of the expected question, or null when none may be asked.
        const wchar_t* question;
    } cases[] = {
        {"declined", 9, 0, false, 2, 2, 0, true, 2, "row ", true,
         L"您将发布该书籍（文件）至Quillnest上共享"},
        {"tip off", 9, 0, true, 2, 2, 0, true, 2, "wizard row ", true, nullptr},
        {"wizard cancelled", 9, 0, false, 1, 2, 0, true, 2, "wizard row ", true, L"您将发布"},
        {"friends fail", 9, 0, true, 1, 1, 0, false, 1, "wizard friends ", false, nullptr},
        {"shared", 9, 0, true, 1, 1, 0, true, 1, "wizard friends share ", true, nullptr},
        {"share closed", 9, 0, true, 1, 1, 0, true, 2, "wizard friends share row ", true, nullptr},
        {"direct upload", 9, 0, true, 1, 1, 1, true, 1, "wizard package ", true, nullptr},
        {"mode 2 of a book", 8, 0, true, 1, 1, 2, true, 1, "wizard ", true, nullptr},
        {"txt declined", 8, 0, false, 2, 2, 0, true, 2, "row ", true,
         L"您还可以发布到Folivo，共享图书,现在发布吗？"},
        {"blog declined", 1, 0, false, 2, 2, 0, true, 2, "row ", true,
         L"您现在要发布博客至网上吗？"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MakersFixture f;
        f.MakeBook3();
        f.app.m_book.m_nBookKind = c.kind;
        f.app.m_book.m_strFileName = c.kind == 1 ? L"blog.zip" : L"b.txt";
        f.app.m_currentRecord.upload_type = c.uploadType;
        f.app.m_currentRecord.file_path = L"/some/file.pdf";
        // A name left over from an earlier make shows what each kind does with it: kind 9 with
        // upload type 0 clears it, kind 1 leaves it alone, and for kind 8 the name must match an
        // entry in online_temp afterwards.
        f.app.m_strOnlineName = L"earlier.zip";
        f.app.m_nTipMask = c.tip9Off ? 1 << 9 : 0;
        f.app.m_nShareMode = c.shareMode;
        // Queued for the rows with the tip off too, where nothing takes it.
        f.shell.answers.push_back(PromptAnswer{c.answer, false});
        f.site.wizardResult = c.wizard;
        f.site.friendsAnswer = c.friends;
        f.site.shareResult = c.share;

        EXPECT_EQ(f.engine.MakeBook(), c.result) << Joined(f.shell.messages);
        EXPECT_EQ(f.site.log, c.log);
        if (c.question)
        {
            ASSERT_EQ(f.shell.prompts.size(), 1u);
            EXPECT_EQ(f.shell.prompts[0].find(c.question), 0u);
        }
        else
        {
            EXPECT_TRUE(f.shell.prompts.empty());
        }
        if (!f.site.rows.empty())
        {
            const CTransferRecord& row = f.site.rows[0];
            EXPECT_EQ(row.type, REQ_UPLOAD);
            EXPECT_EQ(row.book_format, c.kind);
            EXPECT_EQ(row.file_name, L"测试之书");
            EXPECT_EQ(row.url, L"https://example.invalid/upload");
            // The command must go out exactly once in a make that adds a row; the count runs over
            // all the commands the shell was sent.
            EXPECT_EQ(std::count(f.shell.sentCommands.begin(), f.shell.sentCommands.end(), 59119),
                      1);
        }
        if (!f.site.packages.empty())
        {
            // A packaged direct upload carries format 20, not the book's own kind 9, and keeps the
            // path of the chosen file.
            EXPECT_EQ(f.site.packages[0].book_format, 20);
            EXPECT_EQ(f.site.packages[0].kind_name, L"直接上传");
            EXPECT_EQ(f.site.packages[0].file_path, L"/some/file.pdf");
        }
        if (c.kind == 9)
        {
            EXPECT_TRUE(f.app.m_strOnlineName.empty()); // "upload the file only"
        }
        else if (c.kind == 1)
        {
            EXPECT_EQ(f.app.m_strOnlineName, L"earlier.zip"); // a blog has none
        }
        else
        {
            EXPECT_TRUE(fs::exists(f.dir / "online_temp" / plat::ToFsPath(f.app.m_strOnlineName)));
        }
        // The failing row is left out: the pane is only checked after a make that returned true.
        if (c.result)
        {
            EXPECT_EQ(f.shell.navigationPane, 1);
        }
        EXPECT_FALSE(f.shell.waitWindow);
    }
}

// Without the main window's site services the publish steps say what they
// need; the book itself is made.
// The publish question switched off keeps the answer it was switched off
// with: after 否 every later make adds the upload row without a word, after
// 是 every later make goes straight to the share wizard.
TEST(MakeBook, ASwitchedOffPublishQuestionKeepsItsAnswer)
{
    struct Case
    {
        const char* name;
        int answer;
        // The log is not cleared between the makes, so it holds both traces one after the other.
        // With "yes" the wizard is cancelled each time, which adds "wizard row " twice.
        const char* log; // of both makes
    } cases[] = {
        {"否", 2, "row row "},
        {"是", 1, "wizard row wizard row "},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MakersFixture f;
        f.MakeBook3();
        f.app.m_book.m_nBookKind = 8;
        f.app.m_book.m_strFileName = L"b.txt";
        // One answer serves two makes. If the second asked again, the prompt count would become 2.
        f.shell.answers.push_back(PromptAnswer{c.answer, true});
        f.site.wizardResult = 2;
        ASSERT_TRUE(f.engine.MakeBook()) << Joined(f.shell.messages);
        EXPECT_EQ(f.shell.prompts.size(), 1u);
        ASSERT_TRUE(f.engine.MakeBook()) << Joined(f.shell.messages);
        EXPECT_EQ(f.shell.prompts.size(), 1u) << "the question stays switched off";
        EXPECT_EQ(f.site.log, c.log);
    }
}

TEST(MakeBook, WithoutASiteClientPublishingSaysWhatIsMissing)
{
    MakersFixture f;
    // Takes away the services that the fixture attached. The fake itself still exists, so its
    // empty log at the end shows that no call reached it.
    f.engine.SetSiteServices(nullptr);
    f.MakeBook3();
    f.app.m_book.m_nBookKind = 8;
    f.app.m_book.m_strFileName = L"b.txt";
    // The answer has to be "yes", since only then does the make go on to the steps that need the
    // site services.
    f.shell.answers.push_back(PromptAnswer{1, false});
    EXPECT_TRUE(f.engine.MakeBook());
    EXPECT_TRUE(fs::exists(f.out / "b.txt"));
    // Must stop the test on a mismatch, because the next line reads the first message.
    ASSERT_EQ(f.shell.messages.size(), 1u);
    EXPECT_NE(f.shell.messages[0].find(L"主窗口"), std::wstring::npos);
    EXPECT_TRUE(f.site.log.empty());
}

// The real JAR makers behind the dispatcher: the book is made and published
// through the site services, and MakeBook itself asks nothing.
TEST(MakeBook, JarGoesThroughItsOwnMakers)
{
    MakersFixture f;
    f.MakeBook3();
    // The fixture links only the html data into the program folder, so the real JAR makers need
    // this link to their template as well.
    fs::create_symlink(plat::InstallDir() / "data" / "ebook.jar", f.dir / "ebook.jar");
    f.app.m_book.m_nBookKind = 2;
    f.app.m_book.m_strFileName = L"b.jar";
    f.shell.answers.push_back(PromptAnswer{2, false}); // the JAR makers' own question
    EXPECT_TRUE(f.engine.MakeBook()) << Joined(f.shell.messages);
    bool jar = false;
    // A JAR of whatever name in the save folder will do. The length test comes first because
    // size() - 4 would wrap around for a shorter name.
    for (const std::string& file : f.Listing(f.out))
        jar = jar || (file.size() > 4 && file.substr(file.size() - 4) == ".jar");
    EXPECT_TRUE(jar);
    for (const std::wstring& prompt : f.shell.prompts)
        EXPECT_EQ(prompt.find(L"您还可以发布到Folivo"), std::wstring::npos);
    EXPECT_FALSE(f.shell.waitWindow);
}

TEST(MakeBook, AnEmptySavePathMakesTheBookInTheProgramFolder)
{
    MakersFixture f;
    f.MakeBook3();
    f.app.m_book.m_nBookKind = 8;
    f.app.m_book.m_strFileName = L"b.txt";
    f.app.m_book.m_strSavePath.clear();
    EXPECT_TRUE(f.engine.MakeBook());
    // The make writes the folder it fell back to into the book itself, so the field is no longer
    // empty afterwards.
    EXPECT_EQ(f.app.m_book.m_strSavePath, Wide(f.dir));
    EXPECT_TRUE(fs::exists(f.dir / "b.txt"));
}

TEST(MakeBook, NoCataloguePaneEndsQuietly)
{
    MakersFixture f;
    f.MakeBook3();
    f.app.m_book.m_nBookKind = 8;
    f.app.m_book.m_strFileName = L"b.txt";
    f.shell.viewsOpen = false;
    // The result is true although no book is made, so callers can't take true as proof that a file
    // exists.
    EXPECT_TRUE(f.engine.MakeBook());
    EXPECT_FALSE(fs::exists(f.out / "b.txt"));
    EXPECT_FALSE(f.shell.waitWindow);
}

// Bad input for every kind made here: the make stops with a message, the
// user's previous file stays, and the project's pages are untouched.
TEST(MakeBook, BadInputKeepsTheTargetAndTheProject)
{
    // The last two rows set neither flag: one is bad through its file name, which leads out of the
    // save folder, and the other through the catalogue being emptied below.
    struct Case
    {
        const char* name;
        int kind;
        const char* fileName;
        bool missingPage;
        bool badFolder;
    } cases[] = {
        {"txt missing page", 8, "b.txt", true, false},
        {"html missing page", 6, "b.zip", true, false},
        {"blog missing page", 1, "b.zip", true, false},
        {"txt unwritable folder", 8, "b.txt", false, true},
        {"html unwritable folder", 6, "b.zip", false, true},
        {"blog unwritable folder", 1, "b.zip", false, true},
        {"name with a folder", 8, "../b.txt", false, false},
        {"empty catalogue", 6, "b.zip", false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        MakersFixture f;
        f.MakeBook3();
        f.app.m_book.m_nBookKind = c.kind;
        f.app.m_book.m_strFileName = plat::Utf8ToWide(c.fileName);
        f.app.m_nTipMask = 1 << 9;
        // Both old files are written in every row, whichever of them the kind would replace, so
        // the folder listing can be compared with one fixed list.
        WriteBytes(f.out / "b.txt", "old");
        WriteBytes(f.out / "b.zip", "old");
        if (c.missingPage)
            fs::remove(f.Data(std::to_string(f.a1) + ".htm"));
        // The row is recognised by its name, so this text and the one in the table have to change
        // together.
        const bool empty = std::string(c.name) == "empty catalogue";
        // Read before the catalogue is emptied and before the make, so it is the untouched page
        // that the later comparison needs.
        const std::string pageBefore = ReadBytes(f.Data(std::to_string(f.a) + ".htm"));
        if (empty)
            f.cat().DeleteAllEntries();
        if (c.badFolder)
        {
            // A save path below a file: no folder can take the book.
            WriteBytes(f.dir / "plainfile", "x");
            f.app.m_book.m_strSavePath = Wide(f.dir / "plainfile" / "sub");
        }

        EXPECT_FALSE(f.engine.MakeBook());
        EXPECT_FALSE(f.shell.messages.empty());
        EXPECT_EQ(ReadBytes(f.out / "b.txt"), "old");
        EXPECT_EQ(ReadBytes(f.out / "b.zip"), "old");
        // The listing also shows that a stopped make leaves no half-written or temporary file
        // beside the old ones.
        EXPECT_EQ(f.Listing(f.out), (std::vector<std::string>{"b.txt", "b.zip"}));
        if (!empty)
        {
            EXPECT_EQ(ReadBytes(f.Data(std::to_string(f.a) + ".htm")), pageBefore);
            EXPECT_EQ(f.cat().Count(), 3);
        }
        EXPECT_TRUE(f.site.log.empty());
        EXPECT_FALSE(f.shell.waitWindow);
    }
}

} // namespace
