// The rows of Rtfmill: its JPEG codec against djpeg and cjpeg, its RTF to HTML
// against LibreOffice (a new process, and one already running), unrtf and
// pandoc on files LibreOffice wrote and on a clipboard-sized paste, and its
// printing against LibreOffice's PDF of the same documents.
#include "bench/OfficeInputs.h"
#include "bench/DriverReport.h"
#include "bench/Rows.h"
#include "bench/RunningOffice.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

namespace fs = std::filesystem;

namespace bench
{

namespace
{

struct RtfInput
{
    std::string name;  // of the file and its folder
    std::string label; // in the table
    // Left empty for "paste2k": prepareInput tests it, and calls PasteWritten for an input that
    // has no function here.
    std::function<GeneratedDocument(const BenchPaths&)> document;
};

// The pages of a PostScript file, from its trailer; 0 when it has none.
int PagesOf(const fs::path& ps)
{
    const std::string text = ReadAll(ps);
    // The last match is taken because a PostScript header may say "%%Pages: (atend)" and leave the
    // number to the trailer. The searched text is nine characters long, so atoi starts right
    // behind it: "%%Pages: 51" gives 51, and text that is no number gives 0.
    const size_t at = text.rfind("%%Pages: ");
    return at == std::string::npos ? 0 : std::atoi(text.c_str() + at + 9);
}

// getps on one kind of document at 50, 500 and 2,000 pages: the smallest
// against the office suite's PDF, the larger ones against the smallest, a page
// against a page, so that a cost that grows with the document shows.
void AddGetpsBySizeRows(const BenchPaths& paths, RunningOffice& office, std::vector<Row>& rows)
{
    struct Size
    {
        // Names the .rtf file and the folder under work/ps, and is the key into the page counts.
        std::string name;
        std::string label;
        // Handed to MixedDocument. The pages in the label are approximate; the goals divide by the
        // pages counted in the PostScript.
        int sections;
    };
    // The smallest must stay first: it is taken with front(), and the loop over the larger ones
    // starts at index 1.
    const std::vector<Size> sizes = {
        {"mixed50", "~50 pages", 51}, {"mixed500", "~500 pages", 507}, {"mixed2000", "~2,000 pages", 2030}};
    const std::string rtfmill = (paths.install / "Rtfmill").string();
    // Pages of each document's last run, by name: what a row divides by.
    auto pages = std::make_shared<std::map<std::string, int>>();
    // The callbacks hold copies of the paths and of the shared pointer, so the page map outlives
    // this function and the goals can read what the check stored. The smallest document goes
    // through here for its own row and as the peer of each larger one, always under the same key.
    auto side = [=](const Size& size)
    {
        const fs::path psDir = paths.work / "ps" / size.name;
        return Side{"Rtfmill getps " + size.label, Program(paths, {rtfmill, "getps"}, psDir),
                    [=]
                    {
                        std::error_code ec;
                        // Without this, a run that wrote nothing would be credited with the pages
                        // of the run before it.
                        fs::remove(psDir / "ps.ps", ec);
                    },
                    [=](const Sample&)
                    {
                        // Stored before it is judged, so a run without pages leaves 0 in the map
                        // and not an older count.
                        const int n = PagesOf(psDir / "ps.ps");
                        (*pages)[size.name] = n;
                        return n > 0 ? std::string() : std::string("no pages in ps.ps");
                    },
                    {}};
    };
    // Returns a callback and does no work itself: the document is written when a row is prepared,
    // not when it is added. The callback owns its copy of the size.
    auto prepare = [=](const Size& size)
    {
        return [=]
        {
            const fs::path psDir = paths.work / "ps" / size.name;
            // Needed by the rows that set getps against itself too, because LibreOffice writes
            // their RTF.
            if (!HaveProgram("soffice"))
                return std::string("soffice is not installed (apt-get install libreoffice-writer)");
            // The document is passed as a function, so its text is built only if
            // LibreOfficeWritten calls for it.
            std::string failure = LibreOfficeWritten(paths, paths.work / "ps", size.name, "rtf",
                                                     [=] { return MixedDocument(size.sections); });
            std::error_code ec;
            fs::create_directories(psDir, ec);
            // Overwrites, so that an html_doc.rtf left by an earlier preparation gives way to the
            // current document.
            if (failure.empty())
                fs::copy_file(paths.work / "ps" / (size.name + ".rtf"), psDir / "html_doc.rtf",
                              fs::copy_options::overwrite_existing, ec);
            return failure;
        };
    };
    // Seconds for one page, or 0 when no pages are known, which avoids a division by zero. With 48
    // pages, 0.12 s comes to 0.0025 s, which msText shows as "2.50 ms".
    auto perPage = [=](double seconds, const std::string& name)
    {
        const auto n = pages->find(name);
        return n == pages->end() || n->second <= 0 ? 0.0 : seconds / n->second;
    };
    auto msText = [](double seconds)
    {
        char text[32];
        std::snprintf(text, sizeof text, "%.2f ms", seconds * 1000);
        return std::string(text);
    };
    const Size& smallest = sizes.front();
    {
        Row row;
        row.measure = "RTF to PostScript (getps), Latin and Chinese with notes, " + smallest.label;
        // The office is captured by reference because it can't be copied, so it must outlive the
        // rows. The rest is copied, as `sizes` ends with this function. The input is written
        // first, and the office is started only if that worked.
        row.prepare = [=, &office]
        {
            std::string failure = prepare(smallest)();
            return failure.empty() ? office.Ensure() : failure;
        };
        row.ours = side(smallest);
        const fs::path psDir = paths.work / "ps" / smallest.name;
        const fs::path pdfOut = psDir / "pdf";
        // Convert only puts a command together, so neither the document nor the office has to
        // exist until the row's prepare has run.
        row.peer = {"LibreOffice to PDF (running)",
                    office.Convert((psDir / "html_doc.rtf").string(), (pdfOut / "html_doc.pdf").string(),
                                   "writer_pdf_Export"),
                    [=]
                    {
                        std::error_code ec;
                        fs::remove_all(pdfOut, ec);
                    },
                    {}, Measure::ReportedWall};
        row.goalText = "<= 0.05x, < 150 MB";
        // Both sides print the same document, so whole runs can be compared: if LibreOffice takes
        // 10 s, getps may take 0.5 s. The time per page goes into the note and decides nothing
        // here.
        row.goal = [=](RowResult& r)
        {
            r.note += (r.note.empty() ? "" : "; ") + std::to_string((*pages)[smallest.name]) +
                      " pages, " + msText(perPage(r.oursMedian, smallest.name)) + " a page";
            return r.ratioMedian <= 0.05 && r.oursPeakKb < 150 * 1024;
        };
        rows.push_back(row);
    }
    for (size_t i = 1; i < sizes.size(); ++i)
    {
        const Size size = sizes[i];
        Row row;
        row.measure = "RTF to PostScript (getps), Latin and Chinese with notes, " + size.label +
                      ", a page against one of " + smallest.label;
        // Both documents are prepared because the row runs both. Both sides are getps, so the
        // running office isn't asked for.
        row.prepare = [=]
        {
            std::string failure = prepare(smallest)();
            return failure.empty() ? prepare(size)() : failure;
        };
        row.ours = side(size);
        row.peer = side(smallest);
        row.goalText = "a page <= 1.3x, < 150 MB";
        row.goal = [=](RowResult& r)
        {
            // The documents differ in length, so r.ratioMedian would mislead. For example, 500
            // pages in 1.2 s are 2.40 ms a page and 50 pages in 0.1 s are 2.00 ms: the ratio is
            // 1.20 and passes, though the whole run took 12 times as long.
            const double ours = perPage(r.oursMedian, size.name);
            const double floor = perPage(r.peerMedian, smallest.name);
            const double ratio = floor > 0 ? ours / floor : 0;
            char text[64];
            std::snprintf(text, sizeof text, " (%.2fx)", ratio);
            r.note += (r.note.empty() ? "" : "; ") + std::to_string((*pages)[size.name]) +
                      " pages, " + msText(ours) + " a page against " + msText(floor) + text;
            // A ratio of 0 stands for a side without pages or time. It would slip under the limit,
            // so it is refused first.
            return ratio > 0 && ratio <= 1.3 && r.oursPeakKb < 150 * 1024;
        };
        rows.push_back(row);
    }
}

} // namespace

// Only describes the rows: no program runs until a row's callbacks and commands are used. By then
// this function has returned, so the callbacks hold copies of what they need, all but the office,
// which is held by reference and must still be alive.
void AddRtfmillRows(const BenchPaths& paths, RunningOffice& office, std::vector<Row>& rows)
{
    const fs::path jpegDir = paths.work / "jpeg";
    auto prepareJpeg = [=]
    {
        return PrepareOnce(jpegDir / "made",
                           Driver(paths, "bmjpeg_driver", {"prepare", jpegDir.string()}));
    };
    const std::string j = jpegDir.string() + "/";
    {
        // One Row serves for decoding and encoding. The second push_back keeps the prepare,
        // goalText and ratioLimit set for the first, so a change to these above reaches both rows.
        Row row;
        row.measure = "JPEG decode, 4 MP, whole process";
        row.prepare = prepareJpeg;
        row.ours = {"Rtfmill bitmap", Driver(paths, "bmjpeg_driver", {"decode", j + "photo.jpg", j + "ours.ppm"}), {}, {}};
        row.peer = {"djpeg", Program(paths, {"djpeg", "-outfile", j + "peer.ppm", j + "photo.jpg"}), {}, {}};
        row.goalText = "<= 1.2x";
        row.ratioLimit = 1.2;
        rows.push_back(row);
        row.measure = "JPEG encode, 4 MP, whole process";
        // Both encoders read the same photo.ppm and write to files of their own, as both decoders
        // do with photo.jpg.
        row.ours = {"Rtfmill bitmap", Driver(paths, "bmjpeg_driver", {"encode", j + "photo.ppm", j + "ours.jpg"}), {}, {}};
        row.peer = {"cjpeg", Program(paths, {"cjpeg", "-outfile", j + "peer.jpg", j + "photo.ppm"}), {}, {}};
        rows.push_back(row);
    }

    // The names become files and folders under work/rtf, so they must differ from one another. The
    // functions run during preparation, which lets "pictures" read small.jpg from a folder that is
    // still empty when the list is made.
    const std::vector<RtfInput> inputs = {
        {"long", "long text", [](const BenchPaths&) { return LongTextDocument(400000); }},
        {"tables", "tables", [](const BenchPaths&) { return TablesDocument(150, 8); }},
        {"pictures", "pictures",
         [jpegDir](const BenchPaths&) { return PicturesDocument(ReadAll(jpegDir / "small.jpg"), 30); }},
        {"paste", "26 KB paste", [](const BenchPaths&) { return LongTextDocument(2000); }},
        {"paste2k", "2 KB paste", {}},
    };
    const std::string rtfmill = (paths.install / "Rtfmill").string();
    // The input's RTF in its own folder as html_doc.rtf, where Rtfmill looks.
    auto prepareInput = [=](const RtfInput& input)
    {
        return [=]
        {
            const fs::path dir = paths.work / "rtf" / input.name;
            // Goes first because the "pictures" document reads small.jpg from the JPEG folder. The
            // other inputs pass through it as well, and a failure here stops them too.
            std::string failure = prepareJpeg();
            if (failure.empty())
                failure = input.document
                              ? LibreOfficeWritten(paths, paths.work / "rtf", input.name, "rtf",
                                                   [&] { return input.document(paths); })
                              : PasteWritten(paths.work / "rtf", input.name, 2048);
            std::error_code ec;
            fs::create_directories(dir, ec);
            if (failure.empty())
                fs::copy_file(paths.work / "rtf" / (input.name + ".rtf"), dir / "html_doc.rtf",
                              fs::copy_options::overwrite_existing, ec);
            return failure;
        };
    };
    for (const RtfInput& input : inputs)
    {
        const fs::path dir = paths.work / "rtf" / input.name;
        // Shared by the four rows of this input, each of which calls it after its own check for
        // the peer's program.
        const std::function<std::string()> prepare = prepareInput(input);
        // Asked for when an output is checked, not now: the input it belongs to may not have been
        // written yet.
        auto expected = [=] { return ExpectedChinese(paths.work / "rtf", input.name); };
        // The same side is copied into each of the input's rows. The HTML is taken from the
        // program's standard output, as for unrtf and pandoc, while LibreOffice's is read from a
        // file.
        Side ours{"Rtfmill", Program(paths, {rtfmill}, dir), {},
                  [=](const Sample& s) { return ChineseCheck(expected(), s.output); }, {}};

        struct Peer
        {
            std::string name;
            std::string program; // what must be installed
            Side side;
        };
        // Both LibreOffice peers write html_doc.html here. It is removed between them, or one
        // could pass the check with the file the other left.
        const fs::path loOut = dir / "lo";
        auto removeLoOut = [=]
        {
            std::error_code ec;
            fs::remove_all(loOut, ec);
        };
        auto checkLoOut = [=](const Sample&)
        { return ChineseCheck(expected(), ReadAll(loOut / "html_doc.html")); };
        // The running office does its work outside the driver's process, so that peer alone sets a
        // Measure, ReportedWall. A new process is given up after 900 seconds by `timeout`, so that
        // a hanging conversion can't hold up the bench.
        const std::vector<Peer> peers = {
            {"LibreOffice (new process)", "soffice",
             {"LibreOffice (new process)",
              Program(paths, {"timeout", "900", LibreOfficeProgram(), BenchProfileArgument(paths),
                              "--headless", "--convert-to", "html", "--outdir", loOut.string(),
                              "html_doc.rtf"},
                      dir),
              removeLoOut, checkLoOut, {}}},
            {"LibreOffice (running)", "soffice",
             {"LibreOffice (running)",
              office.Convert((dir / "html_doc.rtf").string(), (loOut / "html_doc.html").string(),
                             "HTML (StarWriter)"),
              removeLoOut, checkLoOut, Measure::ReportedWall}},
            {"unrtf", "unrtf",
             {"unrtf", Program(paths, {"unrtf", "--html", "html_doc.rtf"}, dir), {},
              [=](const Sample& s) { return ChineseCheck(expected(), s.output); }, {}}},
            {"pandoc", "pandoc",
             {"pandoc", Program(paths, {"pandoc", "-f", "rtf", "-t", "html", "html_doc.rtf"}, dir), {},
              [=](const Sample& s) { return ChineseCheck(expected(), s.output); }, {}}},
        };
        for (const Peer& peer : peers)
        {
            Row row;
            row.measure = "RTF to HTML, " + input.label;
            // Only the peer on the running office has a value in `by`, so this tells it from the
            // new process, though both name "soffice" as their program.
            const bool running = peer.side.by.has_value();
            const std::string program = peer.program;
            row.prepare = [=, &office]
            {
                // Tested before the input is made, so a missing peer is reported without the cost
                // of writing a document.
                if (!HaveProgram(program))
                    return program + " is not installed (apt-get install " +
                           (program == "soffice" ? std::string("libreoffice-writer") : program) + ")";
                // The peer is made ready last: the running office is started, a new process gets
                // its profile warmed, and unrtf and pandoc need nothing.
                std::string failure = prepare();
                if (failure.empty())
                    failure = running ? office.Ensure()
                                      : program == "soffice" ? WarmProfile(paths) : "";
                return failure;
            };
            row.ours = ours;
            row.peer = peer.side;
            row.goalText = "faster (< 1x)";
            // Strictly below 1: equal times miss the goal.
            row.goal = [](RowResult& r) { return r.ratioMedian < 1.0; };
            rows.push_back(row);
        }
    }

    // Printing: documents of a user's size as PostScript, against the office
    // suite's own PDF of each, the office already running (and, for the long
    // one, started for the one conversion as well).
    struct PrintInput
    {
        std::string name;
        std::string label;
        std::function<GeneratedDocument()> document;
        // Adds a second row that starts LibreOffice for the one conversion.
        bool newProcessToo;
    };
    const std::vector<PrintInput> printed = {
        {"long", "Chinese, ~300 pages", [] { return LongTextDocument(400000); }, true},
        {"chinese50", "Chinese, ~50 pages", [] { return LongTextDocument(45000); }, false},
        {"latin50", "Latin, ~50 pages", [] { return LatinTextDocument(25000); }, false},
    };
    for (const PrintInput& input : printed)
    {
        // The folders lie beside those of AddGetpsBySizeRows under work/ps, so a new name here
        // must not be one of its "mixed" names.
        const fs::path psDir = paths.work / "ps" / input.name;
        const fs::path pdfOut = psDir / "pdf";
        auto prepare = [=]
        {
            if (!HaveProgram("soffice"))
                return std::string("soffice is not installed (apt-get install libreoffice-writer)");
            std::string failure =
                LibreOfficeWritten(paths, paths.work / "ps", input.name, "rtf", input.document);
            std::error_code ec;
            fs::create_directories(psDir, ec);
            if (failure.empty())
                fs::copy_file(paths.work / "ps" / (input.name + ".rtf"), psDir / "html_doc.rtf",
                              fs::copy_options::overwrite_existing, ec);
            return failure;
        };
        const Side ours = GetpsSide(paths, "Rtfmill getps", psDir);
        auto removePdf = [=]
        {
            std::error_code ec;
            fs::remove_all(pdfOut, ec);
        };
        Row row;
        row.measure = "RTF to PostScript (getps), " + input.label;
        row.ours = ours;
        row.prepare = [=, &office]
        {
            std::string failure = prepare();
            return failure.empty() ? office.Ensure() : failure;
        };
        row.peer = {"LibreOffice to PDF (running)",
                    office.Convert((psDir / "html_doc.rtf").string(), (pdfOut / "html_doc.pdf").string(),
                                   "writer_pdf_Export"),
                    removePdf, {}, Measure::ReportedWall};
        row.goalText = "<= 0.05x, < 150 MB";
        row.goal = [](RowResult& r) { return r.ratioMedian <= 0.05 && r.oursPeakKb < 150 * 1024; };
        rows.push_back(row);
        // The row is already stored as a copy, so what follows changes only the second one, which
        // keeps the measure and our side.
        if (!input.newProcessToo)
            continue;
        // The plain prepare replaces the one that calls Ensure, as this peer doesn't use the
        // shared office. One still running from an earlier row is left alone.
        row.prepare = prepare;
        row.peer = {"LibreOffice to PDF (new process)",
                    Program(paths,
                            {"timeout", "900", LibreOfficeProgram(), BenchProfileArgument(paths),
                             "--headless", "--convert-to", "pdf", "--outdir", pdfOut.string(),
                             "html_doc.rtf"},
                            psDir),
                    removePdf, {}, {}};
        row.goalText = "<= 0.1x, < 150 MB";
        // Twice the share allowed against the running office, because the peer's time now includes
        // its start: 10 s for LibreOffice allow getps 1 s.
        row.goal = [](RowResult& r) { return r.ratioMedian <= 0.1 && r.oursPeakKb < 150 * 1024; };
        rows.push_back(row);
    }
    AddGetpsBySizeRows(paths, office, rows);
}

} // namespace bench
