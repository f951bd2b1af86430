// Drawing shapes in RTF: "\shp" and "\shpgrp" groups make shapes (a group's
// shapes its children), the words "\shpleft" ... "\shplockanchor" place them,
// "{\sp{\sn name}{\sv value}}" groups set their drawing properties, "\shptxt"
// holds a text box's text as a tree of its own, and a top-level shape is
// anchored in the paragraph being read.
#include "Scrivel/docRtfReader.h"
#include "Scrivel/docRtfReaderImpl.h"
#include "appUtil/appLog.h"

#include <algorithm>
#include <climits>
#include <new>
#include <string>
#include <strings.h>

namespace
{
void skipBlanks(const char*& p, const char* end)
{
    while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t'))
        p++;
}

// An optional "-" and decimal digits; no digits give 0. Values past 32 bits
// are clamped.
int32_t readNumber(const char*& p, const char* end)
{
    skipBlanks(p, end);
    int negative = 0;
    if (p < end && *p == '-')
    {
        negative = 1;
        p++;
    }
    long long v = 0;
    while (p < end && *p >= '0' && *p <= '9')
    {
        if (v <= INT_MAX)
            v = v * 10 + (*p - '0');
        p++;
    }
    if (negative)
        v = -v;
    if (v > INT_MAX)
        v = INT_MAX;
    if (v < INT_MIN)
        v = INT_MIN;
    return static_cast<int32_t>(v);
}

int expect(const char*& p, const char* end, char c)
{
    skipBlanks(p, end);
    if (p >= end || *p != c)
        return -1;
    p++;
    return 0;
}

// "size;count;e;e;...": numbers for sizes 2 and 4 (fewer than count when the
// value ends early), "(x,y)" pairs for size 8 (exactly count). A closed
// figure repeats its first element at the end. -1 for a malformed value,
// which leaves the shape as it was.
int readArray(DocShape* ds, const char* name, const std::string& value)
{
    const char* p = value.data();
    const char* end = p + value.size();
    int32_t size = readNumber(p, end);
    if (expect(p, end, ';'))
    {
        APP_LOG(name, size);
        return -1;
    }
    int32_t count = readNumber(p, end);
    if (count < 0 || count > DOC_MAX_SHAPE_ARRAY)
    {
        APP_LOG(name, count);
        return -1;
    }
    std::vector<int32_t> numbers;
    std::vector<ShapePoint> points;
    if (size == 2 || size == 4)
    {
        for (int i = 0; i < count; i++)
        {
            skipBlanks(p, end);
            if (p >= end)
                break;
            if (expect(p, end, ';'))
            {
                APP_LOG(name, i);
                return -1;
            }
            numbers.push_back(readNumber(p, end));
        }
        if (!numbers.empty())
            numbers.push_back(numbers[0]);
    }
    else if (size == 8)
    {
        for (int i = 0; i < count; i++)
        {
            ShapePoint sp;
            if (expect(p, end, ';') || expect(p, end, '('))
            {
                APP_LOG(name, i);
                return -1;
            }
            sp.x = readNumber(p, end);
            if (expect(p, end, ','))
            {
                APP_LOG(name, i);
                return -1;
            }
            sp.y = readNumber(p, end);
            if (expect(p, end, ')'))
            {
                APP_LOG(name, i);
                return -1;
            }
            points.push_back(sp);
        }
        if (!points.empty())
            points.push_back(points[0]);
    }
    else
    {
        APP_LOG(name, count, size);
        return -1;
    }
    skipBlanks(p, end);
    if (p < end)
    {
        APP_LOG(name, *p);
        return -1;
    }
    if (!ds)
        return 0;
    std::string n(name);
    // An array whose elements do not fit the name is dropped.
    if (n == "pVerticies")
        ds->dsVertices = size == 8 ? points : std::vector<ShapePoint>();
    else if (n == "pWrapPolygonVertices")
        ds->dsWrapPolygon = size == 8 ? points : std::vector<ShapePoint>();
    else if (n == "pSegmentInfo")
        ds->dsSegmentInfo = size != 8 ? numbers : std::vector<int32_t>();
    else
        APP_LOG(name);
    return 0;
}

int readOneNumber(int32_t* v, const char* name, const std::string& value)
{
    const char* p = value.data();
    const char* end = p + value.size();
    *v = readNumber(p, end);
    skipBlanks(p, end);
    if (p < end)
    {
        APP_LOG(name, *p);
        return -1;
    }
    return 0;
}
int docShapeTextFromString(RtfReader* rr, DocShape* ds, const std::string& text)
{
    ds->dsText = new (std::nothrow) DocTreeItem;
    if (!ds->dsText)
        return -1;
    docItemInit(ds->dsText, nullptr, 0, DOClevSECT, DOCinSHPTXT);
    int attr = docTextAttributeNumber(rr->rrDocument, &rr->rrState.rgsTextAttribute);
    DocTreeItem* para = attr < 0 ? nullptr : docAppendParagraph(ds->dsText, attr);
    if (!para || docSaveParticules(rr->rrDocument, para, &rr->rrState.rgsTextAttribute, nullptr,
                                   text.data(), static_cast<int>(text.size())))
        return -1;
    return 0;
}
} // namespace

int docRtfStartShape(RtfReader* rr, int shapeType)
{
    RtfGroupState* st = &rr->rrState;
    if (st->rgsShapeOpened)
        return 0;
    if (rr->rrShapeCount >= DOC_MAX_SHAPES)
    {
        APP_LOG(rr->rrShapeCount);
        return 1;
    }
    if (docRtfFlushText(rr))
        return -1;
    DocShape* parent = st->rgsDestination == RTFdestSHAPE ? st->rgsShape : nullptr;
    DocShape* ds = docShapeNewChild(parent, shapeType);
    if (!ds)
        return -1;
    rr->rrShapeCount++;
    st->rgsShape = ds;
    st->rgsShapeOpened = 1;
    st->rgsDestination = RTFdestSHAPE;
    return 0;
}

// Whether the innermost field the reader is in is a SHAPE field: office
// programs write a picture that stands in its line like a character as the
// result of one.
static bool inShapeField(const RtfReader* rr)
{
    for (size_t i = rr->rrStack.size(); i > 0; i--)
    {
        int f = rr->rrStack[i - 1].rgsFieldIndex;
        if (f < 0)
            continue;
        if (f >= static_cast<int>(rr->rrDocument->bdFields.size()))
            return false;
        const std::string& in = rr->rrDocument->bdFields[f].dfInstruction;
        size_t start = in.find_first_not_of(" \t\r\n");
        if (start == std::string::npos)
            return false;
        size_t end = in.find_first_of(" \t\r\n\\", start);
        std::string word = in.substr(start, end == std::string::npos ? end : end - start);
        return strcasecmp(word.c_str(), "SHAPE") == 0;
    }
    return false;
}

// A shape's group ends: a child stays with its group, a top-level shape is
// anchored in the paragraph being read.
int docRtfFinishShape(RtfReader* rr)
{
    RtfGroupState* st = &rr->rrState;
    DocShape* ds = st->rgsShape;
    st->rgsShapeOpened = 0;
    if (!ds || ds->dsIsChildShape)
        return 0;
    int outer = rr->rrStack.empty() ? RTFdestBODY : rr->rrStack.back().rgsDestination;
    if (outer != RTFdestBODY)
    {
        docShapeFree(ds);
        return 0;
    }
    int saved = st->rgsDestination;
    st->rgsDestination = RTFdestBODY;
    DocTreeItem* para = docRtfCurrentParagraph(rr);
    if (!para || docRtfFlushText(rr))
    {
        docShapeFree(ds);
        return -1;
    }
    // Office programs write a frame anchored to a paragraph as a SHAPE field
    // too: its rectangle hangs from the paragraph's top. A picture that
    // stands in its line sits on the baseline, wholly above its anchor.
    ds->dsInLine = inShapeField(rr) && std::max(ds->dsTop, ds->dsBottom) <= 0;
    try
    {
        para->biParaShapes.push_back(ds);
    }
    catch (const std::bad_alloc&)
    {
        APP_LOG(para->biParaShapes.size());
        docShapeFree(ds);
        return -1;
    }
    int res = docRtfAddSpecial(rr, DOCkindSHAPE, static_cast<int>(para->biParaShapes.size()) - 1);
    st->rgsDestination = saved;
    return res;
}

// The text of the shape under construction: read like the body into the
// shape's own tree. 1 when there is no shape to hold it.
int docRtfStartShapeText(RtfReader* rr)
{
    RtfGroupState* st = &rr->rrState;
    DocShape* ds = st->rgsShape;
    if (!ds || st->rgsDestination != RTFdestSHAPE)
        return 1;
    if (docRtfFlushText(rr))
        return -1;
    if (!ds->dsText)
    {
        ds->dsText = new (std::nothrow) DocTreeItem;
        if (!ds->dsText)
            return -1;
        docItemInit(ds->dsText, nullptr, 0, DOClevSECT, DOCinSHPTXT);
    }
    try
    {
        rr->rrSavedTrees.push_back(rr->rrTree);
        rr->rrTreeListPositions.clear();
    }
    catch (const std::bad_alloc&)
    {
        return -1;
    }
    rr->rrTree = RtfTreeContext{ds->dsText, nullptr, nullptr, nullptr, {}};
    st->rgsNote = 1;
    st->rgsDestination = RTFdestBODY;
    docParaPropertiesInit(&st->rgsParaProperties);
    return 0;
}

// which: 0 left, 1 top, 2 bottom, 3 right, 4 id, 5 stacking order, 6 in a
// header, 7 horizontal reference, 8 vertical reference, 9 wrap kind, 10 wrap
// side, 11 below the text, 12 anchor locked.
int docRtfShapeWord(RtfReader* rr, int which, int value)
{
    DocShape* ds = rr->rrState.rgsShape;
    if (!ds || rr->rrState.rgsDestination != RTFdestSHAPE)
    {
        APP_LOG(rr->rrWord, rr->rrCurrentLine);
        return 0;
    }
    switch (which)
    {
    case 0: ds->dsLeft = value; break;
    case 1: ds->dsTop = value; break;
    case 2: ds->dsBottom = value; break;
    case 3: ds->dsRight = value; break;
    case 4: ds->dsShapeId = value; break;
    case 5: ds->dsZ = value; break;
    case 6: ds->dsInHeader = value != 0; break;
    case 7: ds->dsHorizontalRef = value & 0xF; break;
    case 8: ds->dsVerticalRef = value & 0xF; break;
    case 9: ds->dsWrap = value & 0x7; break;
    case 10: ds->dsWrapSide = value & 0x3; break;
    case 11: ds->dsBelowText = value != 0; break;
    case 12: ds->dsLockAnchor = value != 0; break;
    default: APP_LOG(which); break;
    }
    return 0;
}

// A "\sp" group ends: its value goes to the property its name gives.
int docRtfFinishShapeProperty(RtfReader* rr)
{
    DocShape* ds = rr->rrState.rgsShape;
    const std::string& name = rr->rrShapeName;
    int res = 0;
    // A property without its name or value, or with a name no property
    // has, is left out.
    if (!rr->rrShapeNameSet || !rr->rrShapeValueSet)
        APP_LOG(rr->rrShapeNameSet, rr->rrShapeValueSet, rr->rrCurrentLine);
    else if (name.size() > RTF_MAX_WORD)
        APP_LOG(name.size(), RTF_MAX_WORD, rr->rrCurrentLine);
    else
    {
        int n = docRtfLookupShapeProperty(name.c_str());
        if (n < 0)
        {
            if (rr->rrStrangeShapeNames.size() < 100 && rr->rrStrangeShapeNames.insert(name).second)
                APP_LOG(name.c_str(), rr->rrCurrentLine);
        }
        else
        {
            const ShapePropertyWord* spw = &docRtfShapePropertyWords[n];
            if (!ds)
                APP_LOG(spw->spwName, rr->rrCurrentLine);
            // A malformed value is the document's slip, not a reason to
            // refuse the rest of it: the property keeps what it had.
            int32_t v = 0;
            switch (spw->spwKind)
            {
            case SHPvkINT: case SHPvkBYTE: case SHPvkFLAG: case SHPvkCOLOR:
                if (readOneNumber(&v, spw->spwName, rr->rrShapeValue))
                    break;
                if (spw->spwKind == SHPvkBYTE)
                    v &= 0xFF;
                else if (spw->spwKind == SHPvkFLAG)
                    v = v != 0;
                else if (spw->spwKind == SHPvkCOLOR)
                    v &= 0xFFFFFF;
                if (!ds)
                    break;
                ds->dsProperties[n] = v;
                if (spw->spwClass == SHPpcOBJECT &&
                    (name == "shapeType" || name == "ShapeType"))
                    ds->dsShapeType = v;
                break;
            case SHPvkARRAY:
                if (readArray(ds, spw->spwName, rr->rrShapeValue))
                    APP_LOG(spw->spwName, rr->rrCurrentLine);
                break;
            case SHPvkPICTURE:
                if (!rr->rrShapePictureSet)
                {
                    APP_LOG(spw->spwName, rr->rrCurrentLine);
                    break;
                }
                if (ds)
                {
                    docObjectClean(&ds->dsPicture);
                    ds->dsPicture = rr->rrShapeObject;
                    ds->dsHasPicture = 1;
                    docObjectInit(&rr->rrShapeObject);
                }
                break;
            case SHPvkSTRING:
                // The text that a drawing shape shows is the shape's text
                // when it has no text box of its own.
                if (ds && name == "gtextUNICODE" && !ds->dsText && !rr->rrShapeValue.empty())
                    res = docShapeTextFromString(rr, ds, rr->rrShapeValue);
                break;
            default:
                // The properties without a use here are read and dropped.
                break;
            }
        }
    }
    docObjectClean(&rr->rrShapeObject);
    docObjectInit(&rr->rrShapeObject);
    rr->rrShapeName.clear();
    rr->rrShapeValue.clear();
    rr->rrShapeNameSet = rr->rrShapeValueSet = rr->rrShapePictureSet = 0;
    return res;
}

// The picture of a "pib" value is complete.
int docRtfShapePicture(RtfReader* rr)
{
    docObjectClean(&rr->rrShapeObject);
    rr->rrShapeObject = rr->rrObject;
    docObjectInit(&rr->rrObject);
    rr->rrShapePictureSet = 1;
    return 0;
}
