// The font map (PostScript names to font files and aliases, in Ghostscript's
// Fontmap form) and the Type 1 map (the X11 names of the faces, in the form of
// an X11 fonts.dir file).
#include "appUtil/appLog.h"
#include "appUtil/appSystem.h"
#include "appUtil/psFontCatalog.h"
#include "appUtil/sioFileio.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Limits both the nesting of map files and the length of a chain of aliases, either of which could
// otherwise run in a circle without end.
#define FONTMAP_MAX_DEPTH 20
// In characters, for file names and PostScript names alike: 199 are accepted, and a further one
// makes the reading fail.
#define FONTMAP_MAX_NAME 199

namespace
{
// Process-wide: read once, never freed before the process ends (and never
// destroyed, so that the entries stay reachable to the end).
std::vector<FontmapEntry>& fontmapEntries = *new std::vector<FontmapEntry>;
// Number of map files open inside one another; readMapFile raises it after opening a file and
// lowers it on success and failure alike.
int fontmapDepth;

// A reader with one character of look-ahead. The functions below find the first unused character
// in c and leave it so on success; next must be called once before c is first looked at.
struct MapReader
{
    SioInputStream* sis;
    int c; // the character under the cursor, -1 at the end

    void next() { c = sioInputGetCharacter(sis); }
};

// Skips white space and comments.
void skipSpace(MapReader* r)
{
    // Repeats because a comment may be followed by more space or another comment. The end of the
    // input also leaves the loop, as -1 is not a percent sign.
    for (;;)
    {
        while (r->c >= 0 && isspace(r->c))
            r->next();
        if (r->c != '%')
            return;
        while (r->c >= 0 && r->c != '\n')
            r->next();
    }
}

// The text up to the closing parenthesis; the cursor then stands after it.
int readParenthesized(MapReader* r, std::string* out)
{
    // Steps over the opening parenthesis, which the caller has already seen under the cursor.
    r->next();
    out->clear();
    // The first closing parenthesis ends the text. Spaces inside are kept, and an empty pair gives
    // an empty string without an error.
    while (r->c >= 0 && r->c != ')')
    {
        if (out->size() >= FONTMAP_MAX_NAME)
        {
            long l = static_cast<long>(out->size());
            APP_LOG(l);
            return -1;
        }
        *out += static_cast<char>(r->c);
        r->next();
    }
    if (r->c != ')')
    {
        int c = r->c;
        APP_LOG(c);
        return -1;
    }
    r->next();
    return 0;
}

// A PostScript name after its slash, up to white space or a delimiter.
int readName(MapReader* r, std::string* out)
{
    r->next();
    out->clear();
    // The delimiter stays under the cursor for the caller, so "/A/B;" reads as two names. The end
    // must be tested first, as -1 is no character to look for; a zero byte ends the name too,
    // since strchr finds the terminator.
    while (r->c >= 0 && !isspace(r->c) && !strchr("()/;%", r->c))
    {
        if (out->size() >= FONTMAP_MAX_NAME)
        {
            long l = static_cast<long>(out->size());
            APP_LOG(l);
            return -1;
        }
        *out += static_cast<char>(r->c);
        r->next();
    }
    // Unlike the text in parentheses, a name may not be empty: a slash followed by a space is an
    // error.
    if (out->empty())
    {
        int c = r->c;
        APP_LOG(c);
        return -1;
    }
    return 0;
}

// Declared ahead because runLibFile and readMapFile call each other.
int readMapFile(const char* filename);

// Handles a line of the form "(name) .runlibfile" by reading that map at this point, so its
// entries come before those further down in the current file.
int runLibFile(MapReader* r, const char* filename)
{
    std::string name;
    if (readParenthesized(r, &name))
        return -1;
    // Only blanks and tabs are passed over, so the word must stand on the same line as the name.
    while (r->c == ' ' || r->c == '\t')
        r->next();
    const char* word = ".runlibfile";
    for (int l = 0; word[l]; l++)
    {
        if (r->c != word[l])
        {
            int c = r->c;
            APP_LOG(l, c);
            return -1;
        }
        r->next();
    }
    // Nothing but white space may follow the word on its line.
    while (r->c >= 0 && r->c != '\n')
    {
        if (!isspace(r->c))
        {
            int c = r->c;
            APP_LOG(c);
            return -1;
        }
        r->next();
    }
    char scratch[1000];
    if (utilAbsoluteFileName(scratch, sizeof scratch, name.c_str(), 1, filename) < 0)
    {
        APP_LOG(filename, name.c_str());
        return -1;
    }
    // A map that does not exist is passed over as a success, while one that exists and cannot be
    // read fails the whole reading.
    if (appFileExists(scratch) == 0 && readMapFile(scratch))
    {
        const char* runfile = scratch;
        APP_LOG(runfile);
        return -1;
    }
    return 0;
}

// Reads "/From (file) ;" or "/From /Other ;". The character that opens the second part decides
// whether it is a file or an alias. Nothing is added to the list until the semicolon has been
// seen.
int entry(MapReader* r)
{
    std::string from, to;
    if (readName(r, &from))
        return -1;
    skipSpace(r);
    int toIsName;
    if (r->c == '(')
    {
        toIsName = 0;
        if (readParenthesized(r, &to))
        {
            APP_LOG(from.c_str());
            return -1;
        }
    }
    else if (r->c == '/')
    {
        toIsName = 1;
        if (readName(r, &to))
            return -1;
    }
    else
    {
        int c = r->c;
        APP_LOG(c);
        return -1;
    }
    skipSpace(r);
    if (r->c != ';')
    {
        int c = r->c;
        APP_LOG(c);
        return -1;
    }
    r->next();
    FontmapEntry fe;
    fe.feFrom = strdup(from.c_str());
    fe.feTo = strdup(to.c_str());
    fe.feToIsName = toIsName;
    // One copy may have succeeded; free accepts a null pointer, so both can be passed to it.
    if (!fe.feFrom || !fe.feTo)
    {
        APP_LOG(fe.feFrom, fe.feTo);
        free(fe.feFrom);
        free(fe.feTo);
        return -1;
    }
    fontmapEntries.push_back(fe);
    return 0;
}

// Chooses by the first character of each item: a parenthesis for another map, a slash for an
// entry; a lone semicolon is skipped. The first error ends the reading, and entries added before
// it stay in the list.
int readMapFile(const char* filename)
{
    // Twenty files may be open inside one another. The next is refused, and that failure passes up
    // through each runLibFile.
    if (fontmapDepth >= FONTMAP_MAX_DEPTH)
    {
        int recursive = fontmapDepth;
        APP_LOG(recursive);
        return -1;
    }
    SioInputStream* f = sioFileInputCreate(filename);
    if (!f)
    {
        APP_LOG(filename, f);
        return -1;
    }
    fontmapDepth++;
    MapReader r{f, 0};
    r.next();
    int rval = 0;
    for (;;)
    {
        skipSpace(&r);
        if (r.c < 0)
            break;
        if (r.c == '(')
            rval = runLibFile(&r, filename);
        else if (r.c == '/')
            rval = entry(&r);
        else if (r.c == ';')
            r.next();
        else
        {
            int c = r.c;
            APP_LOG(c);
            rval = -1;
        }
        if (rval)
            break;
    }
    fontmapDepth--;
    sioInputClose(f);
    return rval;
}
} // namespace

int utilFontmapRead(const char* filename)
{
    // The file name matters only while the list is empty; a map that gave no entries is read again
    // at the next call.
    if (!fontmapEntries.empty())
        return 0;
    fontmapDepth = 0;
    return readMapFile(filename);
}

// Follows aliases until an entry names a file: with "/A /B ;" and "/B (b.t1) ;", A leads to B and
// then to b.t1. The first entry of a name counts. NULL when a name in the chain has no entry; the
// string returned belongs to the list.
const char* utilFontmapFile(const char* from)
{
    const char* name = from;
    // Allows 21 lookups, which is 20 aliases and the file at their end. A circle of aliases runs
    // out of turns and gives NULL.
    for (int turn = 0; turn <= FONTMAP_MAX_DEPTH; turn++)
    {
        const FontmapEntry* found = nullptr;
        for (const FontmapEntry& fe : fontmapEntries)
            if (!strcmp(fe.feFrom, name))
            {
                found = &fe;
                break;
            }
        if (!found)
            return nullptr;
        if (!found->feToIsName)
            return found->feTo;
        name = found->feTo;
    }
    int turn = FONTMAP_MAX_DEPTH;
    APP_LOG(turn, from);
    return nullptr;
}

// Changes the line: "a.pfb -x-y" is cut after "a.pfb", and the offset and length become 6 and 4.
// Both are set only when the result is 0.
int utilX11FontLine(char* line, int* x11Offset, int* x11Length, int lineNumber)
{
    int i = 0;
    while (line[i] && !isspace(static_cast<unsigned char>(line[i])))
        i++;
    int end = i;
    while (line[i] && isspace(static_cast<unsigned char>(line[i])))
        i++;
    // There is only one field. It is accepted just as the count on the first line, such as "35";
    // an empty line is refused because digits needs at least one character.
    if (!line[i])
    {
        bool digits = end > 0;
        for (int k = 0; k < end; k++)
            digits = digits && isdigit(static_cast<unsigned char>(line[k]));
        if (lineNumber == 0 && digits)
            return 1;
        const char* scratch = line;
        APP_LOG(lineNumber, scratch);
        return -1;
    }
    line[end] = 0;
    int len = static_cast<int>(strlen(line + i));
    // A white space character at the end is left out of the length but stays in the line, so the
    // caller must go by the length and not by the terminating zero.
    if (len > 0 && isspace(static_cast<unsigned char>(line[i + len - 1])))
        len--;
    *x11Offset = i;
    *x11Length = len;
    return 0;
}

int utilT1EntriesAdd(PsFontFace* aft, int x11Length, const char* x11Name)
{
    std::string name(x11Name, x11Length);
    int enc = utilEncodingOfX11Name(name.c_str());
    // The first name found for an encoding is kept. A name of no known encoding is passed over
    // without an error.
    if (enc >= 0 && enc < ENCODINGps_COUNT && !aft->aftXQueryFormats[enc])
    {
        aft->aftXQueryFormats[enc] = strdup(name.c_str());
        if (!aft->aftXQueryFormats[enc])
        {
            APP_LOG(aft->aftXQueryFormats[enc]);
            return -1;
        }
    }
    // A font with an encoding of its own also takes the first name offered to it, whatever
    // encoding that name has.
    if (aft->aftFontInfo && aft->aftFontInfo->afiFontSpecific && !aft->aftFontSpecificQueryFormat)
    {
        aft->aftFontSpecificQueryFormat = strdup(name.c_str());
        if (!aft->aftFontSpecificQueryFormat)
        {
            APP_LOG(aft->aftFontSpecificQueryFormat);
            return -1;
        }
    }
    return 0;
}

// Compares each good line with the faces of all the families and does not stop at a match, so a
// font used in several faces gets the name in each. A bad line makes the result -1 but the lines
// after it are still read; lack of memory ends the reading at once.
int utilT1EntriesRead(const char* t1MapFile, int useFontmap, const PostScriptFontList* psfl)
{
    FILE* xfontDir = fopen(t1MapFile, "r");
    if (!xfontDir)
    {
        APP_LOG(t1MapFile, xfontDir);
        return -1;
    }
    int rval = 0;
    char scratch[256];
    for (int line = 0; fgets(scratch, sizeof scratch, xfontDir); line++)
    {
        size_t l = strlen(scratch);
        if (l > 0 && scratch[l - 1] == '\n')
            scratch[--l] = 0;
        // Taken off after the newline, so that lines ending in a carriage return and a newline are
        // read as well.
        if (l > 0 && scratch[l - 1] == '\r')
            scratch[--l] = 0;
        int offset, x11Length;
        int res = utilX11FontLine(scratch, &offset, &x11Length, line);
        if (res < 0)
        {
            APP_LOG(scratch);
            rval = -1;
            continue;
        }
        if (res > 0)
            continue;
        for (int f = 0; f < psfl->psflFamilyCount; f++)
        {
            PsFontFamily* aff = &psfl->psflFamilies[f];
            for (int i = 0; i < aff->affFaceCount; i++)
            {
                PsFontFace* aft = &aff->affFaces[i];
                const char* name = aft->aftFontInfo ? aft->aftFontInfo->afiFontName : nullptr;
                if (!name)
                    continue;
                // The first field is then compared with the file the font map gives for the font.
                // A font the map does not lead to a file is still compared by its own name.
                if (useFontmap)
                    if (const char* file = utilFontmapFile(name))
                        name = file;
                // This compares the first field only, because utilX11FontLine has put a zero after
                // it.
                if (strcmp(name, scratch))
                    continue;
                if (utilT1EntriesAdd(aft, x11Length, scratch + offset))
                {
                    APP_LOG(x11Length);
                    fclose(xfontDir);
                    return -1;
                }
            }
        }
    }
    fclose(xfontDir);
    return rval;
}
