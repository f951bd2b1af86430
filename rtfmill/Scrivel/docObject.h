// Objects of a paragraph: pictures and embedded objects, the bitmaps made
// from their data, and pictures read from files.
#pragma once

#include "Scrivel/docBuf.h"

// Pixels of a picture in a page are 1/96 inch: 15 twips.
#define DOC_TWIPS_PER_PIXEL 15
// Pictures larger than this in a page are scaled down.
#define DOC_MAX_PICTURE_PIXELS 4096

// The data, class and name of an object; 0 or -1.
int docObjectSetData(InsertedObject* io, const unsigned char* bytes, int size);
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

// The size of a picture in a page, in pixels, from its goal size.
void docObjectGoalPixels(int* wide, int* high, const InsertedObject* io);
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
