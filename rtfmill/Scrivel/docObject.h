// Objects of a paragraph: pictures and embedded objects, the bitmaps made
// from their data, and pictures read from files.
#pragma once

#include "Scrivel/docBuf.h"
#include "appUtil/sioGeneral.h"
#include "appUtil/utilMemoryBuffer.h"

#include <vector>

// Pixels of a picture in a page are 1/96 inch: 15 twips.
#define DOC_TWIPS_PER_PIXEL 15
// Pictures larger than this in a page are scaled down.
#define DOC_MAX_PICTURE_PIXELS 4096

// The data, class and name of an object; 0 or -1. The data of an embedded
// object is its own (ioObjectData), of any other object its picture (ioData);
// the result data is an embedded object's result picture (ioData).
int docObjectSetData(InsertedObject* io, const unsigned char* bytes, int size);
int docObjectSetResultData(InsertedObject* io, const unsigned char* bytes, int size);
int docObjectSetClass(InsertedObject* io, const char* bytes, int size);
int docObjectSetName(InsertedObject* io, const char* bytes, int size);

// A new object at the end of the paragraph's objects, and its number; NULL
// when the paragraph holds all it may.
InsertedObject* docParaMakeObject(int* pObjectNumber, DocTreeItem* paraBi);
// A new object with an object particule of one byte at the index and offset
// (the caller puts the byte in the text); NULL on failure.
ParaParticule* docInsertObject(DocBuffer* bd, DocTreeItem* paraBi, InsertedObject** pIo, int part,
                               int stroff, const TextAttribute* ta);
// An object particule's object becomes empty.
void docCleanParticuleObject(DocBuffer* bd, DocTreeItem* paraBi, const ParaParticule* tp);

typedef void (*DocCloseObject)(DocBuffer* bd, DocTreeItem* paraBi, ParaParticule* tp,
                               void* through);
// Walks the paragraphs under an item: the callback for each object
// particule, and list paragraphs leave their number trees. The counts of
// paragraphs, list paragraphs and note particules are added up. 0 or -1.
int docCloseItemObjects(int* pParaCount, int* pListParaCount, int* pNoteCount, DocBuffer* bd,
                        DocTreeItem* bi, void* through, DocCloseObject closeObject);

// The object-closing callback of a document that is freed: the decoded
// picture of the object particule's object goes (pictures and embedded
// objects; the kept data stays).
void docFreeObjectImage(DocBuffer* bd, DocTreeItem* paraBi, ParaParticule* tp, void* through);
// Walks every tree of the document (the body, each section's headers and
// footers, the notes, the note separators and the texts of shapes) as
// docCloseItemObjects does, so each object gets the callback once. 0 or -1.
int docCloseDocumentObjects(DocBuffer* bd, void* through, DocCloseObject closeObject);

// A picture made from an object's data: the bitmap and its pixels.
struct ImageContainer
{
    BitmapLayout abiBitmap;
    unsigned char* abiBuffer; // malloc'ed pixels, or NULL
    int abiFormat; // in the bitmap format table; -1 unknown
};

void imageContainerInit(ImageContainer* abi);
// Frees the pixels and empties the layout.
void imageContainerClean(ImageContainer* abi);

// Reads a picture from a stream: 0 with a bitmap, 1 or more when the data
// holds no picture the reader takes, below 0 on failure.
typedef int (*DocPictureReader)(BitmapLayout* bd, unsigned char** pBuffer, SioInputStream* sis);
// Reads the object's bitmap from picture bytes: 0 with the bitmap in
// ioBitmap and ioBitmapBuffer, 1 when the reader takes no picture there,
// -1 on failure (the object keeps no bitmap then).
int docObjectReadBitmap(InsertedObject* io, const unsigned char* bytes, int count,
                        DocPictureReader read);
// The bytes that hexadecimal text stands for. Blanks and line ends between
// the digits are passed over; any other character, or a digit without its
// partner, refuses the text. 0 or -1.
int docObjectBytesFromHex(std::vector<unsigned char>* bytes, const char* hex, int size);
// Picture data kept as hexadecimal text, read with a picture reader: 0 with
// *pAbi a new holder (free it with imageContainerClean and delete), 0 with
// *pAbi NULL when the reader finds no picture it takes, -1 for text that is
// not hexadecimal or a failing reader.
int docObjectImageFromHex(DocPictureReader reader, ImageContainer** pAbi, const MemoryBuffer* hex);

// The size of a picture in a page, in pixels, from its size in twips
// (docObjectOwnTwips) and its scale.
void docObjectGoalPixels(int* wide, int* high, const InsertedObject* io);
// Gives a device-independent or device-dependent bitmap picture its pixels
// in ioBitmap: 0 with a bitmap, -1 for data that holds none (or another kind).
int docObjectReadRasterBitmap(InsertedObject* io);
// The records of a metafile picture without its placeable header; -1 for a
// header that declares no units per inch.
int docObjectMetafileRecords(const unsigned char** bytes, int* count, const InsertedObject* io);
// Gives a JPEG or metafile picture its bitmap in ioBitmap, when it has none
// yet and one can be made; other kinds get none. 0.
int docObjectMakeBitmap(InsertedObject* io);

// A picture file into an object: a Windows metafile, or any picture the
// bitmap readers take (JPEG kept as it is, others as a metafile that holds
// the bitmap). Only regular files are read. 0 or -1.
int docReadWmfFile(InsertedObject* io, const char* fileName);
int docReadBitmapFile(InsertedObject* io, const char* fileName);

// The bytes of a regular file of a size an object may hold; 0 or -1.
int docReadPictureFileBytes(std::vector<unsigned char>* bytes, const char* fileName);

// An EPS file into an object: the first line must be an EPS header and the
// comments must give a bounding box; the program's bytes are kept as they
// are (of a file with a binary preview header, the program's part alone),
// the object's size is the box's. Only regular files of the size an
// object may hold are read. 0 or -1.
int docIncludeEpsFile(InsertedObject* io, const char* fileName);
// The same for the bytes of an EPS program, taken on success; name: the
// name it is shown by. 0 or -1.
int docObjectSetEps(InsertedObject* io, std::vector<unsigned char>* bytes, const char* name);
