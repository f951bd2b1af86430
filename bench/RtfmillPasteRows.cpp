// Rtfmill's peak memory on a large paste of pictures: a document the office
// suite wrote with a 4-megapixel photo twice, through the HTML road (Folivo's
// paste) and through getps. The office suite writes each photo as its JPEG
// and again as a metafile of the whole bitmap for readers without JPEG: about
// 50 MB of RTF a photo. The peak of each road is held to four times the
// document's size.
#include "bench/DriverReport.h"
#include "bench/OfficeInputs.h"
#include "bench/Rows.h"

#include <cstdio>

namespace fs = std::filesystem;

namespace bench
{

void AddRtfmillPasteRows(const BenchPaths& paths, std::vector<Row>& rows)
{
    const fs::path jpegDir = paths.work / "jpeg";
    const fs::path dir = paths.work / "paste-pictures";
    const fs::path document = dir / "html_doc.rtf";
    // About 100 MB of RTF.
    const int pictures = 2;
    auto prepare = [=]
    {
        std::string failure = PrepareOnce(jpegDir / "made",
                                          Driver(paths, "bmjpeg_driver", {"prepare", jpegDir.string()}));
        if (failure.empty())
            failure = LibreOfficeWritten(paths, paths.work / "rtf", "paste-pictures", "rtf", [=]
                                         { return PicturesDocument(ReadAll(jpegDir / "photo.jpg"), pictures); });
        std::error_code ec;
        fs::create_directories(dir, ec);
        if (failure.empty())
            fs::copy_file(paths.work / "rtf" / "paste-pictures.rtf", document,
                          fs::copy_options::update_existing, ec);
        return failure;
    };
    auto withinFourTimes = [=](RowResult& r, long peakKb)
    {
        std::error_code ec;
        const double documentKb = static_cast<double>(fs::file_size(document, ec)) / 1024.0;
        const double times = documentKb > 0 ? peakKb / documentKb : 0;
        char text[96];
        std::snprintf(text, sizeof text, "document %s, peak %.2fx it", Megabytes(documentKb).c_str(), times);
        r.note += (r.note.empty() ? "" : "; ") + std::string(text);
        return times > 0 && times <= 4;
    };
    const std::string rtfmill = (paths.install / "Rtfmill").string();
    Row row;
    row.measure = "RTF to HTML (Folivo's paste), " + std::to_string(pictures) +
                  " photos from the office suite, peak memory; against getps";
    row.prepare = prepare;
    row.ours = {"Rtfmill", Program(paths, {rtfmill}, dir),
                [=]
                {
                    std::error_code ec;
                    fs::remove_all(dir / "imgs", ec);
                },
                {}, {}};
    row.peer = GetpsSide(paths, "Rtfmill getps", dir);
    row.rounds = 3;
    row.goalText = "both peaks <= 4x the document";
    row.goal = [=](RowResult& r) { return withinFourTimes(r, r.oursPeakKb) && withinFourTimes(r, r.peerPeakKb); };
    rows.push_back(row);
}

} // namespace bench
