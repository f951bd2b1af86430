// The golden document made into RTF by LibreOffice in the test, converted by
// Rtfmill, and compared with LibreOffice's own text export of it.
#include "scrivelGolden.h"

#include <gtest/gtest.h>

using namespace scriveltest;

TEST(RtfmillLibreOffice, ConvertsWhatLibreOfficeWrites)
{
    std::filesystem::path folder = freshFolder("libreoffice");
    std::filesystem::copy_file(testData("golden/golden.fodt"), folder / "golden.fodt");
    std::string profile = "-env:UserInstallation=file://" + (folder / "profile").string();
    RunResult rtf = runProgram({"soffice", profile, "--headless", "--convert-to", "rtf", "golden.fodt"}, folder);
    ASSERT_EQ(rtf.exitCode, 0) << rtf.err;
    RunResult txt = runProgram(
        {"soffice", profile, "--headless", "--convert-to", "txt:Text (encoded):UTF8", "golden.fodt"}, folder);
    ASSERT_EQ(txt.exitCode, 0) << txt.err;
    std::filesystem::rename(folder / "golden.rtf", folder / "html_doc.rtf");

    RunResult r = runProgram({RTFMILL_PROGRAM}, folder);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    checkGoldenPage(folder, r.out, readFile(folder / "golden.txt"));
}

TEST(RtfmillLibreOffice, ConvertsNestedTablesListsAndStyles)
{
    std::filesystem::path folder = freshFolder("libreoffice-structures");
    std::filesystem::copy_file(testData("golden/structures.fodt"), folder / "structures.fodt");
    std::string profile = "-env:UserInstallation=file://" + (folder / "profile").string();
    RunResult rtf = runProgram({"soffice", profile, "--headless", "--convert-to", "rtf", "structures.fodt"}, folder);
    ASSERT_EQ(rtf.exitCode, 0) << rtf.err;
    RunResult txt = runProgram(
        {"soffice", profile, "--headless", "--convert-to", "txt:Text (encoded):UTF8", "structures.fodt"}, folder);
    ASSERT_EQ(txt.exitCode, 0) << txt.err;
    std::string made = readFile(folder / "structures.rtf");
    writeFile(folder / "html_doc.rtf", made);

    RunResult r = runProgram({RTFMILL_PROGRAM}, folder);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    checkStructuresPage(r.out, readFile(folder / "structures.txt"));

    writeFile(folder / "html_doc.rtf", withoutListText(made));
    RunResult fromTables = runProgram({RTFMILL_PROGRAM}, folder);
    EXPECT_EQ(hangingLabels(fromTables.out), hangingLabels(r.out));
}

TEST(RtfmillLibreOffice, ConvertsTextBoxesPicturesAndShapes)
{
    std::filesystem::path folder = freshFolder("libreoffice-shapes");
    std::filesystem::copy_file(testData("golden/shapes.fodt"), folder / "shapes.fodt");
    std::string profile = "-env:UserInstallation=file://" + (folder / "profile").string();
    RunResult rtf = runProgram({"soffice", profile, "--headless", "--convert-to", "rtf", "shapes.fodt"}, folder);
    ASSERT_EQ(rtf.exitCode, 0) << rtf.err;
    RunResult txt = runProgram(
        {"soffice", profile, "--headless", "--convert-to", "txt:Text (encoded):UTF8", "shapes.fodt"}, folder);
    ASSERT_EQ(txt.exitCode, 0) << txt.err;
    std::filesystem::rename(folder / "shapes.rtf", folder / "html_doc.rtf");

    RunResult r = runProgram({RTFMILL_PROGRAM}, folder);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    checkShapesPage(folder, r.out, readFile(folder / "shapes.txt"));
}
