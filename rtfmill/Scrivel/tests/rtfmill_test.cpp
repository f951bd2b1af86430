// The Rtfmill program as Folivo runs it: in a folder holding "html_doc.rtf",
// without arguments; the page on standard output and the pictures in "imgs".
#include "scrivelGolden.h"

#include <gtest/gtest.h>
#include <fstream>
#include <set>

using namespace scriveltest;

namespace
{
std::filesystem::path folderWith(const std::string& name, const std::string& rtf)
{
    std::filesystem::path folder = freshFolder(name);
    writeFile(folder / "html_doc.rtf", rtf);
    return folder;
}

TEST(Rtfmill, ConvertsTheGoldenDocument)
{
    std::filesystem::path folder = folderWith("golden", readFile(testData("golden/golden.rtf")));
    RunResult r = runProgram({RTFMILL_PROGRAM}, folder);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    checkGoldenPage(folder, r.out, readFile(testData("golden/golden.txt")));
}

TEST(Rtfmill, ConvertsNestedTablesListsAndStyles)
{
    std::string rtf = readFile(testData("golden/structures.rtf"));
    std::filesystem::path folder = folderWith("structures", rtf);
    RunResult r = runProgram({RTFMILL_PROGRAM}, folder);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    checkStructuresPage(r.out, readFile(testData("golden/structures.txt")));

    // Without the labels LibreOffice gives, the list tables make the same ones.
    writeFile(folder / "html_doc.rtf", withoutListText(rtf));
    RunResult made = runProgram({RTFMILL_PROGRAM}, folder);
    EXPECT_EQ(made.exitCode, 0) << made.err;
    EXPECT_EQ(hangingLabels(made.out), hangingLabels(r.out));
}

TEST(Rtfmill, ConvertsTextBoxesPicturesAndShapes)
{
    std::filesystem::path folder = folderWith("shapes", readFile(testData("golden/shapes.rtf")));
    RunResult r = runProgram({RTFMILL_PROGRAM}, folder);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    checkShapesPage(folder, r.out, readFile(testData("golden/shapes.txt")));
}

TEST(Rtfmill, TwoRunsShareNoClassOrPictureName)
{
    std::filesystem::path folder = folderWith("tworuns", readFile(testData("golden/golden.rtf")));
    RunResult first = runProgram({RTFMILL_PROGRAM}, folder);
    RunResult second = runProgram({RTFMILL_PROGRAM}, folder);
    ASSERT_EQ(first.exitCode, 0);
    ASSERT_EQ(second.exitCode, 0);
    std::regex name("(SRC=\"imgs/[0-9a-f]{8}|CLASS=t[0-9]+)");
    std::set<std::string> a, b;
    for (auto it = std::sregex_iterator(first.out.begin(), first.out.end(), name); it != std::sregex_iterator(); ++it)
        a.insert((*it)[1].str());
    for (auto it = std::sregex_iterator(second.out.begin(), second.out.end(), name); it != std::sregex_iterator(); ++it)
        b.insert((*it)[1].str());
    ASSERT_FALSE(a.empty());
    for (const std::string& s : a)
        EXPECT_EQ(b.count(s), 0u) << s;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder / "imgs"),
                            std::filesystem::directory_iterator()),
              6);
}

TEST(Rtfmill, FailuresPrintNothingAndExitNonZero)
{
    std::filesystem::path empty = freshFolder("missing");
    RunResult missing = runProgram({RTFMILL_PROGRAM}, empty);
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_EQ(missing.out, "");

    RunResult notRtf = runProgram({RTFMILL_PROGRAM}, folderWith("notrtf", "plain text"));
    EXPECT_NE(notRtf.exitCode, 0);
    EXPECT_EQ(notRtf.out, "");
}

TEST(Rtfmill, ArgumentsAreEchoed)
{
    std::filesystem::path folder = folderWith("args", "{\\rtf1 x}");
    RunResult getps = runProgram({RTFMILL_PROGRAM, "getps"}, folder);
    EXPECT_EQ(getps.exitCode, 0);
    EXPECT_EQ(getps.out, "getps\n");
    std::ifstream ps(folder / "ps.ps", std::ios::binary);
    std::string first;
    std::getline(ps, first);
    EXPECT_EQ(first, "%!PS-Adobe-2.0");

    // Anything else is echoed, then converted as without an argument.
    for (const char* arg : {"GETPS", "getpsx"})
    {
        SCOPED_TRACE(arg);
        RunResult r = runProgram({RTFMILL_PROGRAM, arg}, folder);
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(r.out.rfind(std::string(arg) + "\n<HTML>\n", 0), 0u);
    }
}
} // namespace
