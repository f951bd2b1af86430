// Objects of paragraphs: making, filling and walking them, bitmaps from
// their data, and picture files read into them.
#include "Scrivel/docObject.h"
#include "Scrivel/docTreeDump.h"

#include "Scrivel/docShape.h"
#include "appFrame/appWinMeta.h"
#include "appUtil/appLog.h"
#include "appUtil/sioFilters.h"
#include "appUtil/sioMemory.h"
#include "bitmap/bmbmp.h"
#include "bitmap/bmformats.h"
#include "bitmap/bmio.h"
#include "bitmap/bmjpeg.h"
#include "bitmap/bmownsize.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <strings.h>
#include <sys/stat.h>

// The class and name of an object are as long as the reader keeps them.
#define DOC_MAX_OBJECT_NAME 256

// Stores the objects of paragraphs, their data and the bitmaps made from it. A paragraph owns its
// objects in a vector and a particule refers to one by index, so slots are reset rather than
// erased when an object goes. Pictures stay in their encoded form in ioData; docObjectMakeBitmap
// decodes them when pixels are needed and docFreeObjectImage drops the pixels again. Decoding from
// memory goes through one helper that wraps the bytes in a stream for a given reader. The file
// readers fill an object with data, kind and size, and a walk over the document tree closes
// objects and takes paragraphs out of their lists.
static int docObjectSetBytes(std::vector<unsigned char>* to, const unsigned char* bytes, int size)
{
    // The sign is tested first, because a negative size would become a huge value in the cast.
    if (size < 0 || static_cast<unsigned>(size) > DOC_MAX_OBJECT_BYTES)
    {
        APP_LOG(size);
        return -1;
    }
    try
    {
        // Replaces what was there; size 0 leaves the data empty.
        to->assign(bytes, bytes + size);
    }
    catch (const std::bad_alloc&)
    {
        APP_LOG(size);
        return -1;
    }
    return 0;
}

// An OLE object has two sets of bytes: its own in ioObjectData and those of the picture that shows
// it in ioData. Other kinds have just ioData.
int docObjectSetData(InsertedObject* io, const unsigned char* bytes, int size)
{
    return docObjectSetBytes(io->ioKind == DOCokOLE ? &io->ioObjectData : &io->ioData, bytes,
                             size);
}

// Writes ioData whatever the kind is, so on an object that is not OLE it replaces the main data.
int docObjectSetResultData(InsertedObject* io, const unsigned char* bytes, int size)
{
    return docObjectSetBytes(&io->ioData, bytes, size);
}

// The text is taken by length, so bytes need not end in a zero. A name of 256 bytes is still
// accepted; a longer one fails and leaves the old text.
static int docObjectSetText(std::string* to, const char* bytes, int size)
{
    if (size < 0 || size > DOC_MAX_OBJECT_NAME)
    {
        APP_LOG(size);
        return -1;
    }
    to->assign(bytes, size);
    return 0;
}

int docObjectSetClass(InsertedObject* io, const char* bytes, int size)
{
    return docObjectSetText(&io->ioObjectClass, bytes, size);
}

int docObjectSetName(InsertedObject* io, const char* bytes, int size)
{
    return docObjectSetText(&io->ioObjectName, bytes, size);
}

// Adds an empty object to the paragraph. The returned pointer leads into the vector and may dangle
// once another object is added; the number stays valid.
InsertedObject* docParaMakeObject(int* pObjectNumber, DocTreeItem* paraBi)
{
    std::vector<InsertedObject>& objects = paraBi->biParaObjects;
    if (objects.size() >= DOC_MAX_OBJECTS)
    {
        APP_LOG(objects.size() + 1);
        return nullptr;
    }
    InsertedObject io;
    docObjectInit(&io);
    try
    {
        objects.push_back(std::move(io));
    }
    catch (const std::bad_alloc&)
    {
        APP_LOG(objects.size() + 1);
        return nullptr;
    }
    *pObjectNumber = static_cast<int>(objects.size()) - 1;
    return &objects.back();
}

// Adds an object and the particule that shows it, or neither. The text attribute is resolved
// first, so a failure there needs no undoing.
ParaParticule* docInsertObject(DocBuffer* bd, DocTreeItem* paraBi, InsertedObject** pIo, int part,
                               int stroff, const TextAttribute* ta)
{
    int attr = docTextAttributeNumber(bd, ta);
    if (attr < 0)
    {
        APP_LOG(attr);
        return nullptr;
    }
    int n = -1;
    InsertedObject* io = docParaMakeObject(&n, paraBi);
    if (!io)
        return nullptr;
    ParaParticule* tp = docInsertParticule(paraBi, part, stroff, 1, DOCkindOBJECT, attr);
    if (!tp)
    {
        // The new object is the last one, so removing it leaves the numbers of the others as they
        // were.
        docObjectClean(&paraBi->biParaObjects.back());
        paraBi->biParaObjects.pop_back();
        return nullptr;
    }
    // This index is the one link from the text to the object.
    tp->tpObjectNumber = n;
    *pIo = &paraBi->biParaObjects[n];
    return tp;
}

// Empties the object but keeps its slot: erasing it would shift the later objects and leave their
// particules with wrong numbers. Other particules and numbers out of range are ignored.
void docCleanParticuleObject(DocBuffer*, DocTreeItem* paraBi, const ParaParticule* tp)
{
    if (tp->tpKind != DOCkindOBJECT || tp->tpObjectNumber < 0 ||
        tp->tpObjectNumber >= static_cast<int>(paraBi->biParaObjects.size()))
        return;
    InsertedObject* io = &paraBi->biParaObjects[tp->tpObjectNumber];
    docObjectClean(io);
    // Initialised again after the cleaning, so that a later clean of the same slot finds an empty
    // object.
    docObjectInit(io);
}

namespace
{
// What the walk carries along: the counts, the running paragraph number and whether a part failed.
// bodyParaNr is -1 when the walk does not start at the body's root, as the number is then unknown.
struct CloseWalk
{
    int paraCount, listParaCount, noteCount;
    int bodyParaNr; // walking the body from its root: the paragraph's number
    int failed;
};

void closeObjects(CloseWalk* cw, DocBuffer* bd, DocTreeItem* bi, void* through,
                  DocCloseObject closeObject)
{
    if (bi->biLevel != DOClevPARA)
    {
        // A level that is not a known container fails and its subtree is skipped, but the walk
        // goes on with the siblings.
        if (bi->biLevel < DOClevDOC || bi->biLevel > DOClevCELL)
        {
            APP_LOG(docLevelStr(bi->biLevel));
            cw->failed = 1;
            return;
        }
        for (DocTreeItem* child : bi->biChildren)
            closeObjects(cw, bd, child, through, closeObject);
        return;
    }
    // Raised for each paragraph, before its list is handled, so the first is 1 as in
    // docListEnterParagraphs.
    if (cw->bodyParaNr >= 0)
        cw->bodyParaNr++;
    for (ParaParticule& tp : bi->biParaParticules)
    {
        // Without a callback the walk still counts and still takes paragraphs out of their lists.
        if (tp.tpKind == DOCkindOBJECT && closeObject)
            closeObject(bd, bi, &tp, through);
        if (tp.tpKind == DOCkindNOTE)
            cw->noteCount++;
    }
    ParaProperties* pp = &bi->biParaProperties;
    if (pp->ppListOverride > 0)
    {
        if (bi->biInExternalItem == DOCinBODY && cw->bodyParaNr >= 0)
        {
            // The walk knows the number; counting it again would be slow.
            if (pp->ppListOverride < static_cast<int>(bd->bdListNumberTrees.size()) &&
                docListNumberTreeRemoveParagraph(&bd->bdListNumberTrees[pp->ppListOverride],
                                                 cw->bodyParaNr))
                APP_LOG(cw->bodyParaNr);
            // Cleared even if the tree did not hold the paragraph, so a second walk does not count
            // it as a list paragraph again.
            pp->ppListOverride = 0;
            pp->ppListLevel = 0;
        }
        else if (docRemoveParagraphFromList(bi, bd))
            APP_LOG(pp->ppListOverride);
        cw->listParaCount++;
    }
    cw->paraCount++;
}
} // namespace

// Adds to the caller's counts instead of setting them, so several calls can share totals that the
// caller has set to zero. A null pointer leaves that count out.
int docCloseItemObjects(int* pParaCount, int* pListParaCount, int* pNoteCount, DocBuffer* bd,
                        DocTreeItem* bi, void* through, DocCloseObject closeObject)
{
    // Only from the body's root can paragraphs be numbered by counting along. From a part of it,
    // docRemoveParagraphFromList finds each number itself.
    CloseWalk cw = {0, 0, 0, bi == &bd->bdItem ? 0 : -1, 0};
    closeObjects(&cw, bd, bi, through, closeObject);
    if (pParaCount)
        *pParaCount += cw.paraCount;
    if (pListParaCount)
        *pListParaCount += cw.listParaCount;
    if (pNoteCount)
        *pNoteCount += cw.noteCount;
    return cw.failed ? -1 : 0;
}

// The roots are gathered before anything is closed, so running out of memory at that point leaves
// the document as it was. Later, a root that fails does not keep the others from being closed.
int docCloseDocumentObjects(DocBuffer* bd, void* through, DocCloseObject closeObject)
{
    std::vector<DocTreeItem*> roots;
    try
    {
        docCollectDocumentTrees(&roots, bd);
    }
    catch (const std::bad_alloc&)
    {
        APP_LOG(roots.size());
        return -1;
    }
    int ret = 0;
    for (DocTreeItem* root : roots)
        if (docCloseItemObjects(nullptr, nullptr, nullptr, bd, root, through, closeObject))
            ret = -1;
    return ret;
}

// Scales the object's own size by its percentages and turns it into pixels. A width of 1440 twips
// at 50 percent is 720 twips; adding half a pixel before the division rounds to the nearest. The
// result can be 0, which callers must be ready for.
void docObjectGoalPixels(int* wide, int* high, const InsertedObject* io)
{
    int tw, th;
    docObjectOwnTwips(&tw, &th, io);
    long w = (static_cast<long>(tw) * io->ioScaleX / 100 + DOC_TWIPS_PER_PIXEL / 2) /
             DOC_TWIPS_PER_PIXEL;
    long h = (static_cast<long>(th) * io->ioScaleY / 100 + DOC_TWIPS_PER_PIXEL / 2) /
             DOC_TWIPS_PER_PIXEL;
    *wide = static_cast<int>(std::clamp(w, 0L, static_cast<long>(DOC_MAX_PICTURE_PIXELS)));
    *high = static_cast<int>(std::clamp(h, 0L, static_cast<long>(DOC_MAX_PICTURE_PIXELS)));
}

namespace
{
// A device-independent bitmap reads as the bytes it takes, which here are all.
int readDib(BitmapLayout* bd, unsigned char** pBuffer, SioInputStream* sis)
{
    // Zero and positive results both mean success here, while docReadBitmapBytes takes just 0 for
    // that.
    return bmReadDibStream(bd, pBuffer, sis) < 0 ? -1 : 0;
}
} // namespace

// Decodes the two kinds whose data is plain pixels. For an OLE object the kind of its result
// picture decides, as that is what ioData holds. Other kinds give -1.
int docObjectReadRasterBitmap(InsertedObject* io)
{
    int kind = io->ioKind == DOCokOLE ? io->ioResultKind : io->ioKind;
    // A DIB with no usable bitmap, which the helper reports as 1, becomes -1 here.
    if (kind == DOCokDIB)
        return docObjectReadBitmap(io, io->ioData.data(), static_cast<int>(io->ioData.size()),
                                   readDib) == 0 ? 0 : -1;
    if (kind != DOCokWBITMAP)
        return -1;
    // The rows alone: what they are made of is in the picture's words.
    const PictureProperties* pip = &io->ioPictureProperties;
    // With no bits per pixel given, the picture is read as having one bit for each pixel.
    return bmReadDdbBytes(&io->ioBitmap, &io->ioBitmapBuffer, io->ioData.data(),
                          static_cast<long>(io->ioData.size()), io->ioPicWide, io->ioPicHigh,
                          pip->pipWbmBytesPerRow,
                          pip->pipWbmBitsPerPixel > 0 ? pip->pipWbmBitsPerPixel : 1,
                          pip->pipWbmPlanes);
}

// Finds the metafile proper within ioData, past the 22-byte placeable header if there is one: 100
// bytes with the header give 78. Nothing is copied, so the pointer holds until ioData changes.
int docObjectMetafileRecords(const unsigned char** bytes, int* count, const InsertedObject* io)
{
    const unsigned char* b = io->ioData.data();
    int n = static_cast<int>(io->ioData.size());
    // The length is tested first, so the header bytes exist when they are read.
    if (n >= 22 && b[0] == 0xD7 && b[1] == 0xCD && b[2] == 0xC6 && b[3] == 0x9A)
    {
        // Units per inch, low byte first: A0 05 is 0x05A0 = 1440. With 0 the header gives no size,
        // and the picture is refused.
        int upi = b[14] | (b[15] << 8);
        if (upi == 0)
        {
            APP_LOG(upi);
            return -1;
        }
        b += 22;
        n -= 22;
    }
    *bytes = b;
    *count = n;
    return 0;
}

// Reads a picture's bytes with a reader of streams into a layout and its
// pixels; 0 with a bitmap, 1 when the data holds none the reader takes, -1
// on failure.
static int docReadBitmapBytes(BitmapLayout* pBd, unsigned char** pBuffer,
                              const unsigned char* bytes, int count, DocPictureReader read)
{
    MemoryBuffer mb;
    memoryBufferInit(&mb);
    if (memoryBufferSet(&mb, bytes, count))
    {
        memoryBufferClean(&mb);
        return -1;
    }
    SioInputStream* sis = sioMemoryInputCreate(&mb);
    if (!sis)
    {
        SioInputStream* sisMem = sis;
        APP_LOG(sisMem);
        memoryBufferClean(&mb);
        return -1;
    }
    // The reader works on locals, so the caller's layout and pixels change only on success.
    BitmapLayout bd;
    bmLayoutInit(&bd);
    unsigned char* buffer = nullptr;
    int res = read(&bd, &buffer, sis);
    // The stream reads from mb, so it is closed before the buffer is cleaned.
    sioInputClose(sis);
    memoryBufferClean(&mb);
    // A reader may have allocated pixels before it gave up, so they are freed here. Any positive
    // result is reported as 1.
    if (res != 0)
    {
        free(buffer);
        bmLayoutClean(&bd);
        return res < 0 ? -1 : 1;
    }
    *pBd = bd;
    *pBuffer = buffer;
    return 0;
}

// Fills the object's bitmap through the given reader. An earlier pixel buffer is not freed, so the
// object must have none; docObjectMakeBitmap ensures this by returning early when there is one.
int docObjectReadBitmap(InsertedObject* io, const unsigned char* bytes, int count,
                        DocPictureReader read)
{
    return docReadBitmapBytes(&io->ioBitmap, &io->ioBitmapBuffer, bytes, count, read);
}

void imageContainerInit(ImageContainer* abi)
{
    bmLayoutInit(&abi->abiBitmap);
    abi->abiBuffer = nullptr;
    abi->abiFormat = -1;
}

// Frees the pixels but not the container itself. Pointer and layout are reset, so it can be
// cleaned twice or filled again.
void imageContainerClean(ImageContainer* abi)
{
    free(abi->abiBuffer);
    abi->abiBuffer = nullptr;
    bmLayoutClean(&abi->abiBitmap);
    bmLayoutInit(&abi->abiBitmap);
}

// Decodes hex digits in pairs: "4a 0D" gives the bytes 4A and 0D. White space may stand anywhere,
// even inside a pair. The caller's vector is replaced only on success, and empty input gives an
// empty result.
int docObjectBytesFromHex(std::vector<unsigned char>* bytes, const char* hex, int size)
{
    const unsigned char* table = utilHexDecodeTable();
    std::vector<unsigned char> out;
    int high = -1;
    try
    {
        // Two digits make a byte, so half the size is enough room. A negative size reserves
        // nothing and the loop does not run.
        out.reserve(static_cast<size_t>(std::max(size, 0)) / 2);
        for (int i = 0; i < size; i++)
        {
            unsigned char c = static_cast<unsigned char>(hex[i]);
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n')
                continue;
            // The table gives 255 for a character that is no hex digit.
            if (table[c] == 255)
            {
                APP_LOG(i, static_cast<int>(c));
                return -1;
            }
            // The first digit of a pair waits in high, where -1 means none is waiting. For "4a"
            // that is 4, then (4 << 4) | 10 = 74, or 0x4A.
            if (high < 0)
                high = table[c];
            else
            {
                out.push_back(static_cast<unsigned char>((high << 4) | table[c]));
                high = -1;
            }
        }
    }
    catch (const std::bad_alloc&)
    {
        APP_LOG(size);
        return -1;
    }
    // A digit left over means an odd number of them, so the data is broken or cut short.
    if (high >= 0)
    {
        APP_LOG(size, high);
        return -1;
    }
    bytes->swap(out);
    return 0;
}

// A result of 0 does not promise an image: *pAbi stays null when the reader finds none in the
// data. Otherwise the caller owns the container and must clean and delete it.
int docObjectImageFromHex(DocPictureReader reader, ImageContainer** pAbi, const MemoryBuffer* hex)
{
    *pAbi = nullptr;
    ImageContainer* abi = new (std::nothrow) ImageContainer;
    if (!abi)
    {
        APP_LOG(abi);
        return -1;
    }
    imageContainerInit(abi);
    std::vector<unsigned char> bytes;
    if (docObjectBytesFromHex(&bytes, reinterpret_cast<const char*>(hex->mbBytes), hex->mbSize))
    {
        // Nothing has been read yet, so there are no pixels to free.
        delete abi;
        return -1;
    }
    int res = docReadBitmapBytes(&abi->abiBitmap, &abi->abiBuffer, bytes.data(),
                                 static_cast<int>(bytes.size()), reader);
    if (res != 0)
    {
        if (res < 0)
            APP_LOG(res);
        imageContainerClean(abi);
        delete abi;
        return res < 0 ? -1 : 0;
    }
    *pAbi = abi;
    return 0;
}

// Takes the arguments closeObjects passes on, so it can serve as the callback of a walk. The
// encoded data stays, so WMF and JPEG pictures can be decoded again later.
void docFreeObjectImage(DocBuffer*, DocTreeItem* paraBi, ParaParticule* tp, void*)
{
    if (tp->tpKind != DOCkindOBJECT || tp->tpObjectNumber < 0 ||
        tp->tpObjectNumber >= static_cast<int>(paraBi->biParaObjects.size()))
        return;
    InsertedObject* io = &paraBi->biParaObjects[tp->tpObjectNumber];
    switch (io->ioKind)
    {
    case DOCokWMF:
    case DOCokPNG:
    case DOCokJPEG:
    case DOCokMACPICT:
    case DOCokOLE:
        free(io->ioBitmapBuffer);
        // docObjectMakeBitmap sees from this pointer whether there are pixels, so it must not be
        // left pointing at freed memory.
        io->ioBitmapBuffer = nullptr;
        bmLayoutClean(&io->ioBitmap);
        bmLayoutInit(&io->ioBitmap);
        break;
    // Kinds not listed, such as DIB, keep their pixels.
    default:
        break;
    }
}

// Makes the pixels of a WMF or JPEG object from its data. The result is 0 even when none could be
// made, so one bad picture does not stop the caller; ioBitmapBuffer tells whether there is a
// bitmap.
int docObjectMakeBitmap(InsertedObject* io)
{
    if (io->ioBitmapBuffer)
        return 0;
    switch (io->ioKind)
    {
    case DOCokWMF:
    {
        const unsigned char* bytes;
        int count;
        if (docObjectMetafileRecords(&bytes, &count, io))
            return 0;
        // First the bitmap a metafile may simply wrap is looked for, which keeps its own pixels. A
        // result of 1 means there is none, and the metafile is drawn below.
        int res = docObjectReadBitmap(io, bytes, count, wmfExtractBitmap);
        if (res < 0)
        {
            APP_LOG(res);
            return 0;
        }
        io->ioBitmapSource = 0;
        if (res > 0)
        {
            // No single bitmap: the metafile is drawn at its size in a page.
            int wide, high;
            docObjectGoalPixels(&wide, &high, io);
            // A picture without width or height cannot be drawn and is left without a bitmap.
            if (wide <= 0 || high <= 0 ||
                appMetafileBytesToBitmap(&io->ioBitmap, &io->ioBitmapBuffer, bytes, count, wide,
                                         high))
                return 0;
            // Tells pixels drawn from the records apart from those read out of the data, which
            // have 0.
            io->ioBitmapSource = 100;
        }
        io->ioIsBitmap = 1;
        return 0;
    }
    case DOCokJPEG:
        if (docObjectReadBitmap(io, io->ioData.data(), static_cast<int>(io->ioData.size()),
                                bmJpegReadStream))
            APP_LOG(io->ioKind);
        io->ioBitmapSource = 0;
        return 0;
    case DOCokPNG:
        // No reader: the writers leave PNG pictures out of what they draw.
        return 0;
    default:
        APP_LOG(io->ioKind);
        return 0;
    }
}

// Appends the file to bytes, so callers pass an empty vector. After a failure it may hold part of
// the file and should not be used.
int docReadPictureFileBytes(std::vector<unsigned char>* bytes, const char* fileName)
{
    struct stat st;
    // Directories, pipes and devices are refused before opening, as opening a pipe could block.
    if (stat(fileName, &st) || !S_ISREG(st.st_mode))
    {
        APP_LOG(fileName);
        return -1;
    }
    if (static_cast<unsigned long long>(st.st_size) > DOC_MAX_OBJECT_BYTES)
    {
        APP_LOG(fileName, static_cast<long>(st.st_size));
        return -1;
    }
    FILE* f = fopen(fileName, "rb");
    if (!f)
    {
        APP_LOG(fileName);
        return -1;
    }
    int ret = 0;
    try
    {
        unsigned char block[4096];
        size_t got;
        while ((got = fread(block, 1, sizeof block, f)) > 0)
        {
            // Checked again while reading, because the file can grow after its size was taken.
            if (bytes->size() + got > DOC_MAX_OBJECT_BYTES)
            {
                APP_LOG(fileName);
                ret = -1;
                break;
            }
            bytes->insert(bytes->end(), block, block + got);
        }
        // fread gives 0 both at the end and on an error; this tells them apart.
        if (ferror(f))
        {
            APP_LOG(fileName);
            ret = -1;
        }
    }
    catch (const std::bad_alloc&)
    {
        APP_LOG(bytes->size());
        ret = -1;
    }
    // Exceptions are caught above, so the file is closed on each path that opened it.
    fclose(f);
    return ret;
}

// A signed 16-bit number, low byte first: FF FF gives -1. The corners of a metafile's frame can be
// negative.
static int le16(const unsigned char* p)
{
    return static_cast<int16_t>(p[0] | (p[1] << 8));
}

// Loads a metafile and works out its size. The object is changed only after the header is
// accepted, so a failure leaves it as it was.
int docReadWmfFile(InsertedObject* io, const char* fileName)
{
    std::vector<unsigned char> bytes;
    if (docReadPictureFileBytes(&bytes, fileName))
        return -1;
    const unsigned char* b = bytes.data();
    if (bytes.size() >= 22 && b[0] == 0xD7 && b[1] == 0xCD && b[2] == 0xC6 && b[3] == 0x9A)
    {
        int left = le16(b + 6), top = le16(b + 8), right = le16(b + 10), bottom = le16(b + 12);
        int upi = b[14] | (b[15] << 8);
        // Refused before the divisions below.
        if (upi == 0)
        {
            APP_LOG(fileName, upi);
            return -1;
        }
        // Units become twips at 1440 to the inch: from -1000 to 1000 at 1000 units per inch is
        // 2000 * 1440 / 1000 = 2880 twips. The frame may be given from right to left, hence abs.
        // Corners differ by at most 65535, so the product fits an int.
        io->ioTwipsWide = abs(right - left) * 1440 / upi;
        io->ioTwipsHigh = abs(bottom - top) * 1440 / upi;
        io->ioPicWide = abs(right - left);
        io->ioPicHigh = abs(bottom - top);
    }
    else if (bytes.size() >= 4 && b[0] == 0x01 && b[1] == 0x00 && b[2] == 0x09 && b[3] == 0x00)
    {
        // A plain metafile header has no frame, so the picture gets a fixed square of 5760 twips,
        // which is four inches.
        io->ioTwipsWide = io->ioTwipsHigh = 5760;
        io->ioPicWide = io->ioPicHigh = 288;
    }
    else
    {
        unsigned long key =
            bytes.size() >= 4
                ? (b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<unsigned long>(b[3]) << 24))
                : 0;
        APP_LOG(fileName, key);
        return -1;
    }
    io->ioData.swap(bytes);
    io->ioKind = DOCokWMF;
    io->ioMapMode = 8;
    return 0;
}

// Loads a picture file in one of three ways: PNG and JPEG keep the file's own bytes, and other
// formats are decoded and wrapped in a metafile. On failure the object is left unchanged.
int docReadBitmapFile(InsertedObject* io, const char* fileName)
{
    struct stat st;
    if (stat(fileName, &st) || !S_ISREG(st.st_mode) ||
        static_cast<unsigned long long>(st.st_size) > DOC_MAX_OBJECT_BYTES)
    {
        APP_LOG(fileName);
        return -1;
    }
    // A PNG file is shown as stored, as a PNG picture of the document is,
    // at the size its pixels and resolution give it.
    const char* dot = strrchr(fileName, '.');
    // The extension picks this way, in upper or lower case. The size is read from the bytes as a
    // check that they hold a picture; the values are not stored in the object.
    if (dot && !strcasecmp(dot, ".png"))
    {
        std::vector<unsigned char> bytes;
        int w, h;
        double xPerInch, yPerInch;
        if (docReadPictureFileBytes(&bytes, fileName) ||
            bmOwnPixelSize(&w, &h, &xPerInch, &yPerInch, bytes.data(), static_cast<long>(bytes.size())))
        {
            APP_LOG(fileName);
            return -1;
        }
        io->ioData.swap(bytes);
        io->ioKind = DOCokPNG;
        io->ioScaleToFit = 1;
        return 0;
    }
    BitmapLayout bd;
    bmLayoutInit(&bd);
    unsigned char* buffer = nullptr;
    int fileType = -1;
    // The other formats are decoded here, JPEG too, because the size in twips comes from the
    // layout.
    if (bmReadFileByExtension(fileName, &buffer, &bd, &fileType))
    {
        APP_LOG(fileName);
        return -1;
    }
    int ret = 0;
    const char* format = bitmapFormatTable[bitmapFileTypeTable[fileType].bftFormat].bmfIdentifier;
    int wide = 0, high = 0;
    bmSizeInTwips(&wide, &high, &bd);
    if (!strcmp(format, "jpgFile") || !strcmp(format, "jpegFile"))
    {
        // The file's own bytes: a JPEG is shown as stored.
        std::vector<unsigned char> bytes;
        ret = docReadPictureFileBytes(&bytes, fileName);
        if (!ret)
        {
            io->ioData.swap(bytes);
            io->ioKind = DOCokJPEG;
        }
    }
    else
    {
        MemoryBuffer mb;
        memoryBufferInit(&mb);
        SioOutputStream* sos = sioMemoryOutputCreate(&mb);
        if (!sos || bmWriteWmfStream(&bd, buffer, sos))
        {
            APP_LOG(fileName);
            ret = -1;
        }
        // Closed even when writing failed, and before mb is used, so that the output is complete.
        // A failed close counts as a failed write.
        if (sos && sioOutputClose(sos))
            ret = -1;
        if (!ret)
        {
            // Copied, because mb is cleaned below.
            io->ioData.assign(mb.mbBytes, mb.mbBytes + mb.mbSize);
            io->ioKind = DOCokWMF;
            io->ioMapMode = 8;
            io->ioIsBitmap = 1;
            io->ioBitsPerPixel = static_cast<int>(bd.bdBitsPerPixel);
            io->ioPicWide = static_cast<int>(bd.bdPixelsWide);
            io->ioPicHigh = static_cast<int>(bd.bdPixelsHigh);
        }
        memoryBufferClean(&mb);
    }
    // Both ways above share this step, which waits until the object has its data.
    if (!ret)
    {
        io->ioTwipsWide = wide;
        io->ioTwipsHigh = high;
        io->ioScaleToFit = 1;
    }
    // The decoded pixels are not handed to the object: it keeps encoded data, and
    // docObjectMakeBitmap decodes that when pixels are needed.
    free(buffer);
    bmLayoutClean(&bd);
    return ret;
}
