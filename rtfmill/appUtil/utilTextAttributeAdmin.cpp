/*
 * Gives each distinct set of text properties a small number and hands the set back for that
 * number. A lookup walks a tree with one level per property, in enum order, and adds the nodes it
 * lacks; the leaf holds the number. The attributes themselves lie in fixed-size pages indexed by
 * that number, so the way back needs no search. A store must be initialised before use, and
 * cleaning it leaves it empty and ready for use again.
 */
#include "appUtil/appLog.h"
#include "appUtil/utilTextAttribute.h"

#include <cstdlib>
#include <cstring>

// Added only to the numbers that textAttributeForAll passes on; the tree and
// textAttributeGetByNumber work with unshifted ones.
int textAttributeNumberOffset = 0;

void textAttributeInit(TextAttribute* ta)
{
    memset(ta, 0, sizeof *ta);
    // Zero is a usable font number, so a missing font needs a value of its own.
    ta->taFontNumber = -1;
}

int textAttributeGetProperty(const TextAttribute* ta, int prop)
{
    switch (prop)
    {
    case TAprop_FONT_NUMBER:
        return ta->taFontNumber;
    case TAprop_FONTSIZE:
        return ta->taFontSizeHalfPoints;
    case TAprop_FONTBOLD:
        return ta->taFontIsBold;
    case TAprop_FONTSLANTED:
        return ta->taFontIsSlanted;
    case TAprop_TEXTUNDERLINED:
        return ta->taTextIsUnderlined;
    case TAprop_SUPERSUB:
        return ta->taSuperSub;
    case TAprop_SMALLCAPS:
        return ta->taSmallCaps;
    case TAprop_CAPITALS:
        return ta->taCapitals;
    case TAprop_STRIKETHROUGH:
        return ta->taHasStrikethrough;
    case TAprop_TEXT_COLOR:
        return ta->taTextColorNumber;
    case TAprop_TEXT_STYLE:
        return ta->taTextStyleNumber;
    default:
        APP_LOG(prop);
        return -1;
    }
}

void textAttributeSetProperty(TextAttribute* ta, int prop, int value)
{
    switch (prop)
    {
    case TAprop_FONT_NUMBER:
        ta->taFontNumber = static_cast<short>(value);
        break;
    case TAprop_FONTSIZE:
        ta->taFontSizeHalfPoints = static_cast<short>(value);
        break;
    case TAprop_FONTBOLD:
        ta->taFontIsBold = value != 0;
        break;
    case TAprop_FONTSLANTED:
        ta->taFontIsSlanted = value != 0;
        break;
    case TAprop_TEXTUNDERLINED:
        ta->taTextIsUnderlined = value != 0;
        break;
    case TAprop_SUPERSUB:
        // The field is two bits wide: a value of 5 is kept as 1.
        ta->taSuperSub = static_cast<unsigned>(value) & 3;
        break;
    case TAprop_SMALLCAPS:
        ta->taSmallCaps = value != 0;
        break;
    case TAprop_CAPITALS:
        ta->taCapitals = value != 0;
        break;
    case TAprop_STRIKETHROUGH:
        ta->taHasStrikethrough = value != 0;
        break;
    case TAprop_TEXT_COLOR:
        ta->taTextColorNumber = static_cast<short>(value);
        break;
    case TAprop_TEXT_STYLE:
        ta->taTextStyleNumber = static_cast<short>(value);
        break;
    default:
        APP_LOG(prop);
        break;
    }
}

// Copies the properties selected in update whose values differ. Bits are only added to changed,
// never cleared, so a caller can gather the changes of several updates in one mask.
void textAttributeUpdate(PropertyMask* changed, TextAttribute* target, const TextAttribute* source,
                         const PropertyMask* update)
{
    for (int prop = 0; prop < TAprop_COUNT; prop++)
    {
        if (!propMaskIsSet(update, prop))
            continue;
        int value = textAttributeGetProperty(source, prop);
        if (value == textAttributeGetProperty(target, prop))
            continue;
        textAttributeSetProperty(target, prop, value);
        propMaskAdd(changed, prop);
    }
}

// Frees nothing: a store that already holds attributes goes through textAttributeListClean
// instead.
void textAttributeListInit(TextAttributeStore* tal)
{
    tal->talCount = 0;
    tal->talPages = nullptr;
    memset(&tal->talRoot, 0, sizeof tal->talRoot);
    tal->talRoot.tanNumber = -1;
    textAttributeInit(&tal->talLast);
    tal->talLastNumber = -1;
}

// Every field of the attribute, as the properties name them.
static bool textAttributeSame(const TextAttribute* a, const TextAttribute* b)
{
    // Compared by field, not with memcmp, because the unused bits beside the bit-fields may differ
    // between equal attributes. A field left out here would let textAttributeNumber return the
    // number of a different attribute.
    return a->taFontNumber == b->taFontNumber &&
           a->taFontSizeHalfPoints == b->taFontSizeHalfPoints &&
           a->taTextColorNumber == b->taTextColorNumber &&
           a->taTextStyleNumber == b->taTextStyleNumber && a->taFontIsBold == b->taFontIsBold &&
           a->taFontIsSlanted == b->taFontIsSlanted &&
           a->taTextIsUnderlined == b->taTextIsUnderlined && a->taSmallCaps == b->taSmallCaps &&
           a->taHasStrikethrough == b->taHasStrikethrough && a->taCapitals == b->taCapitals &&
           a->taSuperSub == b->taSuperSub;
}

// Children lie by value in one array, so each is emptied first and the array then freed once. The
// node itself belongs to its parent's array or to the store.
static void textAttributeNodeClean(TextAttributeNode* node)
{
    for (int i = 0; i < node->tanChildCount; i++)
        textAttributeNodeClean(&node->tanChildren[i]);
    free(node->tanChildren);
}

void textAttributeListClean(TextAttributeStore* tal)
{
    // Rounds up to count a partly filled page: 257 attributes give 2 pages.
    int pages = (tal->talCount + TA_PAGE_SIZE - 1) / TA_PAGE_SIZE;
    for (int p = 0; p < pages; p++)
        free(tal->talPages[p]);
    free(tal->talPages);
    textAttributeNodeClean(&tal->talRoot);
    textAttributeListInit(tal);
}

static int textAttributeLookUp(TextAttributeStore* tal, const TextAttribute* ta);

int textAttributeNumber(TextAttributeStore* tal, const TextAttribute* ta)
{
    // The number is tested first, since a fresh talLast equals a default attribute and would match
    // without ever having been numbered.
    if (tal->talLastNumber >= 0 && textAttributeSame(&tal->talLast, ta))
        return tal->talLastNumber;
    int n = textAttributeLookUp(tal, ta);
    // A failure is not remembered, so the previous shortcut stays valid and the next call tries
    // again.
    if (n >= 0)
    {
        tal->talLast = *ta;
        tal->talLastNumber = n;
    }
    return n;
}

static int textAttributeLookUp(TextAttributeStore* tal, const TextAttribute* ta)
{
    TextAttributeNode* node = &tal->talRoot;
    for (int prop = 0; prop < TAprop_COUNT; prop++)
    {
        int propval = textAttributeGetProperty(ta, prop);
        if (propval < 0)
        {
            // -1 (no font) is the common case; it shares the slot of 0 only when
            // the font number is absent, so shift the font property by one.
            if (!(prop == TAprop_FONT_NUMBER && propval == -1))
            {
                APP_LOG(prop, propval);
                propval = -1;
            }
        }
        if (prop == TAprop_FONT_NUMBER)
            propval++;
        if (propval < 0)
            propval = 0;
        if (propval > TA_MAX_PROPERTY_VALUE + 1)
        {
            APP_LOG(prop, propval);
            return -1;
        }
        // Finds the first child whose value is not below propval, which is also where a new one
        // belongs. With children 0, 24 and 28, looking for 26 ends at lo = 2, just before 28.
        int lo = 0, hi = node->tanChildCount;
        while (lo < hi)
        {
            int mid = (lo + hi) / 2;
            if (node->tanChildren[mid].tanValue < propval)
                lo = mid + 1;
            else
                hi = mid;
        }
        if (lo == node->tanChildCount || node->tanChildren[lo].tanValue != propval)
        {
            // May move the children, so no pointer to one of them may be kept across an insertion.
            // On failure the old array still belongs to the node.
            TextAttributeNode* fresh = static_cast<TextAttributeNode*>(
                realloc(node->tanChildren, (node->tanChildCount + 1) * sizeof(TextAttributeNode)));
            if (!fresh)
            {
                APP_LOG(fresh);
                return -1;
            }
            memmove(&fresh[lo + 1], &fresh[lo], (node->tanChildCount - lo) * sizeof fresh[0]);
            memset(&fresh[lo], 0, sizeof fresh[lo]);
            fresh[lo].tanValue = propval;
            fresh[lo].tanNumber = -1;
            node->tanChildren = fresh;
            node->tanChildCount++;
        }
        node = &node->tanChildren[lo];
    }
    // A node just added is zeroed and so not yet a leaf; a leaf here means that the attribute has
    // its number already.
    if (node->tanIsLeaf)
        return node->tanNumber;

    int page = tal->talCount / TA_PAGE_SIZE;
    // A page is added only when the earlier ones are full: number 256 opens page 1 at slot 0.
    // Growing moves only the array of page pointers, not the stored attributes.
    if (tal->talCount % TA_PAGE_SIZE == 0)
    {
        TextAttribute** pages = static_cast<TextAttribute**>(
            realloc(tal->talPages, (page + 1) * sizeof(TextAttribute*)));
        if (!pages)
        {
            APP_LOG(tal->talCount);
            return -1;
        }
        // Stored before the page is allocated, as realloc may have released the old array. If
        // malloc then fails, talCount is unchanged and the next new attribute tries the same page
        // again.
        tal->talPages = pages;
        tal->talPages[page] =
            static_cast<TextAttribute*>(malloc(TA_PAGE_SIZE * sizeof(TextAttribute)));
        if (!tal->talPages[page])
        {
            APP_LOG(page, tal->talPages[page]);
            return -1;
        }
    }
    tal->talPages[page][tal->talCount % TA_PAGE_SIZE] = *ta;
    // Marked only once the attribute is stored, so a path left by a failed call can still be
    // numbered later.
    node->tanIsLeaf = 1;
    node->tanNumber = tal->talCount;
    return tal->talCount++;
}

void textAttributeGetByNumber(TextAttribute* ta, const TextAttributeStore* tal, int n)
{
    // An unknown number leaves the caller's attribute as it was.
    if (n < 0 || n >= tal->talCount)
        return;
    int page = n / TA_PAGE_SIZE;
    if (!tal->talPages[page])
    {
        APP_LOG(tal->talPages[page]);
        textAttributeInit(ta);
        return;
    }
    *ta = tal->talPages[page][n % TA_PAGE_SIZE];
}

void textAttributeForAll(const TextAttributeStore* tal, TextAttributeFunction f, void* through)
{
    for (int n = 0; n < tal->talCount; n++)
    {
        TextAttribute ta;
        textAttributeGetByNumber(&ta, tal, n);
        f(&ta, n + textAttributeNumberOffset, through);
    }
}
