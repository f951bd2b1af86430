// Objects of paragraphs: numbering, the walk that closes them, bitmaps made
// from their data, and picture files read into them.
#include "Scrivel/docObject.h"
#include "bitmap/bmbmp.h"
#include "bitmap/bmjpeg.h"
#include "scrivelTestUtil.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace scriveltest;

namespace
{
std::string placeable(int left, int top, int right, int bottom, int unitsPerInch)
{
    unsigned char h[22] = {0xD7, 0xCD, 0xC6, 0x9A};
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
    return std::string(reinterpret_cast<char*>(h), 22) +
           std::string(reinterpret_cast<const char*>(body), sizeof body);
}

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
    for (int n = 0; n < 2; n++)
    {
        ParaParticule* tp = docInsertObject(bd, para, &io, n, n, &ta);
        ASSERT_TRUE(tp);
        EXPECT_EQ(tp->tpKind, DOCkindOBJECT);
        EXPECT_EQ(tp->tpObjectNumber, n);
        EXPECT_EQ(io, &para->biParaObjects[n]);
    }
    ASSERT_EQ(docObjectSetData(io, reinterpret_cast<const unsigned char*>("xyz"), 3), 0);
    EXPECT_EQ(docObjectSetClass(io, "Equation", 8), 0);
    EXPECT_EQ(docObjectSetName(io, std::string(257, 'n').c_str(), 257), -1);
    EXPECT_EQ(io->ioObjectClass, "Equation");
    docCleanParticuleObject(bd, para, &para->biParaParticules[1]);
    EXPECT_TRUE(para->biParaObjects[1].ioData.empty());
    EXPECT_TRUE(para->biParaObjects[1].ioObjectClass.empty());
    docDocumentFree(bd);
}

void countObject(DocBuffer*, DocTreeItem*, ParaParticule* tp, void* through)
{
    static_cast<std::vector<int>*>(through)->push_back(tp->tpObjectNumber);
}

TEST(Objects, ClosingTheBodyVisitsObjectsAndEmptiesTheListTrees)
{
    std::string jpg = readFile(testData("golden/pic.jpg"));
    std::string hex;
    for (unsigned char c : jpg.substr(0, 64))
    {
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
    EXPECT_EQ(bd->bdListNumberTrees[1].lntnLeafCount, 2);
    std::vector<int> seen;
    int paras = 0, lists = 0, notes = 0;
    ASSERT_EQ(docCloseItemObjects(&paras, &lists, &notes, bd, &bd->bdItem, &seen, countObject), 0);
    EXPECT_EQ(seen, (std::vector<int>{0, 1}));
    EXPECT_EQ(paras, 4);
    EXPECT_EQ(lists, 2);
    EXPECT_EQ(bd->bdListNumberTrees[1].lntnLeafCount, 0);
    EXPECT_TRUE(bd->bdListNumberTrees[1].lntnChildren.empty());
    docDocumentFree(bd);
}

TEST(Objects, MetafileFilesGiveTheirSize)
{
    std::filesystem::path dir = freshFolder("wmfFiles");
    const struct
    {
        const char* name;
        std::string bytes;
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
            EXPECT_EQ(std::string(io.ioData.begin(), io.ioData.end()), c.bytes);
        }
        docObjectClean(&io);
    }
    // Only regular files are read.
    std::filesystem::create_directories(dir / "folder.wmf");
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

TEST(Objects, PictureFilesBecomeJpegOrBitmapMetafileObjects)
{
    std::filesystem::path dir = freshFolder("pictureFiles");
    std::string jpgName = (dir / "pic.jpg").string();
    std::string jpg = readFile(testData("golden/pic.jpg"));
    writeFile(jpgName, jpg);
    BitmapLayout bd;
    bmLayoutInit(&bd);
    unsigned char* buffer = nullptr;
    int type = 0;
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
    EXPECT_EQ(io.ioIsBitmap, 0);
    // The JPEG decodes to a bitmap; a PNG gets none.
    ASSERT_EQ(docObjectMakeBitmap(&io), 0);
    EXPECT_TRUE(io.ioBitmapBuffer);
    EXPECT_GT(io.ioBitmap.bdPixelsWide, 0u);
    docObjectClean(&io);

    docObjectInit(&io);
    ASSERT_EQ(docReadBitmapFile(&io, bmpName.c_str()), 0);
    EXPECT_EQ(io.ioKind, DOCokWMF);
    EXPECT_EQ(io.ioIsBitmap, 1);
    EXPECT_EQ(io.ioBitsPerPixel, 24);
    EXPECT_GT(io.ioTwipsWide, 0);
    // The metafile holds the one bitmap, which comes back out of it.
    ASSERT_EQ(docObjectMakeBitmap(&io), 0);
    ASSERT_TRUE(io.ioBitmapBuffer);
    EXPECT_EQ(io.ioBitmapSource, 0);
    EXPECT_EQ(io.ioBitmap.bdPixelsWide, static_cast<uint32_t>(io.ioPicWide));
    docObjectClean(&io);

    docObjectInit(&io);
    std::string png = readFile(testData("golden/pic.png"));
    io.ioKind = DOCokPNG;
    io.ioData.assign(png.begin(), png.end());
    ASSERT_EQ(docObjectMakeBitmap(&io), 0);
    EXPECT_FALSE(io.ioBitmapBuffer);
    docObjectClean(&io);

    // A metafile that holds one bitmap gives it; one that draws is drawn at
    // its size.
    const struct
    {
        const char* name;
        std::string bytes;
        int source;
        uint32_t wide;
    } metafiles[] = {{"pic.wmf", readFile(testData("golden/pic.wmf")), 0, 0},
                     {"drawn.wmf", placeable(0, 0, 2880, 1440, 1440), 100, 192}};
    for (const auto& m : metafiles)
    {
        SCOPED_TRACE(m.name);
        docObjectInit(&io);
        writeFile(dir / m.name, m.bytes);
        ASSERT_EQ(docReadWmfFile(&io, (dir / m.name).c_str()), 0);
        ASSERT_EQ(docObjectMakeBitmap(&io), 0);
        ASSERT_TRUE(io.ioBitmapBuffer);
        EXPECT_EQ(io.ioBitmapSource, m.source);
        if (m.wide)
            EXPECT_EQ(io.ioBitmap.bdPixelsWide, m.wide);
        docObjectClean(&io);
    }
}
} // namespace
