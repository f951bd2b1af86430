/*
 * Builds the commands the rows start and runs the ones that prepare them. Driver and Program fill
 * in a Command, GetpsSide adds the steps around its run, and PrepareOnce and IdlePeakKb run one
 * and reduce the Sample to a message or a number.
 */
#include "bench/Rows.h"

#include <cstdio>
#include <fstream>

namespace fs = std::filesystem;

namespace bench
{

Command Driver(const BenchPaths& paths, const std::string& name,
               const std::vector<std::string>& args, const fs::path& cwd)
{
    Command c;
    c.argv.push_back((paths.drivers / name).string());
    c.argv.insert(c.argv.end(), args.begin(), args.end());
    c.cwd = cwd;
    c.errorLog = paths.work / "logs" / (name + ".err");
    return c;
}

Command Program(const BenchPaths& paths, const std::vector<std::string>& argv, const fs::path& cwd)
{
    Command c;
    c.argv = argv;
    c.cwd = cwd;
    // The log is named after the first argument, which must exist: a command begun with timeout
    // logs to timeout.err.
    c.errorLog = paths.work / "logs" / (fs::path(argv.front()).filename().string() + ".err");
    return c;
}

Side GetpsSide(const BenchPaths& paths, const std::string& label, const fs::path& dir)
{
    return Side{label, Program(paths, {(paths.install / "Rtfmill").string(), "getps"}, dir),
                [=]
                {
                    std::error_code ec;
                    fs::remove(dir / "ps.ps", ec);
                },
                [=](const Sample&)
                {
                    std::error_code ec;
                    // On failure file_size returns the largest value, which is above 0, so the
                    // error code must be tested too.
                    return fs::file_size(dir / "ps.ps", ec) > 0 && !ec ? std::string()
                                                                        : std::string("no ps.ps written");
                },
                {}};
}

std::string PrepareOnce(const fs::path& stamp, const Command& command)
{
    std::error_code ec;
    if (fs::exists(stamp, ec))
        return "";
    fs::create_directories(stamp.parent_path(), ec);
    const Sample s = Run(command);
    if (!s.ok)
        return command.argv.front() + " " + (command.argv.size() > 1 ? command.argv[1] : "") +
               ": " + s.failure;
    // Written only after success, so a failed command runs again next time.
    std::ofstream(stamp) << "made\n";
    return "";
}

long IdlePeakKb(const Command& command)
{
    const Sample s = Run(command);
    return s.ok ? s.peakKb : 0;
}

std::string Megabytes(double kilobytes)
{
    char text[32];
    // 1536 kilobytes give "1.5 MB".
    std::snprintf(text, sizeof text, "%.1f MB", kilobytes / 1024.0);
    return text;
}

} // namespace bench
