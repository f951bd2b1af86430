// Wordhook as a user meets it: Writer with its window on the test display and
// the extension installed; a click on the "Folivo" toolbar button, OK to its
// question, and Folivo is started with a copy of the document.
#include "docpilot/office/SofficeProcess.h"
#include "wordhook/tests/slow/InstalledExtension.h"

#include <algorithm>
#include <array>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace
{

using namespace wordhooktest;

std::string Output(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r"))
    {
        std::array<char, 65536> buffer{};
        size_t n = 0;
        while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
            out.append(buffer.data(), n);
        ::pclose(pipe);
    }
    return out;
}

bool Xdo(const std::string& args)
{
    return std::system(("xdotool " + args + " >/dev/null 2>&1").c_str()) == 0;
}

// The first shown window whose title matches `name`, or "".
std::string WindowNamed(const std::string& name)
{
    std::string id = Output("xdotool search --onlyvisible --name '" + name + "' 2>/dev/null | head -n1");
    while (!id.empty() && id.back() == '\n')
        id.pop_back();
    return id;
}

// A picture of the screen for a person to look at (kept under the test output).
void Shot(const std::string& name)
{
    const char* out = std::getenv("FOLIVO_TEST_OUTPUT");
    if (!out)
        return;
    const fs::path folder = fs::path(out) / "wordhook";
    fs::create_directories(folder);
    std::system(("import -window root '" + (folder / (name + ".png")).string() + "' 2>/dev/null").c_str());
}

// Where the button's face shows: the middle of the screen's pixels in the
// sea green of its picture (oxt/images/folivo.png). False while there are
// too few of them (the toolbar is not up yet).
bool FindButtonFace(int& x, int& y)
{
    std::istringstream ppm(Output("import -window root -depth 8 ppm:- 2>/dev/null"));
    std::string magic;
    int width = 0, height = 0, max = 0;
    ppm >> magic >> width >> height >> max;
    ppm.get();
    if (magic != "P6" || width <= 0 || height <= 0 || max != 255)
        return false;
    std::string rgb(static_cast<size_t>(width) * height * 3, '\0');
    if (!ppm.read(rgb.data(), static_cast<std::streamsize>(rgb.size())))
        return false;
    int left = width, top = height, right = -1, bottom = -1, count = 0;
    auto near = [](unsigned char v, int want) { return std::abs(int(v) - want) <= 8; };
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col)
        {
            const auto* p = reinterpret_cast<const unsigned char*>(rgb.data()) + (size_t(row) * width + col) * 3;
            if (near(p[0], 0x2E) && near(p[1], 0x8B) && near(p[2], 0x57))
            {
                ++count;
                left = std::min(left, col);
                right = std::max(right, col);
                top = std::min(top, row);
                bottom = std::max(bottom, row);
            }
        }
    if (count < 40 || right - left > 64 || bottom - top > 64)
        return false;
    x = (left + right) / 2;
    y = (top + bottom) / 2;
    return true;
}

bool WaitFor(const std::function<bool()>& done, int seconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done())
    {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return true;
}

// The tip of the day would stand over the document at the first start.
void NoTipOfTheDay(const fs::path& profile)
{
    const fs::path file = profile / "user" / "registrymodifications.xcu";
    std::string text = ReadFile(file);
    const size_t end = text.rfind("</oor:items>");
    ASSERT_NE(end, std::string::npos) << file;
    text.insert(end, "<item oor:path=\"/org.openoffice.Office.Common/Misc\">"
                     "<prop oor:name=\"ShowTipOfTheDay\" oor:op=\"fuse\"><value>false</value></prop></item>\n");
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

TEST(WriterButton, AClickOnFolivoAndOkSendACopyOfTheDocumentToFolivo)
{
    const char* display = std::getenv("DISPLAY");
    ASSERT_TRUE(display && *display) << "no display";
    const fs::path home = std::getenv("FOLIVO_HOME");
    InstalledExtension ext;
    ASSERT_NO_FATAL_FAILURE(ext.Install());
    const fs::path program = office::SofficeProgram();
    office::WriteProfileSettings(ext.profile,
                                 office::InstalledOfficeVersion(fs::canonical(program).parent_path()));
    ASSERT_NO_FATAL_FAILURE(NoTipOfTheDay(ext.profile));

    const fs::path letter = ext.root / "letter.fodt";
    std::ofstream(letter)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\" "
           "office:mimetype=\"application/vnd.oasis.opendocument.text\">"
           "<office:body><office:text><text:p>Wordhook letter</text:p></office:text></office:body>"
           "</office:document>\n";

    // Writer with its window, as the user starts it with a document.
    plat::ConsoleRunner writer;
    plat::ProcessSpec spec;
    spec.program = program.string();
    spec.args = {"-env:UserInstallation=file://" + ext.profile.string(), "--norestore", "--nologo",
                 "--nolockcheck", letter.string()};
    spec.workDir = ext.root;
    spec.env = {"LC_ALL=C.UTF-8", "LANG=C.UTF-8"};
    spec.errorOutput = plat::ErrorOutput::Discard;
    plat::ConsoleHandlers quiet;
    quiet.onChunk = [](plat::OutputStream, std::string_view) {};
    std::string window;
    // A profile the office has not run with yet ends its first run with 81:
    // start me again.
    for (int run = 0; run < 3 && window.empty(); ++run)
    {
        ASSERT_TRUE(writer.Start(spec, quiet));
        WaitFor([&] { return !writer.IsRunning() || !(window = WindowNamed("letter")).empty(); }, 180);
        if (window.empty())
            writer.Wait();
    }
    ASSERT_FALSE(window.empty()) << "Writer showed no window";
    int x = 0, y = 0;
    const bool face = WaitFor([&] { return FindButtonFace(x, y); }, 120);
    Shot("writer_with_folivo_button");
    ASSERT_TRUE(face) << "no Folivo button in Writer's window";

    Xdo("mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    std::string box;
    const bool asked = WaitFor([&] { return !(box = WindowNamed("Folivo$")).empty(); }, 120);
    Shot("writer_question");
    EXPECT_FALSE(fs::exists(ext.started)) << "Folivo started before the answer";
    if (asked)
    {
        // OK is the question's default button.
        Xdo("mousemove --window " + box + " 20 20");
        Xdo("windowfocus --sync " + box);
        Xdo("key Return");
    }
    EXPECT_TRUE(asked) << "the button asked nothing";
    const bool started = asked && ext.WaitStarted(180);
    writer.Stop();
    writer.Wait();
    ASSERT_TRUE(started) << "Folivo was not started";
    const fs::path copy = home / "user_temp.doc";
    EXPECT_EQ(ReadFile(ext.started), "1\noffice_folivo_new/" + copy.string() + "\n");
    ASSERT_TRUE(fs::exists(copy));
    EXPECT_EQ(ReadFile(copy).rfind("\xD0\xCF\x11\xE0", 0), 0u) << "a Word 97 file";
    EXPECT_NE(ReadFile(letter).find("Wordhook letter"), std::string::npos) << "the document keeps its file";
}

} // namespace
