// The rows of Rtfmill: its JPEG codec against djpeg and cjpeg, and its RTF to
// HTML against LibreOffice, unrtf and pandoc on files LibreOffice wrote.
#include "bench/OfficeInputs.h"
#include "bench/Rows.h"

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace bench
{

namespace
{

std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct RtfInput
{
    std::string name;  // of the file and its folder
    std::string label; // in the table
    std::function<GeneratedDocument(const BenchPaths&)> document;
};

} // namespace

void AddRtfmillRows(const BenchPaths& paths, std::vector<Row>& rows)
{
    const fs::path jpegDir = paths.work / "jpeg";
    auto prepareJpeg = [=]
    {
        return PrepareOnce(jpegDir / "made",
                           Driver(paths, "bmjpeg_driver", {"prepare", jpegDir.string()}));
    };
    const std::string j = jpegDir.string() + "/";
    {
        Row row;
        row.measure = "JPEG decode, 4 MP, whole process";
        row.prepare = prepareJpeg;
        row.ours = {"Rtfmill bitmap", Driver(paths, "bmjpeg_driver", {"decode", j + "photo.jpg", j + "ours.ppm"}), {}, {}};
        row.peer = {"djpeg", Program(paths, {"djpeg", "-outfile", j + "peer.ppm", j + "photo.jpg"}), {}, {}};
        row.goalText = "<= 1.2x";
        row.ratioLimit = 1.2;
        rows.push_back(row);
        row.measure = "JPEG encode, 4 MP, whole process";
        row.ours = {"Rtfmill bitmap", Driver(paths, "bmjpeg_driver", {"encode", j + "photo.ppm", j + "ours.jpg"}), {}, {}};
        row.peer = {"cjpeg", Program(paths, {"cjpeg", "-outfile", j + "peer.jpg", j + "photo.ppm"}), {}, {}};
        rows.push_back(row);
    }

    const std::vector<RtfInput> inputs = {
        {"long", "long text", [](const BenchPaths&) { return LongTextDocument(400000); }},
        {"tables", "tables", [](const BenchPaths&) { return TablesDocument(150, 8); }},
        {"pictures", "pictures",
         [jpegDir](const BenchPaths&) { return PicturesDocument(ReadAll(jpegDir / "small.jpg"), 30); }},
        {"paste", "paste-sized", [](const BenchPaths&) { return LongTextDocument(2000); }},
    };
    const std::string rtfmill = (paths.install / "Rtfmill").string();
    for (const RtfInput& input : inputs)
    {
        const fs::path dir = paths.work / "rtf" / input.name;
        auto prepare = [=]
        {
            std::string failure = prepareJpeg();
            if (failure.empty())
                failure = LibreOfficeWritten(paths, paths.work / "rtf", input.name, "rtf",
                                             [&] { return input.document(paths); });
            std::error_code ec;
            fs::create_directories(dir, ec);
            if (failure.empty() && !fs::exists(dir / "html_doc.rtf", ec))
                fs::copy_file(paths.work / "rtf" / (input.name + ".rtf"), dir / "html_doc.rtf", ec);
            return failure;
        };
        auto expected = [=] { return ExpectedChinese(paths.work / "rtf", input.name); };
        Side ours{"Rtfmill", Program(paths, {rtfmill}, dir), {},
                  [=](const Sample& s) { return ChineseCheck(expected(), s.output); }};

        struct Peer
        {
            std::string name;
            Command command;
            std::function<std::string(const Sample&)> verify;
            std::function<void()> before;
        };
        const fs::path loOut = dir / "lo";
        const std::vector<Peer> peers = {
            {"LibreOffice (warm)",
             Program(paths, {"timeout", "900", LibreOfficeProgram(), BenchProfileArgument(paths), "--headless",
                             "--convert-to", "html", "--outdir", loOut.string(), "html_doc.rtf"},
                     dir),
             [=](const Sample&) { return ChineseCheck(expected(), ReadAll(loOut / "html_doc.html")); },
             [=]
             {
                 std::error_code ec;
                 fs::remove_all(loOut, ec);
             }},
            {"unrtf", Program(paths, {"unrtf", "--html", "html_doc.rtf"}, dir),
             [=](const Sample& s) { return ChineseCheck(expected(), s.output); }, {}},
            {"pandoc", Program(paths, {"pandoc", "-f", "rtf", "-t", "html", "html_doc.rtf"}, dir),
             [=](const Sample& s) { return ChineseCheck(expected(), s.output); }, {}},
        };
        for (const Peer& peer : peers)
        {
            Row row;
            row.measure = "RTF to HTML, " + input.label;
            const std::string program = peer.name == "unrtf" || peer.name == "pandoc" ? peer.name : "soffice";
            row.prepare = [=]
            {
                if (!HaveProgram(program))
                    return program + " is not installed (apt-get install " +
                           (program == "soffice" ? std::string("libreoffice-writer-nogui") : program) + ")";
                return prepare();
            };
            row.ours = ours;
            row.peer = {peer.name, peer.command, peer.before, peer.verify};
            row.goalText = "faster (< 1x)";
            row.goal = [](RowResult& r) { return r.ratioMedian < 1.0; };
            rows.push_back(row);
        }
        if (input.name != "long")
            continue;
        // Printing: the same long document (about 300 pages) as PostScript
        // against LibreOffice's own PDF of it.
        const fs::path psDir = dir / "ps";
        const fs::path pdfOut = dir / "pdf";
        Row row;
        row.measure = "RTF to PostScript (getps), ~300 pages";
        row.prepare = [=]
        {
            if (!HaveProgram("soffice"))
                return std::string("soffice is not installed (apt-get install libreoffice-writer-nogui)");
            std::string failure = prepare();
            std::error_code ec;
            fs::create_directories(psDir, ec);
            if (failure.empty() && !fs::exists(psDir / "html_doc.rtf", ec))
                fs::copy_file(dir / "html_doc.rtf", psDir / "html_doc.rtf", ec);
            return failure;
        };
        row.ours = {"Rtfmill getps", Program(paths, {rtfmill, "getps"}, psDir),
                    [=]
                    {
                        std::error_code ec;
                        fs::remove(psDir / "ps.ps", ec);
                    },
                    [=](const Sample&)
                    {
                        std::error_code ec;
                        return fs::file_size(psDir / "ps.ps", ec) > 0 && !ec ? std::string()
                                                                             : std::string("no ps.ps written");
                    }};
        row.peer = {"LibreOffice to PDF (warm)",
                    Program(paths,
                            {"timeout", "900", LibreOfficeProgram(), BenchProfileArgument(paths), "--headless",
                             "--convert-to", "pdf", "--outdir", pdfOut.string(), "html_doc.rtf"},
                            dir),
                    [=]
                    {
                        std::error_code ec;
                        fs::remove_all(pdfOut, ec);
                    },
                    {}};
        row.goalText = "<= 0.1x, < 150 MB";
        row.goal = [](RowResult& r) { return r.ratioMedian <= 0.1 && r.oursPeakKb < 150 * 1024; };
        rows.push_back(row);
    }
}

} // namespace bench
