// The application services' run of Docpilot's print job, with stand-ins for
// Docpilot in an install folder of the test's own: the one argument it gets,
// and what counts as a failure (its "error" answer, a failed exit, a crash;
// never what it writes on its error output).
#include "folivo/shell/AppServicesLive.h"
#include "folivo/shell/FolivoAppState.h"
#include "platform/codepage/CodePage.h"
#include "platform/fs/Path.h"
#include "TestDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace fs = std::filesystem;
using namespace folivo;

namespace
{

// The install folder is fixed once per process: point it here before any use.
const fs::path g_install = []
{
    const fs::path dir = FreshTestDir("install");
    setenv("FOLIVO_INSTALL_DIR", dir.c_str(), 1);
    return dir;
}();

} // namespace

TEST(AppServicesLive, DocpilotsPrintJob)
{
    CFolivoAppState app;
    CLiveAppServices services(app, [] { return nullptr; }, {});
    const fs::path docpilot = g_install / "Docpilot";
    const fs::path args = g_install / "args";
    fs::remove(docpilot);
    EXPECT_FALSE(services.WordModesAvailable());
    EXPECT_NE(services.PrintWordDocument(L"/a.doc").find(L"error"), std::wstring::npos);

    struct Case
    {
        const char* what;
        const char* script; // after the line that notes the arguments
        bool fails;
    };
    const Case cases[] = {
        {"ok", "echo ok\n", false},
        {"its answer", "echo error\nexit 1\n", true},
        {"a failed exit without an answer", "exit 3\n", true},
        {"a crash", "kill -9 $$\n", true},
        {"complaints on the error output only", "echo 'error: none' >&2\necho ok\n", false},
    };
    const std::wstring document = plat::FromFsPath(g_install / "报告 一 (final).doc");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        WriteFile(docpilot, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '" + args.string() + "'\n" +
                                c.script);
        fs::permissions(docpilot, fs::perms::owner_all);
        EXPECT_TRUE(services.WordModesAvailable());
        const std::wstring answer = services.PrintWordDocument(document);
        EXPECT_EQ(answer.find(L"error") != std::wstring::npos, c.fails) << plat::WideToUtf8(answer);
        std::ifstream in(args);
        const std::string seen((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(seen, "1\nprintdoc=" + plat::WideToUtf8(document) + "\n");
    }
}
