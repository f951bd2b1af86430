// The golden documents made into RTF by LibreOffice in the test, converted by
// Rtfmill, and compared with LibreOffice's own text export of them. One
// LibreOffice run makes every RTF and one every text export, for all tests.
#include "scrivelGolden.h"

#include <gtest/gtest.h>

using namespace scriveltest;

namespace
{

class RtfmillLibreOffice : public testing::Test
{
protected:
    // A fresh profile's LibreOffice may take minutes on a loaded machine.
    static constexpr int kOfficeSeconds = 600;

    static void SetUpTestSuite()
    {
        s_folder = testfolder::FreshTestDir("libreoffice-made");
        for (const char* name : {"golden", "structures", "shapes"})
            std::filesystem::copy_file(testData((std::string("golden/") + name + ".fodt").c_str()),
                                       s_folder / (std::string(name) + ".fodt"));
        const std::string profile = "-env:UserInstallation=file://" + (s_folder / "profile").string();
        s_rtf = runProgram({"soffice", profile, "--headless", "--convert-to", "rtf", "golden.fodt",
                            "structures.fodt", "shapes.fodt"},
                           s_folder, kOfficeSeconds);
        s_txt = runProgram({"soffice", profile, "--headless", "--convert-to", "txt:Text (encoded):UTF8",
                            "golden.fodt", "structures.fodt", "shapes.fodt"},
                           s_folder, kOfficeSeconds);
    }

    // A folder of the test's own with LibreOffice's RTF of `name` as the
    // page Rtfmill converts; false (with the reason) when LibreOffice failed.
    static testing::AssertionResult Prepare(const std::string& name, const std::filesystem::path& folder)
    {
        if (s_rtf.exitCode != 0 || s_txt.exitCode != 0)
            return testing::AssertionFailure() << "LibreOffice: " << s_rtf.err << s_txt.err;
        for (const char* made : {".rtf", ".txt"})
            if (!std::filesystem::is_regular_file(s_folder / (name + made)))
                return testing::AssertionFailure() << "LibreOffice made no " << name << made;
        std::filesystem::copy_file(s_folder / (name + ".rtf"), folder / "html_doc.rtf");
        return testing::AssertionSuccess();
    }
    static std::string Text(const std::string& name) { return readFile(s_folder / (name + ".txt")); }

    static inline std::filesystem::path s_folder;
    static inline RunResult s_rtf;
    static inline RunResult s_txt;
};

} // namespace

TEST_F(RtfmillLibreOffice, ConvertsWhatLibreOfficeWrites)
{
    std::filesystem::path folder = testfolder::FreshTestDir("libreoffice");
    ASSERT_TRUE(Prepare("golden", folder));

    RunResult r = runProgram({RTFMILL_PROGRAM}, folder);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    checkGoldenPage(folder, r.out, Text("golden"));
}

TEST_F(RtfmillLibreOffice, ConvertsNestedTablesListsAndStyles)
{
    std::filesystem::path folder = testfolder::FreshTestDir("libreoffice-structures");
    ASSERT_TRUE(Prepare("structures", folder));
    const std::string made = readFile(folder / "html_doc.rtf");

    RunResult r = runProgram({RTFMILL_PROGRAM}, folder);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    checkStructuresPage(r.out, Text("structures"));

    writeFile(folder / "html_doc.rtf", withoutListText(made));
    RunResult fromTables = runProgram({RTFMILL_PROGRAM}, folder);
    EXPECT_EQ(hangingLabels(fromTables.out), hangingLabels(r.out));
}

TEST_F(RtfmillLibreOffice, ConvertsTextBoxesPicturesAndShapes)
{
    std::filesystem::path folder = testfolder::FreshTestDir("libreoffice-shapes");
    ASSERT_TRUE(Prepare("shapes", folder));

    RunResult r = runProgram({RTFMILL_PROGRAM}, folder);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    checkShapesPage(folder, r.out, Text("shapes"));
}
