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
    std::filesystem::path folder = testfolder::FreshTestDir(name);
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
    std::filesystem::path empty = testfolder::FreshTestDir("missing");
    RunResult missing = runProgram({RTFMILL_PROGRAM}, empty);
    EXPECT_NE(missing.exitCode, 0);
    EXPECT_EQ(missing.out, "");

    RunResult notRtf = runProgram({RTFMILL_PROGRAM}, folderWith("notrtf", "plain text"));
    EXPECT_NE(notRtf.exitCode, 0);
    EXPECT_EQ(notRtf.out, "");
}

// A paste or a printed document names picture files: only those of its own
// folder and below are read, whether the page or the PostScript is made.
TEST(Rtfmill, IncludesPicturesOfTheDocumentsFolderOnly)
{
    std::filesystem::path root = testfolder::FreshTestDir("includes");
    std::filesystem::path folder = root / "paste";
    std::filesystem::create_directories(folder);
    const std::string eps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 72 36\n";
    writeFile(root / "secret.eps", eps + "(SecretOutside) pop\n");
    writeFile(folder / "own.eps", eps + "(OwnPicture) pop\n");
    writeFile(folder / "html_doc.rtf",
              "{\\rtf1 A{\\field{\\*\\fldinst INCLUDEPICTURE \"../secret.eps\"}{\\fldrslt one}}"
              " B{\\field{\\*\\fldinst INCLUDEPICTURE \"" +
                  (root / "secret.eps").string() +
                  "\"}{\\fldrslt two}}"
                  " C{\\field{\\*\\fldinst INCLUDEPICTURE own.eps}{\\fldrslt three}}\\par}");
    RunResult ps = runProgram({RTFMILL_PROGRAM, "getps"}, folder);
    EXPECT_EQ(ps.exitCode, 0) << ps.err;
    const std::string printed = readFile(folder / "ps.ps");
    EXPECT_EQ(printed.find("SecretOutside"), std::string::npos);
    EXPECT_NE(printed.find("OwnPicture"), std::string::npos);

    RunResult page = runProgram({RTFMILL_PROGRAM}, folder);
    EXPECT_EQ(page.exitCode, 0) << page.err;
    EXPECT_EQ(page.out.find("Secret"), std::string::npos);
    if (std::filesystem::exists(folder / "imgs"))
    {
        for (const auto& picture : std::filesystem::directory_iterator(folder / "imgs"))
            EXPECT_EQ(readFile(picture.path()).find("Secret"), std::string::npos);
    }
}

// One shape value that cannot be read loses the paste nothing else.
TEST(Rtfmill, AMalformedShapeValueKeepsTheDocument)
{
    std::filesystem::path folder = folderWith(
        "badShapeValue",
        "{\\rtf1 Before{\\shp{\\*\\shpinst\\shpright720\\shpbottom720"
        "{\\sp{\\sn pWrapPolygonVertices}{\\sv garbage}}}} after\\par Last words\\par}");
    RunResult page = runProgram({RTFMILL_PROGRAM}, folder);
    EXPECT_EQ(page.exitCode, 0) << page.err;
    EXPECT_NE(page.out.find("Last words"), std::string::npos) << page.out;
    RunResult ps = runProgram({RTFMILL_PROGRAM, "getps"}, folder);
    EXPECT_EQ(ps.exitCode, 0) << ps.err;
    EXPECT_TRUE(std::filesystem::exists(folder / "ps.ps"));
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

// The PostScript the program prints for a document, without its date.
std::string printed(const std::string& name, const std::string& rtf)
{
    std::filesystem::path folder = folderWith(name, rtf);
    RunResult r = runProgram({RTFMILL_PROGRAM, "getps"}, folder);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::istringstream in(readFile(folder / "ps.ps"));
    std::string ps, line;
    while (std::getline(in, line))
        if (line.rfind("%%CreationDate", 0) != 0)
            ps += line + "\n";
    return ps;
}

// Chinese made bold or italic as LibreOffice writes it, by the words of its
// double-byte run, prints as the plain words print it; deleted text does not
// print.
TEST(Rtfmill, PrintsChineseBoldItalicAndNoDeletedText)
{
    const std::string head = "{\\rtf1\\ansi{\\fonttbl{\\f0\\froman Liberation Serif;}"
                             "{\\f1\\fnil Noto Sans CJK SC;}}\\f0 a";
    const std::string chinese = " \\u31179?\\u22825?}b\\par}";
    const struct
    {
        const char* name;
        const char* associated;
        const char* plain;
    } cases[] = {
        {"bold", "{\\dbch\\af1\\ab", "{\\b\\dbch\\af1"},
        {"italic", "{\\dbch\\af1\\ai", "{\\i\\dbch\\af1"},
        {"bold italic", "{\\rtlch\\ab\\ai \\ltrch\\dbch\\af1\\ab\\ai\\dbch",
         "{\\b\\i\\dbch\\af1"},
    };
    std::string regular = printed("regular", head + "{\\dbch\\af1" + chinese);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::string associated = printed(std::string("associated-") + c.name, head + c.associated + chinese);
        EXPECT_EQ(associated, printed(std::string("plain-") + c.name, head + c.plain + chinese));
        EXPECT_NE(associated, regular);
    }

    // Words of no kerned pairs, each shown as one string.
    std::string ps = printed("deleted", "{\\rtf1 him{\\deleted gone} min\\par}");
    EXPECT_NE(ps.find("(him)"), std::string::npos);
    EXPECT_NE(ps.find("(min)"), std::string::npos);
    EXPECT_EQ(ps.find("gone"), std::string::npos);
}

TEST(Rtfmill, HelpPrintsHowToStartItAndSucceeds)
{
    // In a folder without a document: the help needs none.
    std::filesystem::path folder = testfolder::FreshTestDir("help");
    for (const char* arg : {"--help", "-h"})
    {
        SCOPED_TRACE(arg);
        RunResult r = runProgram({RTFMILL_PROGRAM, arg}, folder);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out.rfind("Usage: Rtfmill", 0), 0u) << r.out;
        EXPECT_NE(r.out.find("getps"), std::string::npos);
        EXPECT_NE(r.out.find("html_doc.rtf"), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(folder / "ps.ps"));
    }
}
// Folivo starts the program for every paste: a paste of Western or Chinese
// text loads no character set module, nor (where the build takes them in)
// a picture codec or zlib library.
TEST(Rtfmill, APasteLoadsNoConverterOrCodecLibrary)
{
    const struct
    {
        const char* name;
        std::string rtf;
        const char* text;
    } pastes[] = {
        // The page is in the document's code page, Windows-1252.
        {"western", "{\\rtf1\\ansi\\ansicpg1252 caf\\'e9 na\\'efve \\u8364\\'80\\par}",
         "caf\xe9 na\xefve \x80"},
        // As LibreOffice writes Chinese: each character with a question mark for
        // readers without Unicode.
        {"chinese", "{\\rtf1\\ansi\\deff0\\adeflang1025 \\u20013\\'3f\\u25991\\'3f\\par}",
         "&#20013;&#25991;"},
    };
    for (const auto& paste : pastes)
    {
        SCOPED_TRACE(paste.name);
        std::filesystem::path folder = folderWith(std::string("paste-") + paste.name, paste.rtf);
        setenv("LD_DEBUG", "files", 1);
        RunResult r = runProgram({RTFMILL_PROGRAM}, folder);
        unsetenv("LD_DEBUG");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_NE(r.out.find(paste.text), std::string::npos) << r.out;
        EXPECT_NE(r.err.find("file="), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("gconv"), std::string::npos) << r.err;
        if (RTFMILL_STATIC_CODECS)
        {
            for (const char* library : {"libz.so", "libjpeg.so", "libpng"})
                EXPECT_EQ(r.err.find(library), std::string::npos) << library;
        }
    }
}

// Metafiles are drawn by the module beside the executable, and only by that
// one: a program without it leaves the picture out, as for a metafile it
// cannot draw, even when the folder it converts in holds the module.
TEST(Rtfmill, DrawsMetafilesThroughTheModuleBesideIt)
{
    std::string hex;
    char x[3];
    for (unsigned char c : readFile(testData("golden/pic.wmf")))
    {
        snprintf(x, sizeof x, "%02x", c);
        hex += x;
    }
    const std::string rtf =
        "{\\rtf1 before{\\pict\\wmetafile8\\picwgoal1920\\pichgoal1440 " + hex + "}after\\par}";
    const std::filesystem::path module =
        std::filesystem::path(RTFMILL_PROGRAM).parent_path() / "libRtfmillMetafile.so";
    const std::regex drawn("<IMG\\s+SRC=\"imgs/[0-9a-f]{8}\\.jpg\"\\s+WIDTH=128\\s+HEIGHT=96");

    std::filesystem::path installed = folderWith("module-installed", rtf);
    RunResult r = runProgram({RTFMILL_PROGRAM}, installed);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(std::regex_search(r.out, drawn)) << r.out;

    std::filesystem::path alone = testfolder::FreshTestDir("module-missing");
    std::filesystem::create_directories(alone / "bin");
    std::filesystem::copy_file(RTFMILL_PROGRAM, alone / "bin" / "Rtfmill");
    std::filesystem::create_directories(alone / "work");
    writeFile(alone / "work" / "html_doc.rtf", rtf);
    std::filesystem::copy_file(module, alone / "work" / module.filename());
    RunResult missing = runProgram({(alone / "bin" / "Rtfmill").string()}, alone / "work");
    EXPECT_EQ(missing.exitCode, 0) << missing.err;
    EXPECT_FALSE(std::regex_search(missing.out, std::regex("<IMG"))) << missing.out;
    EXPECT_NE(missing.out.find("before"), std::string::npos);
    EXPECT_NE(missing.out.find("after"), std::string::npos);
    EXPECT_NE(missing.err.find((alone / "bin" / "libRtfmillMetafile.so").string()),
              std::string::npos)
        << missing.err;
}
} // namespace
