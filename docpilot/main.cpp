// Docpilot: Folivo's office jobs as a console program. See WordJob.h.
#include "docpilot/WordJob.h"
#include "docpilot/office/KeptProfile.h"
#include "docpilot/office/LibreOffice.h"
#include "docpilot/office/SofficeProcess.h"
#include "platform/fs/AppDir.h"
#include "platform/fs/PrintFile.h"

#include <cstdio>

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    docpilot::JobEnv env;
    env.programDir = plat::ProgramDir();
    env.printFile = plat::PrintFilePath();
    // The profile kept in the program folder between runs spares each run the
    // making of a fresh one.
    office::KeptProfile profile(env.programDir);
    env.startOffice = [&profile]() -> std::unique_ptr<office::Office> {
        office::LibreOfficeOptions options;
        options.startTimeoutSeconds = office::OfficeTimeoutSeconds(90);
        options.jobTimeoutSeconds = office::OfficeTimeoutSeconds(600);
        options.profile = profile.Path();
        if (options.profile.empty())
            return std::make_unique<office::LibreOfficeSuite>(options);
        try
        {
            return std::make_unique<office::LibreOfficeSuite>(options);
        }
        catch (const office::OfficeError&)
        {
            // A kept profile that the office cannot start with (damaged by a
            // crash) is made anew rather than failing every run from now on.
            profile.Discard();
            options.profile.clear();
            return std::make_unique<office::LibreOfficeSuite>(options);
        }
    };
    // Folivo reads standard output; messages for the user go to standard error.
    env.report = [](const std::string& message) {
        std::fprintf(stderr, "Docpilot: %s\n", message.c_str());
    };
    std::string out;
    int code = 1;
    try
    {
        code = docpilot::RunDocpilot(args, env, out);
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "Docpilot: %s\n", e.what());
        out = "\r\n";
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
    return code;
}
