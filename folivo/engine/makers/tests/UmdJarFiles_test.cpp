// Putting made files in place: all of them, or none when a copy fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "folivo/engine/makers/UmdJarFiles.h"
#include "folivo/engine/tests/FakeServices.h"
#include "testsupport/TempFolder.h"

namespace fs = std::filesystem;
using namespace testfolder;

TEST(PlaceFiles, AllTargetsOrNone)
{
    const struct
    {
        const char* what;
        // A source marked false is never written, which is what makes its copy fail.
        bool firstSource, secondSource;
        bool placed;
        const char* named; // the target the message names
    } rows[] = {
        {"both copied", true, true, true, ""},
        {"second copy fails", true, false, false, "book.jad"},
        {"first copy fails", false, true, false, "book.jar"},
    };
    // Each row gets its own folder and shell, so files and messages of one row cannot satisfy the
    // next.
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        TempFolder dir;
        fs::create_directories(dir / "out");
        const fs::path jar = dir / "out/book.jar", jad = dir / "out/book.jad";
        // The targets exist beforehand with old contents, so a replaced file can be told from one
        // left alone or put back.
        WriteFile(jar, "old jar");
        WriteFile(jad, "old jad");
        if (row.firstSource)
            WriteFile(dir / "made.jar", "new jar");
        if (row.secondSource)
            WriteFile(dir / "made.jad", "new jad");
        enginetest::FakeShell shell;

        // The pairs are target first, then source, with the jar before the jad. When only the
        // jad's source is absent, the jar must still read "old jar" afterwards although its own
        // copy was possible.
        EXPECT_EQ(jarumd::PlaceFiles({{jar, dir / "made.jar"}, {jad, dir / "made.jad"}}, shell),
                  row.placed);
        EXPECT_EQ(ReadBytes(jar), row.placed ? "new jar" : "old jar");
        EXPECT_EQ(ReadBytes(jad), row.placed ? "new jad" : "old jad");
        // An exact listing, so a backup or partly written file beside the targets fails the test
        // in every row.
        EXPECT_EQ(jarumd::FilesIn(dir / "out"), (std::vector<std::string>{"book.jad", "book.jar"}))
            << "no copy is left behind";
        if (row.placed)
            EXPECT_TRUE(shell.messages.empty());
        else
        {
            ASSERT_EQ(shell.messages.size(), 1u);
            // The message has to name the target that could not be written, not the source that
            // was absent.
            EXPECT_NE(shell.messages[0].find(L"无法写入文件 " + (dir / "out" / row.named).wstring()),
                      std::wstring::npos);
        }
    }
}
