// Wordhook in a real, headless Writer: the extension installs with the
// install script (unopkg, into a private profile) and its button's URL, run
// in a document's window, stores the copy and starts "Folivo" with it.
#include "docpilot/office/LibreOffice.h"
#include "docpilot/office/SofficeProcess.h"
#include "wordhook/tests/slow/InstalledExtension.h"

namespace
{

using namespace wordhooktest;

TEST(Extension, InstallsAndItsButtonSendsACopyToFolivo)
{
    fs::path home = std::getenv("FOLIVO_HOME");
    InstalledExtension ext;
    ASSERT_NO_FATAL_FAILURE(ext.Install());

    // Writer runs with the profile that holds the extension.
    fs::path source = ext.root / "letter.html";
    std::ofstream(source) << "<html><body><p>Wordhook letter</p></body></html>";
    {
        office::LibreOfficeOptions options;
        options.profile = ext.profile;
        options.startTimeoutSeconds = office::OfficeTimeoutSeconds(90);
        office::LibreOfficeSuite suite(options);
        auto doc = suite.Open(source);
        doc->Dispatch("vnd.folivo.wordhook:send-confirmed");
        ext.WaitStarted();
        fs::path copy = home / "user_temp.doc";
        EXPECT_EQ(ReadFile(ext.started), "1\noffice_folivo_new/" + copy.string() + "\n");
        ASSERT_TRUE(fs::exists(copy));
        EXPECT_EQ(ReadFile(copy).rfind("\xD0\xCF\x11\xE0", 0), 0u) << "a Word 97 file";
        doc->Close();
    }
    EXPECT_TRUE(fs::exists(source)) << "the document keeps its own file";
}

} // namespace
