// Objects of paragraphs: numbering, the walk that closes them, bitmaps made
// from their data, and picture files read into them.
#include "Scrivel/appDocument.h"
#include "Scrivel/docObject.h"
#include "appFrame/appWinMeta.h"
#include "bitmap/bmbmp.h"
#include "bitmap/bmjpeg.h"
#include "scrivelTestUtil.h"

#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <sys/stat.h>

using namespace scriveltest;

namespace
{
// Builds the smallest metafile the tests need: a 22-byte placeable header in front of a metafile
// body. Tests that want a plain metafile cut the header off again with substr(22), so its length
// must stay 22.
std::string placeable(int left, int top, int right, int bottom, int unitsPerInch)
{
    // Bytes without a value here are zero, and put16 fills only offsets 6 to 15. The last six
    // bytes of the header therefore stay zero in every file made here.
    unsigned char h[22] = {0xD7, 0xCD, 0xC6, 0x9A};
    // Writes the low byte first: 1440 is 0x05A0 and is stored as A0 05. Only the low 16 bits of a
    // value are kept.
    auto put16 = [&h](int at, int v)
    {
        h[at] = static_cast<unsigned char>(v & 0xFF);
        h[at + 1] = static_cast<unsigned char>((v >> 8) & 0xFF);
    };
    put16(6, left);
    put16(8, top);
    put16(10, right);
    put16(12, bottom);
    put16(14, unitsPerInch);
    // A metafile header and its end record.
    const unsigned char body[] = {1, 0, 9, 0, 0, 3, 12, 0, 0, 0, 0, 0,
                                  3, 0, 0, 0, 0, 0, 3,  0, 0, 0, 0, 0};
    // Both lengths are given outright because the bytes hold zeros, at which a string built from a
    // bare pointer would end.
    return std::string(reinterpret_cast<char*>(h), 22) +
           std::string(reinterpret_cast<const char*>(body), sizeof body);
}

// Inserts two objects in front of the text of one paragraph, fills and names the second, and then
// cleans it through its particule.
TEST(Objects, InsertedObjectsAreNumberedInTheirParagraph)
{
    DocBuffer* bd = readRtf("{\\rtf1 ab\\par}");
    ASSERT_TRUE(bd);
    DocumentPosition first;
    ASSERT_EQ(docItemStartPosition(&first, &bd->bdItem), 0);
    DocTreeItem* para = first.dpBi;
    TextAttribute ta;
    textAttributeInit(&ta);
    InsertedObject* io = nullptr;
    // The loop counter is the position as well as the expected number: the first object gets 0,
    // the second 1.
    for (int n = 0; n < 2; n++)
    {
        ParaParticule* tp = docInsertObject(bd, para, &io, n, n, &ta);
        ASSERT_TRUE(tp);
        EXPECT_EQ(tp->tpKind, DOCkindOBJECT);
        EXPECT_EQ(tp->tpObjectNumber, n);
        // The pointer handed back is the element inside the paragraph's own list, not a copy, so
        // what is set through io below is later seen in biParaObjects[1].
        EXPECT_EQ(io, &para->biParaObjects[n]);
    }
    // After the loop io still points at the second object, number 1, the one that is cleaned
    // further down.
    ASSERT_EQ(docObjectSetData(io, reinterpret_cast<const unsigned char*>("xyz"), 3), 0);
    EXPECT_EQ(docObjectSetClass(io, "Equation", 8), 0);
    // A name of 257 characters is refused with -1 rather than cut, and the class that was set
    // before it remains.
    EXPECT_EQ(docObjectSetName(io, std::string(257, 'n').c_str(), 257), -1);
    EXPECT_EQ(io->ioObjectClass, "Equation");
    // An embedded object keeps its own data apart from its result picture.
    InsertedObject ole;
    docObjectInit(&ole);
    ole.ioKind = DOCokOLE;
    // For an OLE object the two setters must not overwrite each other: this one fills
    // ioObjectData, while the result setter fills ioData.
    ASSERT_EQ(docObjectSetData(&ole, reinterpret_cast<const unsigned char*>("own"), 3), 0);
    ASSERT_EQ(docObjectSetResultData(&ole, reinterpret_cast<const unsigned char*>("pic"), 3), 0);
    EXPECT_EQ(std::string(ole.ioObjectData.begin(), ole.ioObjectData.end()), "own");
    EXPECT_EQ(std::string(ole.ioData.begin(), ole.ioData.end()), "pic");
    docObjectClean(&ole);
    // Cleaning empties the object's contents but leaves its record in the list, so index 1 can
    // still be read and the number of the other object stays valid.
    docCleanParticuleObject(bd, para, &para->biParaParticules[1]);
    EXPECT_TRUE(para->biParaObjects[1].ioData.empty());
    EXPECT_TRUE(para->biParaObjects[1].ioObjectClass.empty());
    docDocumentFree(bd);
}

// A callback for the object walk. The walk hands `through` on untouched, so the caller has to pass
// a std::vector<int>*; anything else would be cast wrongly without a warning.
void countObject(DocBuffer*, DocTreeItem*, ParaParticule* tp, void* through)
{
    static_cast<std::vector<int>*>(through)->push_back(tp->tpObjectNumber);
}

// Closes the body alone with docCloseItemObjects and checks three results: the objects visited and
// their order, the paragraphs and list paragraphs counted, and the list number tree left empty.
TEST(Objects, ClosingTheBodyVisitsObjectsAndEmptiesTheListTrees)
{
    std::string jpg = readFile(testData("golden/pic.jpg"));
    std::string hex;
    // The first 64 bytes of the picture are enough, because this test visits the objects without
    // decoding them.
    for (unsigned char c : jpg.substr(0, 64))
    {
        // Two hexadecimal digits and the closing NUL that snprintf writes.
        char b[3];
        snprintf(b, sizeof b, "%02x", c);
        hex += b;
    }
    DocBuffer* bd = readRtf(
        "{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}"
        "{\\levelnumbers\\'01;}}\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}"
        "{\\pict\\jpegblip " +
        hex + "}x{\\pict\\jpegblip " + hex +
        "}\\par"
        "\\pard\\ls1 a\\par\\pard\\ls1 b\\par\\pard c{\\footnote n\\par}\\par}");
    ASSERT_TRUE(bd);
    ASSERT_GE(bd->bdListNumberTrees.size(), 2u);
    // The tree is found under the number that \ls gives, here 1, and has one leaf for each of the
    // paragraphs a and b.
    EXPECT_EQ(bd->bdListNumberTrees[1].lntnLeafCount, 2);
    std::vector<int> seen;
    int paras = 0, lists = 0, notes = 0;
    ASSERT_EQ(docCloseItemObjects(&paras, &lists, &notes, bd, &bd->bdItem, &seen, countObject), 0);
    EXPECT_EQ(seen, (std::vector<int>{0, 1}));
    // The four are the paragraph with the pictures, a, b, and c. The paragraph inside the footnote
    // is not counted, as the walk starts at the body item.
    EXPECT_EQ(paras, 4);
    EXPECT_EQ(lists, 2);
    // Closing takes the list paragraphs out of their tree again, so the count goes from 2 back to
    // 0 and no child nodes remain.
    EXPECT_EQ(bd->bdListNumberTrees[1].lntnLeafCount, 0);
    EXPECT_TRUE(bd->bdListNumberTrees[1].lntnChildren.empty());
    docDocumentFree(bd);
}

// Reads metafiles with and without a placeable header and checks the size in twips, then tries
// paths that are not regular files.
TEST(Objects, MetafileFilesGiveTheirSize)
{
    std::filesystem::path dir = testfolder::FreshTestDir("wmfFiles");
    const struct
    {
        const char* name;
        std::string bytes;
        // With a placeable header the size is extent * 1440 / units per inch: 500 units at 1000
        // per inch give 720 twips, and 250 give 360. Without that header the size is 5760 by 5760.
        // Zero units per inch leave nothing to divide by, so that file is refused.
        int result, wide, high;
    } cases[] = {
        {"placeable.wmf", placeable(0, 0, 2880, 1440, 1440), 0, 2880, 1440},
        {"halfInch.wmf", placeable(0, 0, 500, 250, 1000), 0, 720, 360},
        {"plain.wmf", placeable(0, 0, 1, 1, 1).substr(22), 0, 5760, 5760},
        {"noUnits.wmf", placeable(0, 0, 2880, 1440, 0), -1, 0, 0},
        {"other.wmf", "GIF89a......", -1, 0, 0},
        {"empty.wmf", "", -1, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        writeFile(dir / c.name, c.bytes);
        InsertedObject io;
        docObjectInit(&io);
        ASSERT_EQ(docReadWmfFile(&io, (dir / c.name).c_str()), c.result);
        if (c.result == 0)
        {
            EXPECT_EQ(io.ioKind, DOCokWMF);
            EXPECT_EQ(io.ioTwipsWide, c.wide);
            EXPECT_EQ(io.ioTwipsHigh, c.high);
            // The data is the whole file, including the placeable header where there is one.
            EXPECT_EQ(std::string(io.ioData.begin(), io.ioData.end()), c.bytes);
        }
        docObjectClean(&io);
    }
    // Only regular files are read.
    std::filesystem::create_directories(dir / "folder.wmf");
    // Opening a FIFO for reading normally waits for a writer. None comes here, so a reader that
    // did not check the kind of file first would hang the test instead of failing it.
    ASSERT_EQ(mkfifo((dir / "fifo.wmf").c_str(), 0600), 0);
    for (const char* name : {"folder.wmf", "fifo.wmf", "missing.wmf"})
    {
        InsertedObject io;
        docObjectInit(&io);
        EXPECT_EQ(docReadWmfFile(&io, (dir / name).c_str()), -1) << name;
        EXPECT_EQ(docReadBitmapFile(&io, (dir / name).c_str()), -1) << name;
        docObjectClean(&io);
    }
}

// The header of a PNG picture: the signature, IHDR and, with a resolution,
// pHYs in pixels per metre.
std::string pngHeader(unsigned wide, unsigned high, unsigned perMetre)
{
    // PNG stores its numbers with the high byte first, the reverse of the metafile helper above.
    auto be32 = [](unsigned v)
    {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 8), static_cast<char>(v)};
    };
    std::string s("\x89PNG\r\n\x1a\n", 8);
    // The chunk length 13 covers width, height and the five bytes after them. The closing be32(0)
    // takes the place of the checksum, so these headers suit only code that does not verify it.
    s += be32(13) + "IHDR" + be32(wide) + be32(high) + std::string("\x08\x02\0\0\0", 5) + be32(0);
    // Nine data bytes: two resolutions of four bytes and the unit, where 1 means the metre. With
    // perMetre 0 the chunk is left out altogether.
    if (perMetre)
        s += be32(9) + "pHYs" + be32(perMetre) + be32(perMetre) + "\x01" + be32(0);
    // An empty IDAT chunk ends the header part. There are no pixels, so the result can be measured
    // but not decoded.
    return s + be32(0) + "IDAT" + be32(0);
}

// The header of a JPEG picture: JFIF with its density and unit, an EXIF
// segment, then the frame header.
std::string jpegHeader(int wide, int high, int density, int unit)
{
    // JPEG segments also store the high byte first.
    auto be16 = [](int v) { return std::string{static_cast<char>(v >> 8), static_cast<char>(v)}; };
    // A segment length counts its own two bytes: 2 + 7 for the name and version + 1 for the unit +
    // 4 for the densities + 2 for the thumbnail size make 16.
    std::string s = "\xFF\xD8\xFF\xE0" + be16(16) + std::string("JFIF\0\x01\x02", 7) +
                    static_cast<char>(unit) + be16(density) + be16(density) + std::string(2, '\0');
    // This segment stands between the density and the frame header, so a reader must step over it
    // by its length, 2 + 6, to find the pixel size.
    s += "\xFF\xE1" + be16(8) + std::string("Exif\0\0", 6);
    // The frame header gives the height before the width. Its length 11 is 2 + 1 + 2 + 2 + 4.
    return s + "\xFF\xC0" + be16(11) + "\x08" + be16(high) + be16(wide) + std::string("\x01\x01\x11\x00", 4);
}

// Checks docObjectOwnTwips, which takes each direction from the wanted size if there is one, else
// from pixels and resolution, else from picw and pich.
TEST(Objects, PngAndJpegWithoutAWantedSizeShowTheirPixelsAtTheirResolution)
{
    // Each picture says picw 1000 and pich 500 (10 by 5 mm); without a wanted
    // size that is not what counts.
    const struct
    {
        const char* name;
        int kind;
        std::string bytes;
        // Pixels become twips by 1440 / resolution: 200 pixels at 96 per inch give 3000, and at
        // 11811 per metre, about 300 per inch, 960. Forty per centimetre is 101.6 per inch, so 40
        // pixels give 566.9, rounded to 567. The fallback cuts off instead: 1000 hundredths of a
        // millimetre are also 566.9 twips but give 566.
        int goalWide, goalHigh, wide, high;
    } cases[] = {
        {"PNG without a resolution: 96 per inch", DOCokPNG, pngHeader(200, 100, 0), 0, 0, 3000, 1500},
        {"PNG at 300 per inch", DOCokPNG, pngHeader(200, 100, 11811), 0, 0, 960, 480},
        {"JPEG at 72 per inch", DOCokJPEG, jpegHeader(40, 20, 72, 1), 0, 0, 800, 400},
        {"JPEG per centimetre", DOCokJPEG, jpegHeader(40, 20, 40, 2), 0, 0, 567, 283},
        {"JPEG with only an aspect ratio", DOCokJPEG, jpegHeader(40, 20, 1, 0), 0, 0, 600, 300},
        {"a wanted width", DOCokPNG, pngHeader(200, 100, 0), 2000, 0, 2000, 1500},
        {"wanted sizes", DOCokJPEG, jpegHeader(40, 20, 72, 1), 2000, 700, 2000, 700},
        // A header cut short: picw and pich in hundredths of millimetres.
        {"cut short", DOCokPNG, pngHeader(200, 100, 0).substr(0, 20), 0, 0, 566, 283},
        {"not a JPEG", DOCokJPEG, "\xFF\xD8\xFF\xDA", 0, 0, 566, 283},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        InsertedObject io;
        docObjectInit(&io);
        io.ioKind = c.kind;
        io.ioPicWide = 1000;
        io.ioPicHigh = 500;
        // Here the twips are input, the wanted size, with 0 for none. Each direction stands alone:
        // a wanted width of 2000 leaves the height at its own 1500 instead of scaling it along.
        io.ioTwipsWide = c.goalWide;
        io.ioTwipsHigh = c.goalHigh;
        io.ioData.assign(c.bytes.begin(), c.bytes.end());
        int wide = 0, high = 0;
        docObjectOwnTwips(&wide, &high, &io);
        EXPECT_EQ(wide, c.wide);
        EXPECT_EQ(high, c.high);
        docObjectClean(&io);
    }
}

// Follows picture files into objects and on to bitmaps: a JPEG keeps its format, a BMP is wrapped
// in a metafile, a PNG gets no bitmap, and metafiles are either unpacked or drawn.
TEST(Objects, PictureFilesBecomeJpegOrBitmapMetafileObjects)
{
    std::filesystem::path dir = testfolder::FreshTestDir("pictureFiles");
    std::string jpgName = (dir / "pic.jpg").string();
    std::string jpg = readFile(testData("golden/pic.jpg"));
    writeFile(jpgName, jpg);
    BitmapLayout bd;
    bmLayoutInit(&bd);
    unsigned char* buffer = nullptr;
    int type = 0;
    // The BMP file is made from the decoded JPEG. The reader allocates the pixel buffer and the
    // test has to release it with free.
    ASSERT_EQ(bmJpegReadFile(jpgName.c_str(), &buffer, &bd, &type), 0);
    std::string bmpName = (dir / "pic.bmp").string();
    ASSERT_EQ(bmWriteBmpFile(bmpName.c_str(), buffer, &bd, 40), 0);
    free(buffer);
    bmLayoutClean(&bd);

    InsertedObject io;
    docObjectInit(&io);
    ASSERT_EQ(docReadBitmapFile(&io, jpgName.c_str()), 0);
    EXPECT_EQ(io.ioKind, DOCokJPEG);
    EXPECT_EQ(std::string(io.ioData.begin(), io.ioData.end()), jpg);
    EXPECT_GT(io.ioTwipsWide, 0);
    // The flag does not mean that the picture is made of pixels; it is set for the metafile that
    // wraps a bitmap, as in the BMP case below.
    EXPECT_EQ(io.ioIsBitmap, 0);
    // The JPEG decodes to a bitmap; a PNG gets none.
    ASSERT_EQ(docObjectMakeBitmap(&io), 0);
    EXPECT_TRUE(io.ioBitmapBuffer);
    EXPECT_GT(io.ioBitmap.bdPixelsWide, 0u);
    docObjectClean(&io);

    docObjectInit(&io);
    ASSERT_EQ(docReadBitmapFile(&io, bmpName.c_str()), 0);
    // A BMP file does not stay one: the object becomes a metafile, and ioIsBitmap records that a
    // bitmap is inside.
    EXPECT_EQ(io.ioKind, DOCokWMF);
    EXPECT_EQ(io.ioIsBitmap, 1);
    EXPECT_EQ(io.ioBitsPerPixel, 24);
    EXPECT_GT(io.ioTwipsWide, 0);
    // The metafile holds the one bitmap, which comes back out of it.
    ASSERT_EQ(docObjectMakeBitmap(&io), 0);
    ASSERT_TRUE(io.ioBitmapBuffer);
    EXPECT_EQ(io.ioBitmapSource, 0);
    // For such an object ioPicWide holds the width in pixels, so it must equal the width of the
    // bitmap taken out again.
    EXPECT_EQ(io.ioBitmap.bdPixelsWide, static_cast<uint32_t>(io.ioPicWide));
    docObjectClean(&io);

    docObjectInit(&io);
    std::string png = readFile(testData("golden/pic.png"));
    io.ioKind = DOCokPNG;
    io.ioData.assign(png.begin(), png.end());
    // Having no bitmap for a PNG counts as success, so callers must look at ioBitmapBuffer and not
    // only at the result.
    ASSERT_EQ(docObjectMakeBitmap(&io), 0);
    EXPECT_FALSE(io.ioBitmapBuffer);
    docObjectClean(&io);

    // A metafile that holds one bitmap gives it; one that draws is drawn at
    // its size.
    const struct
    {
        const char* name;
        std::string bytes;
        // The expected ioBitmapSource tells the two ways apart: 0 when the bitmap was taken out of
        // the metafile, 100 when the metafile was drawn.
        int source;
        // The drawn file is 2880 twips or two inches wide, which at 96 pixels per inch gives 192.
        // A zero means that the width is not checked.
        uint32_t wide;
    } metafiles[] = {{"pic.wmf", readFile(testData("golden/pic.wmf")), 0, 0},
                     {"drawn.wmf", placeable(0, 0, 2880, 1440, 1440), 100, 192}};
    for (const auto& m : metafiles)
    {
        SCOPED_TRACE(m.name);
        // One object serves all the cases, so it is set up afresh after each clean.
        docObjectInit(&io);
        writeFile(dir / m.name, m.bytes);
        ASSERT_EQ(docReadWmfFile(&io, (dir / m.name).c_str()), 0);
        ASSERT_EQ(docObjectMakeBitmap(&io), 0);
        ASSERT_TRUE(io.ioBitmapBuffer);
        EXPECT_EQ(io.ioBitmapSource, m.source);
        if (m.wide)
        {
            EXPECT_EQ(io.ioBitmap.bdPixelsWide, m.wide);
        }
        docObjectClean(&io);
    }
}

// An EPS file with a binary preview header: the program at `offset`, then
// `after` bytes of preview; the header claims `longer` bytes more than the
// program has. Bytes before the program past the header stand for a preview.
std::string Previewed(const std::string& program, uint32_t offset, size_t after,
                      uint32_t longer = 0)
{
    std::string b = "\xC5\xD0\xD3\xC6";
    // Appends four bytes, the low byte first.
    auto word = [&](uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b += static_cast<char>(v >> (8 * i) & 0xFF);
    };
    // Six words follow the four-byte mark: start and length of the program, of a metafile preview,
    // which is absent here, and of a TIFF preview. With the two closing bytes the header is 30
    // bytes, so 30 is the first offset clear of it.
    word(offset);
    word(static_cast<uint32_t>(program.size()) + longer);
    word(0);
    word(0);
    word(offset == 30 ? 0 : 30);
    word(offset == 30 ? 0 : offset - 30);
    b += "\xFF\xFF";
    // Fills the gap up to the program with preview bytes: offset 64 leaves 34 of them. The max
    // keeps this step from shortening the header.
    b.resize(std::max<size_t>(b.size(), offset), 'T');
    // Only an offset inside the header, such as 12, gets here. The header is cut so that the
    // program really starts where it says.
    if (b.size() > offset)
        b.resize(offset);
    return b + program + std::string(after, 'T');
}
} // namespace

// Reads EPS files with good and bad boxes, with and without a preview header, and checks both what
// is stored and what a refused file leaves behind.
TEST(Objects, EpsFilesKeepTheirBytesAndTakeTheBoxAsTheirSize)
{
    std::filesystem::path dir = testfolder::FreshTestDir("epsFiles");
    const std::string head = "%!PS-Adobe-3.0 EPSF-3.0\n";
    const struct
    {
        const char* name;
        std::string bytes;
        // The size is the extent of the box times 20, as a point is 20 twips: from 10 to 110 is
        // 100 points or 2000 twips. x0 and y0 keep the lower left corner. A box with no extent or
        // a negative one is refused, and so is 2000000000 points, which times 20 would not fit in
        // 32 bits.
        int result, wide, high, x0, y0;
        std::string program = {}; // what is kept, when not all the bytes
    } cases[] = {
        {"plain.eps", head + "%%BoundingBox: 0 0 100 50\nnewpath\n", 0, 2000, 1000, 0, 0},
        {"offset.eps", head + "%%BoundingBox: 10 20 110 70\n", 0, 2000, 1000, 10, 20},
        {"negative.eps", head + "%%BoundingBox: -50 -25 50 25\n", 0, 2000, 1000, -50, -25},
        {"carriageReturns.eps", "%!PS-Adobe-2.0 EPSF-1.2\r%%BoundingBox: 0 0 10 20\r", 0, 200,
         400, 0, 0},
        {"atEnd.eps", head + "%%BoundingBox: (atend)\n1 2 add\n%%Trailer\n%%BoundingBox: 0 0 30 40\n",
         0, 600, 800, 0, 0},
        {"notEps.eps", "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 10 10\n", -1, 0, 0, 0, 0},
        {"noBox.eps", head + "%%Title: x\n", -1, 0, 0, 0, 0},
        {"emptyBox.eps", head + "%%BoundingBox: 0 0 0 10\n", -1, 0, 0, 0, 0},
        {"invertedBox.eps", head + "%%BoundingBox: 10 10 0 0\n", -1, 0, 0, 0, 0},
        {"hugeBox.eps", head + "%%BoundingBox: 0 0 2000000000 10\n", -1, 0, 0, 0, 0},
        {"empty.eps", "", -1, 0, 0, 0, 0},
        // A binary preview header in front: the program's part is kept.
        {"preview.eps", Previewed(head + "%%BoundingBox: 0 0 100 50\nnewpath\n", 30, 0), 0, 2000,
         1000, 0, 0, head + "%%BoundingBox: 0 0 100 50\nnewpath\n"},
        {"previewAfterTiff.eps", Previewed(head + "%%BoundingBox: 5 5 15 25\n", 64, 16), 0, 200, 400,
         5, 5, head + "%%BoundingBox: 5 5 15 25\n"},
        {"previewPastTheEnd.eps", Previewed(head + "%%BoundingBox: 0 0 10 10\n", 30, 0, 1), -1, 0, 0,
         0, 0},
        {"previewInTheHeader.eps", Previewed(head + "%%BoundingBox: 0 0 10 10\n", 12, 0), -1, 0, 0,
         0, 0},
        {"previewCutShort.eps", std::string("\xC5\xD0\xD3\xC6\x1E\0\0\0", 8), -1, 0, 0, 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        writeFile(dir / c.name, c.bytes);
        InsertedObject io;
        docObjectInit(&io);
        ASSERT_EQ(docIncludeEpsFile(&io, (dir / c.name).c_str()), c.result);
        if (c.result == 0)
        {
            EXPECT_EQ(io.ioKind, DOCokEPS);
            EXPECT_EQ(io.ioTwipsWide, c.wide);
            EXPECT_EQ(io.ioTwipsHigh, c.high);
            EXPECT_EQ(io.ioEpsX0, c.x0);
            EXPECT_EQ(io.ioEpsY0, c.y0);
            // The object is named after the file alone, without its directory.
            EXPECT_EQ(io.ioObjectName, c.name);
            EXPECT_EQ(std::string(io.ioData.begin(), io.ioData.end()),
                      c.program.empty() ? c.bytes : c.program);
        }
        else
        {
            // A refused file leaves the object as docObjectInit made it, even where the first line
            // was a good one.
            EXPECT_EQ(io.ioKind, DOCokUNKNOWN);
            EXPECT_TRUE(io.ioData.empty());
        }
        docObjectClean(&io);
    }
    InsertedObject io;
    docObjectInit(&io);
    EXPECT_EQ(docIncludeEpsFile(&io, (dir / "missing.eps").c_str()), -1);
    docObjectClean(&io);
}

// Tests the conversion from hexadecimal text by itself first, then through docObjectImageFromHex
// with two picture readers.
TEST(Objects, HexadecimalTextGivesBytesOrIsRefused)
{
    const struct
    {
        // A std::string, since one case has a NUL in the middle that must be counted. Its literal
        // is written in two pieces because \042 together would be read as a single octal escape.
        std::string hex;
        int result;
        const char* bytes;
    } cases[] = {
        {"414243", 0, "ABC"},
        {"41 42\r\n4a\t4B", 0, "ABJK"},
        {"", 0, ""},
        {"414", -1, ""},
        {"41g2", -1, ""},
        {std::string("41\0" "42", 5), -1, ""},
        {"41-42", -1, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.hex);
        // The old contents show both rules: success replaces them, even with nothing for empty
        // text, and a refusal leaves them as they were.
        std::vector<unsigned char> bytes{'o', 'l', 'd'};
        ASSERT_EQ(docObjectBytesFromHex(&bytes, c.hex.data(), static_cast<int>(c.hex.size())),
                  c.result);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.result == 0 ? c.bytes : "old");
    }

    // A picture kept as hexadecimal text, read by a picture reader.
    std::string jpg = readFile(testData("golden/pic.jpg"));
    auto hexOf = [](const std::string& bytes)
    {
        std::string hex;
        for (unsigned char ch : bytes)
        {
            char b[3];
            snprintf(b, sizeof b, "%02x", ch);
            hex += b;
            // Breaks the text after every 64 digits. A full line is 65 characters with its
            // newline, so the remainder is 64 exactly when the digits of a line are complete.
            if (hex.size() % 65 == 64)
                hex += '\n';
        }
        return hex;
    };
    // Wraps the text in a memory buffer for one call. The result is kept in a variable so that the
    // buffer can be cleaned before returning.
    auto fromHex = [](DocPictureReader reader, ImageContainer** abi, const std::string& hex)
    {
        MemoryBuffer mb;
        memoryBufferInit(&mb);
        memoryBufferSet(&mb, reinterpret_cast<const unsigned char*>(hex.data()),
                        static_cast<int>(hex.size()));
        int res = docObjectImageFromHex(reader, abi, &mb);
        memoryBufferClean(&mb);
        return res;
    };
    ImageContainer* abi = nullptr;
    ASSERT_EQ(fromHex(bmJpegReadStream, &abi, hexOf(jpg)), 0);
    ASSERT_TRUE(abi);
    EXPECT_TRUE(abi->abiBuffer);
    EXPECT_GT(abi->abiBitmap.bdPixelsWide, 0u);
    // The caller owns the container: the clean releases what it holds, the delete the container
    // itself.
    imageContainerClean(abi);
    delete abi;
    // Bad hexadecimal text is refused, not read as a picture of NUL bytes.
    std::string broken = hexOf(jpg);
    // With a newline at index 64 and the next at 129, index 101 falls on a digit, so it is the bad
    // character that is refused and not a changed line break.
    broken[101] = 'x';
    // A pointer that is not null and is never followed. Only if the call itself clears it on
    // failure can the check below succeed.
    abi = reinterpret_cast<ImageContainer*>(1);
    EXPECT_EQ(fromHex(bmJpegReadStream, &abi, broken), -1);
    EXPECT_FALSE(abi);
    // A metafile that holds no bitmap: no picture, and no failure.
    EXPECT_EQ(fromHex(wmfExtractBitmap, &abi, hexOf(placeable(0, 0, 1, 1, 1).substr(22))), 0);
    EXPECT_FALSE(abi);
}

// Shared by countClosed and the last test, which has to set it to zero before the run it counts.
int closedObjects = 0;
// Counts and then passes the call on, so the decoded pictures are still released while the hook is
// replaced.
void countClosed(DocBuffer* bd, DocTreeItem* paraBi, ParaParticule* tp, void* through)
{
    closedObjects++;
    docFreeObjectImage(bd, paraBi, tp, through);
}

// Keeps the paragraph along with the number, because object numbers start again at 0 in each
// paragraph and do not identify an object alone.
void recordObject(DocBuffer*, DocTreeItem* paraBi, ParaParticule* tp, void* through)
{
    static_cast<std::vector<std::pair<DocTreeItem*, int>>*>(through)->push_back(
        {paraBi, static_cast<int>(tp->tpObjectNumber)});
}

// Checks that closing a whole document reaches headers, footers and notes as well as the body,
// first directly and then through appDocumentFree.
TEST(Objects, EveryObjectOfADocumentIsClosedOnce)
{
    std::string jpg = readFile(testData("golden/pic.jpg"));
    std::string hex;
    // The whole picture this time, as the objects are decoded below.
    for (unsigned char c : jpg)
    {
        char b[3];
        snprintf(b, sizeof b, "%02x", c);
        hex += b;
    }
    const std::string pict = "{\\pict\\jpegblip " + hex + "}";
    const std::string rtf = "{\\rtf1{\\header\\pard h" + pict + "\\par}{\\footer\\pard f" + pict +
                            "\\par}\\pard b" + pict + pict + "{\\chftn{\\footnote\\pard n" + pict +
                            "\\par}}\\par}";
    DocBuffer* bd = readRtf(rtf);
    ASSERT_TRUE(bd);
    std::vector<std::pair<DocTreeItem*, int>> seen;
    ASSERT_EQ(docCloseDocumentObjects(bd, &seen, recordObject), 0);
    // One object in the header, one in the footer, two in the body and one in the footnote.
    ASSERT_EQ(seen.size(), 5u);
    // A set drops repeats, so five here as well means that no object was visited twice.
    std::set<std::pair<DocTreeItem*, int>> distinct(seen.begin(), seen.end());
    EXPECT_EQ(distinct.size(), 5u);
    // The decoded pictures go; the data stays.
    for (const auto& [para, n] : seen)
        ASSERT_EQ(docObjectMakeBitmap(&para->biParaObjects[n]), 0);
    ASSERT_EQ(docCloseDocumentObjects(bd, nullptr, docFreeObjectImage), 0);
    for (const auto& [para, n] : seen)
    {
        EXPECT_FALSE(para->biParaObjects[n].ioBitmapBuffer);
        // Freeing the image takes only the decoded pixels. The picture data keeps its full size,
        // so a bitmap can be made from it again.
        EXPECT_EQ(para->biParaObjects[n].ioData.size(), jpg.size());
    }
    docDocumentFree(bd);

    // Freeing the application's document closes each of its objects once.
    DocCloseObject kept = appDocumentCloseObject;
    appDocumentCloseObject = countClosed;
    closedObjects = 0;
    AppDocument* ad = appDocumentMake();
    ASSERT_TRUE(ad);
    // The document now belongs to ad, and appDocumentFree releases it, so there is no
    // docDocumentFree here.
    ad->adDocument = readRtf(rtf);
    ASSERT_TRUE(ad->adDocument);
    appDocumentFree(ad, nullptr);
    appDocumentCloseObject = kept;
    EXPECT_EQ(closedObjects, 5);
}
