// The character formatting of a run of text, and the per-document numbering of
// distinct attributes: text runs keep only the number.
#pragma once

#include "appUtil/utilPropMask.h"

enum TextProperty
{
    TAprop_FONT_NUMBER = 0,
    TAprop_FONTSIZE,
    TAprop_FONTBOLD,
    TAprop_FONTSLANTED,
    TAprop_TEXTUNDERLINED,
    TAprop_SUPERSUB,
    TAprop_SMALLCAPS,
    TAprop_CAPITALS,
    TAprop_STRIKETHROUGH,
    TAprop_TEXT_COLOR,
    TAprop_TEXT_STYLE,
    TAprop_COUNT
};

// Values of a property that size the numbering's arrays are bounded: larger or
// negative ones from a document are refused.
#define TA_MAX_PROPERTY_VALUE 32767

struct TextAttribute
{
    short taFontNumber;
    short taFontSizeHalfPoints;
    short taTextColorNumber;
    short taTextStyleNumber;
    unsigned int taFontIsBold : 1;
    unsigned int taFontIsSlanted : 1;
    unsigned int taTextIsUnderlined : 1;
    unsigned int taSmallCaps : 1;
    unsigned int taHasStrikethrough : 1;
    unsigned int taCapitals : 1;
    unsigned int taSuperSub : 2;
};

#define TEXTvaSUPERSCRIPT 1
#define TEXTvaSUBSCRIPT 2

void textAttributeInit(TextAttribute* ta);
int textAttributeGetProperty(const TextAttribute* ta, int prop);
void textAttributeSetProperty(TextAttribute* ta, int prop, int value);
void textAttributeUpdate(PropertyMask* changed, TextAttribute* target, const TextAttribute* source,
                         const PropertyMask* update);

// A node of the numbering's search tree: one level per property. Children are
// kept sparse, sorted by the property value they stand for, so a tree holds
// one node per distinct prefix whatever the values are.
struct TextAttributeNode
{
    int tanIsLeaf;
    int tanValue; // the property value of the parent's level this node stands for
    int tanChildCount;
    TextAttributeNode* tanChildren; // inner nodes, in increasing tanValue
    int tanNumber;                  // leaves; -1 until numbered
};

struct TextAttributeStore
{
    int talCount;
    TextAttribute** talPages;
    TextAttributeNode talRoot;
    // The attribute numbered last and its number (-1: none): text asks for
    // the number of the same attribute character after character.
    TextAttribute talLast;
    int talLastNumber;
};

#define TA_PAGE_SIZE 256

extern int textAttributeNumberOffset;

void textAttributeListInit(TextAttributeStore* tal);
void textAttributeListClean(TextAttributeStore* tal);
int textAttributeNumber(TextAttributeStore* tal, const TextAttribute* ta);
void textAttributeGetByNumber(TextAttribute* ta, const TextAttributeStore* tal, int n);
typedef void (*TextAttributeFunction)(const TextAttribute* ta, int n, void* through);
void textAttributeForAll(const TextAttributeStore* tal, TextAttributeFunction f, void* through);
