// Chinese text through the whole PostScript command: a document LibreOffice
// wrote prints its Chinese through a CID font, and its rendered page read
// back by Tesseract gives the source's characters, as LibreOffice's own PDF
// of the document does.
#include "docPsTestUtil.h"

#include "docLayout/docLayoutMeasure.h"

#include <gtest/gtest.h>

#include <set>

using namespace pstest;

namespace
{
std::set<unsigned> chineseCharacters(const std::string& text)
{
    std::set<unsigned> out;
    int pos = 0;
    while (pos < static_cast<int>(text.size()))
    {
        unsigned c = docUtf8Next(text.data(), static_cast<int>(text.size()), &pos);
        if (c >= 0x4E00 && c <= 0x9FFF)
            out.insert(c);
    }
    return out;
}

// The share of the characters that OCR finds on the first page of a PDF or
// PostScript file.
double readBackShare(const std::filesystem::path& file, const std::set<unsigned>& want)
{
    std::filesystem::path folder = file.parent_path();
    std::string page = file.stem().string() + ".png";
    ShellRun gs = shell("gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pnggray -r150 -dFirstPage=1 "
                        "-dLastPage=1 -sOutputFile=" + page + " '" + file.string() + "'",
                        folder);
    EXPECT_EQ(gs.status, 0) << gs.out;
    ShellRun ocr = shell("OMP_THREAD_LIMIT=2 tesseract " + page + " - -l chi_sim --psm 6 2>/dev/null",
                         folder);
    EXPECT_EQ(ocr.status, 0);
    std::set<unsigned> got = chineseCharacters(ocr.out);
    size_t found = 0;
    for (unsigned c : want)
        found += got.count(c);
    return want.empty() ? 0 : static_cast<double>(found) / want.size();
}
} // namespace

TEST(DocPsChinese, PrintsThroughTheCidFontAndReadsBack)
{
    ASSERT_NE(docLayoutCjkFontFile(), nullptr) << "a Chinese TrueType font is installed";
    std::set<unsigned> want =
        chineseCharacters(layouttest::readFile(layouttest::testData("chineseLibreOffice.txt")));
    ASSERT_GT(want.size(), 100u);

    std::filesystem::path folder = testfolder::FreshTestDir("chinese");
    std::filesystem::copy_file(layouttest::testData("chineseLibreOffice.rtf"),
                               folder / "html_doc.rtf");
    AppDescriptor ad = printDescriptor();
    testing::internal::CaptureStderr();
    int res = appConvertToPostScript(&ad, (folder / "html_doc.rtf").c_str(),
                                     (folder / "ps.ps").c_str(), nullptr);
    std::string log = testing::internal::GetCapturedStderr();
    ASSERT_EQ(res, 0) << log;
    // Nothing is left out, and the font is embedded as a CIDFontType 2 subset.
    EXPECT_EQ(log.find("dppDroppedCharacters"), std::string::npos) << log;
    std::string ps = layouttest::readFile(folder / "ps.ps");
    EXPECT_NE(ps.find("/CIDFontType 2 def"), std::string::npos);

    double ours = readBackShare(folder / "ps.ps", want);
    EXPECT_GE(ours, 0.9);

    // The reference: LibreOffice's own PDF of the same document.
    std::filesystem::copy_file(folder / "html_doc.rtf", folder / "reference.rtf");
    ShellRun lo = shell("soffice -env:UserInstallation=file://" + (folder / "profile").string() +
                            " --headless --convert-to pdf reference.rtf",
                        folder);
    ASSERT_EQ(lo.status, 0) << lo.out;
    double reference = readBackShare(folder / "reference.pdf", want);
    RecordProperty("ours", std::to_string(ours));
    RecordProperty("libreoffice", std::to_string(reference));
    EXPECT_GE(ours + 0.05, reference) << "ours " << ours << ", LibreOffice " << reference;
    std::filesystem::remove_all(folder);
}
