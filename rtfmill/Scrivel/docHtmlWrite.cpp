// The HTML page: head, style classes, body paragraphs, tables, links and notes.
#include "Scrivel/docHtmlWrite.h"
#include "Scrivel/docTreeDump.h"
#include "Scrivel/docShape.h"

#include "Scrivel/docCodepage.h"
#include "Scrivel/docFieldCalculate.h"
#include "Scrivel/docPageFrame.h"
#include "appUtil/appLog.h"
#include "appUtil/appSystem.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// Writes a document as one HTML page, or as a MIME body whose first part is that page. Control
// starts in docHtmlWriteDocumentAs, which writes the head with its style classes, walks the body
// tree, then the notes, and then has the picture files written. The functions share one
// HtmlWriter: its column guides where lines break, its current class tells which SPAN is open, and
// its counters tell whether the output is inside a link, a bookmark, a page reference or a note.
// Pictures get their names while the page is written, so their files can only follow it.
void docHtmlWriterInit(HtmlWriter* hw)
{
    hw->hwcSos = nullptr;
    hw->hwcDocument = nullptr;
    hw->hwcFilename = nullptr;
    hw->hwcAsMimeAggregate = 0;
    hw->hwcMimeBoundary.clear();
    hw->hwcBaselength = 0;
    hw->hwcDirectoryLength = 0;
    hw->hwcInHyperlink = 0;
    hw->hwcInBookmark = 0;
    hw->hwcInPageref = 0;
    hw->hwcBytesInLink = 0;
    hw->hwcHyperlinkHasAnchor = 0;
    hw->hwcInTable = 0;
    hw->hwcColumn = 0;
    hw->hwcImageCount = 0;
    hw->hwcNoteRefCount = 0;
    hw->hwcNoteDefCount = 0;
    hw->hwcInNote = 0;
    // Class -1 stands for no open SPAN; docHtmlChangeSpan relies on it to know whether there is an
    // end tag to write.
    hw->hwcCurrentClass = -1;
    hw->hwcEncoder = nullptr;
    // Taken relative to the working directory unless docHtmlWriteDocumentAs finds a directory in
    // the page's file name and puts it in front.
    hw->hwcPictureFolder = "imgs";
    // The first row of the table whose edges are cached, used as the key of the cache in
    // docTableColumnEdges; null means that nothing is cached yet.
    hw->hwcEdgesOfTable = nullptr;
    hw->hwcTableEdges.clear();
}

// Releases the encoder only. The output stream and the document were handed in by the caller and
// stay the caller's to close.
void docHtmlWriterClean(HtmlWriter* hw)
{
    docEncoderClose(hw->hwcEncoder);
    hw->hwcEncoder = nullptr;
}

void docHtmlPutString(const char* s, HtmlWriter* hw)
{
    // A line must not begin with a dash: in a MIME body a line that starts with two of them could
    // be read as a part boundary. The extra blank is harmless to the page, and docHtmlEscapeText
    // does the same for text that it writes byte by byte.
    if (hw->hwcColumn == 0 && s[0] == '-')
    {
        sioOutputPutCharacter(' ', hw->hwcSos);
        hw->hwcColumn++;
    }
    sioOutputPutString(s, hw->hwcSos);
    // The column counts bytes, not characters shown. Code that writes to the stream directly has
    // to add to the column itself, or the line breaking that depends on it drifts.
    hw->hwcColumn += static_cast<int>(strlen(s));
}

void docHtmlNewline(HtmlWriter* hw)
{
    // A MIME body needs CR LF line ends, a page in a file only LF. Line ends inside the page go
    // through here so that the column returns to zero with them.
    if (hw->hwcAsMimeAggregate)
        sioOutputPutCharacter('\r', hw->hwcSos);
    sioOutputPutCharacter('\n', hw->hwcSos);
    hw->hwcColumn = 0;
}

void docHtmlWriteAttribute(HtmlWriter* hw, const char* name, const char* value)
{
    // Inside a tag a line end separates attributes as well as a blank does, so the one or the
    // other is written. Only the name and five more bytes are weighed against column 76, so a long
    // value may still run over. The value goes out as it stands: quotes and escaping are up to the
    // caller.
    if (hw->hwcColumn > 1 && hw->hwcColumn + static_cast<int>(strlen(name)) + 5 > 76)
        docHtmlNewline(hw);
    else
        docHtmlPutString(" ", hw);
    docHtmlPutString(name, hw);
    docHtmlPutString("=", hw);
    docHtmlPutString(value, hw);
}

// A number in decimal after an optional prefix, ended by a zero byte, as
// snprintf(out, 24, "%s%d") writes it: written per cell and per span, where
// the formatted print was a good part of writing a table.
static void docHtmlDecimal(char out[24], const char* prefix, int value)
{
    // The prefix may have at most 12 bytes: a sign, ten digits and the zero byte take up the rest
    // of the 24.
    size_t k = strlen(prefix);
    memcpy(out, prefix, k);
    // The work is done on an unsigned magnitude, since the lowest int has no positive counterpart:
    // 0u minus its unsigned value still gives 2147483648.
    unsigned magnitude = static_cast<unsigned>(value);
    if (value < 0)
    {
        out[k++] = '-';
        magnitude = 0u - magnitude;
    }
    char digits[10];
    int n = 0;
    // The digits come out lowest first and are then copied in reverse: prefix "t" with 305
    // collects 5, 0, 3 and ends as "t305". Testing at the end of the loop makes the value 0 give
    // one digit.
    do
    {
        digits[n++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    while (n > 0)
        out[k++] = digits[--n];
    out[k] = '\0';
}

// The number of columns is the caller's estimate of what the format will print, not a measured
// length. It serves only to decide where lines break.
static void docHtmlPrintf(HtmlWriter* hw, int columns, const char* format, int value)
{
    sioOutputPrintf(hw->hwcSos, format, value);
    hw->hwcColumn += columns;
}

// "&#n;" for a code point: the reference of every character the code page
// lacks (all the Chinese text of most documents), so no formatted print.
static int docHtmlCharacterReference(char ref[16], uint32_t cp)
{
    // The highest 32-bit value has ten digits, so a reference takes at most 13 bytes. It is not
    // ended by a zero byte: the caller must use the returned length. Code point 0x4E2D is 20013
    // and gives "&#20013;" with length 8.
    char digits[10];
    int n = 0;
    do
    {
        digits[n++] = static_cast<char>('0' + cp % 10);
        cp /= 10;
    } while (cp);
    int k = 0;
    ref[k++] = '&';
    ref[k++] = '#';
    while (n > 0)
        ref[k++] = digits[--n];
    ref[k++] = ';';
    return k;
}

// Text goes out in the document's code page; a character the code page cannot
// hold becomes a character reference.
void docHtmlEscapeText(const std::string& s, size_t from, size_t count, HtmlWriter* hw)
{
    size_t pos = from;
    size_t end = from + count;
    SioOutputStream* sos = hw->hwcSos;
    // ASCII bytes are handled one at a time, anything else one whole code point at a time. Quotes
    // are escaped too, so the same function serves for text between tags and for attribute values
    // in double quotes.
    while (pos < end)
    {
        unsigned char b = static_cast<unsigned char>(s[pos]);
        if (b < 0x80)
        {
            pos++;
            switch (b)
            {
            case '"': sioOutputPutString("&quot;", sos); hw->hwcColumn += 6; break;
            case '&': sioOutputPutString("&amp;", sos); hw->hwcColumn += 5; break;
            case '<': sioOutputPutString("&lt;", sos); hw->hwcColumn += 4; break;
            case '>': sioOutputPutString("&gt;", sos); hw->hwcColumn += 4; break;
            case '-':
                if (hw->hwcColumn == 0)
                {
                    sioOutputPutCharacter(' ', sos);
                    hw->hwcColumn++;
                }
                sioOutputPutCharacter('-', sos);
                hw->hwcColumn++;
                break;
            default:
                // Control bytes (object placeholders) are not text.
                if (b >= 0x20 || b == '\t')
                {
                    sioOutputPutCharacter(b, sos);
                    hw->hwcColumn++;
                }
                break;
            }
            continue;
        }
        // This call moves pos past the bytes of the character; the loop has no other step forward
        // for bytes from 0x80 up.
        uint32_t cp = docNextCodePoint(s, &pos);
        char bytes[8];
        // Without an encoder the count is 0, so a character outside ASCII always takes the
        // reference branch below and the output stays plain ASCII.
        int n = hw->hwcEncoder ? docEncodeCodePoint(hw->hwcEncoder, cp, bytes) : 0;
        if (n > 0)
        {
            sioOutputWriteBytes(sos, reinterpret_cast<unsigned char*>(bytes), n);
            hw->hwcColumn += n;
        }
        else
        {
            char ref[16];
            int k = docHtmlCharacterReference(ref, cp);
            sioOutputWriteBytes(sos, reinterpret_cast<unsigned char*>(ref), k);
            hw->hwcColumn += k;
        }
    }
}

static void docHtmlEscapeAll(const std::string& s, HtmlWriter* hw)
{
    docHtmlEscapeText(s, 0, s.size(), hw);
}

// Font names and families go into the style sheet: characters that could end
// the string or the style element are left out.
static std::string cssSafe(const char* name)
{
    std::string out;
    for (const char* p = name; *p; p++)
    {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c < 0x20 || c == '"' || c == '\\' || c == '<' || c == '>' || c == '{' || c == '}' ||
            c == ';')
            continue;
        out.push_back(static_cast<char>(c));
    }
    return out;
}

static int docHtmlFontFamilyValue(std::string& value, const DocFont* df)
{
    // A hint is put between one pair of quotes, so the ones with two names carry the inner quotes
    // and comma themselves. A font X of family "froman" gives "X","Times","Times New Roman",serif.
    // The generic name stays unquoted because it is a CSS keyword, and a null one is left out.
    static const struct
    {
        const char* word;
        const char* hint;
        const char* generic;
    } families[] = {
        {"froman", "Times\",\"Times New Roman", "serif"},
        {"fswiss", "Helvetica\",\"Arial", "sans-serif"},
        {"fscript", "Zapf-Chancery", "cursive"},
        {"fdecor", "Zapf-Chancery", "cursive"},
        {"fmodern", "Courier", "monospace"},
        {"ftech", "Symbol", nullptr},
    };
    if (!df->dfName)
        return -1;
    value = "\"" + cssSafe(df->dfName) + "\"";
    if (df->dfFamilyStyle)
        for (const auto& f : families)
            if (!strcmp(df->dfFamilyStyle, f.word))
            {
                value += ",\"";
                value += f.hint;
                value += "\"";
                if (f.generic)
                {
                    value += ",";
                    value += f.generic;
                }
                break;
            }
    // A value over 149 bytes is refused as a whole rather than cut, as a cut could fall inside a
    // quoted name. The caller then writes the class without a font-family.
    if (value.size() > 149)
    {
        APP_LOG(value.size());
        return -1;
    }
    return 0;
}

static void docHtmlWriteStyleClass(const TextAttribute* ta, int n, void* through)
{
    // Runs number attributes past the block of a run as its first attribute,
    // so no rule is written for them: it would fall into another run's block.
    if (n - textAttributeNumberOffset >= DOC_MAX_TEXT_ATTRIBUTES)
        return;
    HtmlWriter* hw = static_cast<HtmlWriter*>(through);
    const DocumentProperties* dp = &hw->hwcDocument->bdProperties;
    SioOutputStream* sos = hw->hwcSos;
    // The page's line ends: CR LF in a MIME body.
    const char* nl = hw->hwcAsMimeAggregate ? "\r\n" : "\n";
    // The class name is "t" and the attribute number, the same name that docHtmlChangeSpan puts on
    // a SPAN. Changing one without the other leaves the text unstyled.
    sioOutputPrintf(sos, "SPAN.t%d%s  {%s", n, nl, nl);
    int c = ta->taTextColorNumber;
    // Colour number 0 gets no rule, nor does a number beyond the colour table, so such text keeps
    // the colour set on BODY.
    if (c > 0 && c < static_cast<int>(dp->dpColors.size()))
        sioOutputPrintf(sos, "  color: #%02x%02x%02x;%s", dp->dpColors[c].r, dp->dpColors[c].g,
                        dp->dpColors[c].b, nl);
    int f = ta->taFontNumber;
    const DocFontList* dfl = &dp->dpFontList;
    std::string family;
    // The entry must carry its own index as its number before its name is used. A font that fails
    // this, or that has no usable name, leaves font-family out of the rule.
    if (f >= 0 && f < dfl->dflFontCount && dfl->dflFonts[f].dfDocFontNumber == f &&
        !docHtmlFontFamilyValue(family, &dfl->dflFonts[f]))
    {
        // The name in the page's code page; what it cannot hold as a CSS escape.
        std::string bytes;
        size_t pos = 0;
        while (pos < family.size())
        {
            uint32_t cp = docNextCodePoint(family, &pos);
            char enc[8];
            // With no encoder open, ASCII characters are copied as one byte and the others go to
            // the escape branch.
            int k = hw->hwcEncoder ? docEncodeCodePoint(hw->hwcEncoder, cp, enc) : (cp < 0x80);
            if (!hw->hwcEncoder && k)
                enc[0] = static_cast<char>(cp);
            if (k > 0)
                bytes.append(enc, k);
            else
            {
                char esc[16];
                // The blank after the hexadecimal digits ends the escape. Without it a following
                // character such as "a" or "5" would be read as one more digit. Code point 0x4E2D
                // becomes "\4e2d " in the style sheet.
                snprintf(esc, sizeof esc, "\\%x ", static_cast<unsigned>(cp));
                bytes += esc;
            }
        }
        sioOutputPrintf(sos, "  font-family: %s;%s", bytes.c_str(), nl);
    }
    if (ta->taFontIsBold)
        sioOutputPrintf(sos, "  font-weight: bold;%s", nl);
    if (ta->taFontIsSlanted)
        sioOutputPrintf(sos, "  font-style: italic;%s", nl);
    if (ta->taTextIsUnderlined)
        sioOutputPrintf(sos, "  text-decoration: underline;%s", nl);
    if (ta->taHasStrikethrough)
        sioOutputPrintf(sos, "  text-decoration: line-through;%s", nl);
    if (ta->taSmallCaps)
        sioOutputPrintf(sos, "  font-variant: small-caps;%s", nl);
    // The size is worked out in integer steps: 24 half points give v = 28, and 28 / 2 - 1 is
    // written as 13pt. For a superscript or subscript v is first cut to six tenths: 6 * 28 / 10 =
    // 16, which gives 7pt.
    int v = 6 * ta->taFontSizeHalfPoints / 5;
    if (ta->taSuperSub == TEXTvaSUPERSCRIPT)
    {
        sioOutputPrintf(sos, "  vertical-align: super;%s", nl);
        v = 6 * v / 10;
    }
    else if (ta->taSuperSub == TEXTvaSUBSCRIPT)
    {
        sioOutputPrintf(sos, "  vertical-align: sub;%s", nl);
        v = 6 * v / 10;
    }
    sioOutputPrintf(sos, "  font-size: %d%spt;%s", v / 2 - 1, "", nl);
    sioOutputPrintf(sos, "  }%s", nl);
    // The rule was printed past the column counter, but it ended with a line end, so the column is
    // truly zero here.
    hw->hwcColumn = 0;
}

static void docHtmlChangeSpan(HtmlWriter* hw, int n)
{
    // At most one SPAN of this kind is open at a time. Neighbouring runs with the same class share
    // it, and a negative number closes it without opening another. Call it with -1 before writing
    // an anchor's start or end tag or a picture, so that the SPAN does not straddle that tag.
    if (n == hw->hwcCurrentClass)
        return;
    if (hw->hwcCurrentClass >= 0)
        docHtmlPutString("</SPAN>", hw);
    if (n >= 0)
    {
        char value[24];
        docHtmlDecimal(value, "t", n);
        docHtmlPutString("<SPAN", hw);
        docHtmlWriteAttribute(hw, "CLASS", value);
        docHtmlPutString(">", hw);
    }
    hw->hwcCurrentClass = n;
}

static void docHtmlWriteBorder(HtmlWriter* hw, const char* name, const BorderProperties* bp)
{
    const DocumentProperties* dp = &hw->hwcDocument->bdProperties;
    docHtmlPutString(name, hw);
    docHtmlPutString(":", hw);
    // Twips are rounded to whole points, 20 to the point: a pen of 30 twips gives (30 + 10) / 20 =
    // 2pt.
    docHtmlPrintf(hw, 5, " %dpt", (bp->bpPenWideTwips + 10) / 20);
    docHtmlPutString(" solid", hw);
    if (bp->bpColor != 0 && bp->bpColor < static_cast<int>(dp->dpColors.size()))
    {
        const RGBColor& c = dp->dpColors[bp->bpColor];
        sioOutputPrintf(hw->hwcSos, " #%02x%02x%02x", c.r, c.g, c.b);
        hw->hwcColumn += 8;
    }
    else
        docHtmlPutString(" inherit", hw);
    docHtmlPutString(";", hw);
}

// Hatched shading has no one colour a page could show: it is left out.
static int docHtmlSolidShade(RGBColor* c, const ShadingProperties* sp, const DocBuffer* bd)
{
    // The result is 1 only for pattern 0 with a colour that docShadingSolidColor reports as solid,
    // and callers use the colour only then.
    return sp->spPattern == 0 && docShadingSolidColor(c, sp, bd) == 1;
}

static void docHtmlWriteBackground(HtmlWriter* hw, const ShadingProperties* sp)
{
    // Writes nothing when the shading has no solid colour, so callers with a STYLE attribute open
    // need not test for it first.
    RGBColor c;
    if (docHtmlSolidShade(&c, sp, hw->hwcDocument))
    {
        sioOutputPrintf(hw->hwcSos, "background-color: #%02x%02x%02x;", c.r, c.g, c.b);
        hw->hwcColumn += 25;
    }
}

// Link targets come from the document: only web, mail and in-page addresses
// are kept, and the attribute's text is escaped.
static std::string docHtmlSafeTarget(const std::string& file, const std::string& mark)
{
    // The scheme is compared in lower case, so "HTTP:" and "http:" count as the same; the target
    // itself keeps its letters as they were.
    std::string lower;
    for (char c : file)
        lower.push_back(static_cast<char>(tolower(static_cast<unsigned char>(c))));
    size_t colon = lower.find(':');
    size_t slash = lower.find_first_of("/?#");
    // A colon marks a scheme only when it comes before the first slash, question mark or hash
    // sign. In "a/b:c" it is part of a path and the target is kept, while "file:x" has the scheme
    // "file" and gives an empty string, which callers take as no link.
    if (colon != std::string::npos && (slash == std::string::npos || colon < slash))
    {
        std::string scheme = lower.substr(0, colon);
        if (scheme != "http" && scheme != "https" && scheme != "mailto" && scheme != "ftp")
            return std::string();
    }
    // With an empty file and a mark "top" the target is "#top", a place in the page itself.
    std::string target = file;
    if (!mark.empty())
        target += "#" + mark;
    std::string out;
    for (char c : target)
        switch (c)
        {
        case '"': out += "&quot;"; break;
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        default:
            // Control bytes are dropped. Since the result is escaped already, it must be written
            // with docHtmlPutString; escaping it again would turn "&amp;" into "&amp;amp;".
            if (static_cast<unsigned char>(c) >= 0x20)
                out.push_back(c);
        }
    return out;
}

static void docHtmlStartAnchor(HtmlWriter* hw, const std::string* href, const std::string* name)
{
    docHtmlPutString("<A", hw);
    // The length of the attributes is estimated before they are written, as the break can only go
    // between "<A" and the first attribute: 8 bytes apiece cover the name, the equals sign, the
    // quotes and a little more.
    int e = 0;
    if (href)
        e += static_cast<int>(href->size()) + 8;
    if (name)
        e += static_cast<int>(name->size()) + 8;
    if (hw->hwcColumn > 5 && hw->hwcColumn + e > 76)
        docHtmlNewline(hw);
    else
        docHtmlPutString(" ", hw);
    if (href)
    {
        docHtmlPutString("HREF=\"", hw);
        // Here the address is escaped on the way out, so it must come in unescaped, unlike the
        // result of docHtmlSafeTarget.
        docHtmlEscapeAll(*href, hw);
        docHtmlPutString("\"", hw);
    }
    if (name)
    {
        if (href)
            docHtmlPutString(" ", hw);
        docHtmlPutString("NAME=\"", hw);
        docHtmlEscapeAll(*name, hw);
        docHtmlPutString("\"", hw);
    }
    docHtmlPutString(">", hw);
}

// The components of a field instruction: words and quoted strings.
static std::vector<std::string> docSplitInstruction(const std::string& inst)
{
    std::vector<std::string> parts;
    size_t i = 0;
    // At most 15 components are taken and the rest of the instruction is ignored. A quoted part
    // may hold blanks or be empty. When its closing quote is missing it runs to the end, and the
    // step past the quote then leaves i beyond the size, which ends the loop.
    while (i < inst.size() && parts.size() < 15)
    {
        while (i < inst.size() && (inst[i] == ' ' || inst[i] == '\t'))
            i++;
        if (i >= inst.size())
            break;
        std::string part;
        if (inst[i] == '"')
        {
            i++;
            while (i < inst.size() && inst[i] != '"')
                part.push_back(inst[i++]);
            i++;
        }
        else
            while (i < inst.size() && inst[i] != ' ' && inst[i] != '\t')
                part.push_back(inst[i++]);
        parts.push_back(part);
    }
    return parts;
}

// The file and the mark of a HYPERLINK instruction; 0 when it has a target.
int docFieldGetHyperlink(std::string& file, std::string& mark, const std::string& inst)
{
    std::vector<std::string> parts = docSplitInstruction(inst);
    file.clear();
    mark.clear();
    // Component 0 is the field's keyword and is passed over. The instruction HYPERLINK "a.htm" \l
    // "top" \t "_blank" gives the file a.htm and the mark top.
    for (size_t i = 1; i < parts.size(); i++)
    {
        if (parts[i] == "\\l" && i + 1 < parts.size())
            mark = parts[++i];
        else if (parts[i].size() == 2 && parts[i][0] == '\\')
        {
            // The switches \m, \n and \h stand alone; any other two-byte switch is taken to have
            // an argument, which is skipped so that it is not mistaken for the file. In the
            // example above this passes over "_blank".
            if (parts[i] != "\\m" && parts[i] != "\\n" && parts[i] != "\\h" && i + 1 < parts.size())
                i++;
        }
        else if (file.empty())
            file = parts[i];
    }
    // A mark alone is enough for a target, as it names a place in the same document.
    return file.empty() && mark.empty() ? -1 : 0;
}

static int docHtmlStartField(HtmlWriter* hw, DocTreeItem* para, const ParaParticule* tp)
{
    const DocField* df = &hw->hwcDocument->bdFields[tp->tpObjectNumber];
    switch (df->dfKind)
    {
    case DOCfkHYPERLINK:
    {
        // The counter goes up even when no anchor is written, because docHtmlFinishField takes one
        // off for each end. HTML anchors cannot nest, so only the outermost link outside a
        // bookmark gets one.
        hw->hwcInHyperlink++;
        if (hw->hwcInBookmark == 0 && hw->hwcInHyperlink == 1)
        {
            std::string file, mark;
            // Cleared first, so that a link whose instruction or target cannot be used gets no end
            // tag in docHtmlFinishField.
            hw->hwcHyperlinkHasAnchor = 0;
            if (!docFieldGetHyperlink(file, mark, df->dfInstruction))
            {
                std::string target = docHtmlSafeTarget(file, mark);
                if (!target.empty())
                {
                    // The SPAN is closed before the anchor opens and opened again inside it, which
                    // keeps the two elements properly nested.
                    docHtmlChangeSpan(hw, -1);
                    sioOutputPutString("", hw->hwcSos);
                    // The target is escaped already.
                    docHtmlPutString("<A", hw);
                    if (hw->hwcColumn > 5 && hw->hwcColumn + static_cast<int>(target.size()) + 8 > 76)
                        docHtmlNewline(hw);
                    else
                        docHtmlPutString(" ", hw);
                    docHtmlPutString("HREF=\"", hw);
                    docHtmlPutString(target.c_str(), hw);
                    docHtmlPutString("\">", hw);
                    docHtmlChangeSpan(hw, tp->tpTextAttrNr);
                    // Counts the text written inside this link. docHtmlWriteParticules uses it to
                    // leave a page number out of a link that has other text already.
                    hw->hwcBytesInLink = 0;
                    hw->hwcHyperlinkHasAnchor = 1;
                }
            }
        }
        return 0;
    }
    case DOCfkPAGEREF:
        hw->hwcInPageref++;
        return 0;
    case DOCfkBOOKMARK:
        hw->hwcInBookmark++;
        if (hw->hwcInHyperlink == 0 && hw->hwcInBookmark == 1)
        {
            docHtmlChangeSpan(hw, -1);
            // For a bookmark the field's instruction is used as the anchor's name, which is what a
            // link with "#" and that mark points to.
            docHtmlStartAnchor(hw, nullptr, &df->dfInstruction);
            docHtmlChangeSpan(hw, tp->tpTextAttrNr);
        }
        return 0;
    case DOCfkCHFTN:
    {
        hw->hwcInHyperlink++;
        // The reference in the text and the mark in the note count separately, and their links
        // cross over. The third reference is named _NREF_3 and points to #_NDEF_3; the third note
        // is named _NDEF_3 and points back to #_NREF_3. They meet only while the notes are written
        // in the order of their references.
        int k = hw->hwcInNote ? hw->hwcNoteDefCount + 1 : hw->hwcNoteRefCount + 1;
        if (hw->hwcInBookmark == 0 && hw->hwcInHyperlink == 1)
        {
            char href[32], name[32];
            snprintf(href, sizeof href, hw->hwcInNote ? "#_NREF_%d" : "#_NDEF_%d", k);
            snprintf(name, sizeof name, hw->hwcInNote ? "_NDEF_%d" : "_NREF_%d", k);
            std::string h = href, n = name;
            docHtmlChangeSpan(hw, -1);
            docHtmlStartAnchor(hw, &h, &n);
            docHtmlChangeSpan(hw, tp->tpTextAttrNr);
            hw->hwcBytesInLink = 0;
            hw->hwcHyperlinkHasAnchor = 1;
        }
        // The links count the notes in one sequence; the mark is the one
        // the note's kind numbers it with (endnotes apart, in their format).
        std::string mark;
        if (docNoteMarkText(mark, hw->hwcDocument, para, tp->tpStroff) != 1)
            mark = std::to_string(k);
        docHtmlPutString(mark.c_str(), hw);
        if (hw->hwcInHyperlink > 0)
            hw->hwcBytesInLink += static_cast<int>(mark.size());
        // The count goes up even if no anchor was written, so that later notes keep their pairing.
        // The total of references also decides whether notes are written at all.
        if (hw->hwcInNote)
            hw->hwcNoteDefCount++;
        else
            hw->hwcNoteRefCount++;
        return 0;
    }
    default:
        return 0;
    }
}

static void docHtmlFinishField(HtmlWriter* hw, const ParaParticule* tp)
{
    const DocField* df = &hw->hwcDocument->bdFields[tp->tpObjectNumber];
    switch (df->dfKind)
    {
    case DOCfkHYPERLINK:
    case DOCfkCHFTN:
        // The same conditions as at the start, tested before the counter goes down: at this point
        // the outermost link still counts 1. The flag adds that an anchor was in fact opened.
        if (hw->hwcInBookmark == 0 && hw->hwcInHyperlink == 1 && hw->hwcHyperlinkHasAnchor)
        {
            docHtmlChangeSpan(hw, -1);
            docHtmlPutString("</A>", hw);
            hw->hwcHyperlinkHasAnchor = 0;
        }
        if (hw->hwcInHyperlink > 0)
            hw->hwcInHyperlink--;
        return;
    case DOCfkPAGEREF:
        if (hw->hwcInPageref > 0)
            hw->hwcInPageref--;
        return;
    case DOCfkBOOKMARK:
        if (hw->hwcInHyperlink == 0 && hw->hwcInBookmark == 1)
        {
            docHtmlChangeSpan(hw, -1);
            docHtmlPutString("</A>", hw);
        }
        if (hw->hwcInBookmark > 0)
            hw->hwcInBookmark--;
        return;
    default:
        return;
    }
}

// The particule of the end of the field that starts at particule i, or -1.
static int docFindFieldEnd(const DocTreeItem* para, int i)
{
    // Start and end particules of a field share its number, so the ends of fields nested inside it
    // are passed over.
    int f = para->biParaParticules[i].tpObjectNumber;
    for (int j = i + 1; j < static_cast<int>(para->biParaParticules.size()); j++)
        if (para->biParaParticules[j].tpKind == DOCkindFIELDEND &&
            para->biParaParticules[j].tpObjectNumber == f)
            return j;
    return -1;
}

// The pictures of a shape and of the shapes of its group, where the shape is
// anchored.
static void docHtmlWriteShapePictures(HtmlWriter* hw, DocShape* ds, int* written)
{
    if (ds->dsHasPicture)
    {
        int w = 0;
        // A picture that cannot be written is only logged, so the remaining pictures of the group
        // still get their turn.
        if (docHtmlWritePicture(hw, &ds->dsPicture, &w))
            APP_LOG(ds->dsShapeId);
        *written = *written || w;
    }
    for (DocShape* child : ds->dsChildren)
        docHtmlWriteShapePictures(hw, child, written);
}

// Declared ahead because a text box holds a tree of its own: items lead to paragraphs, paragraphs
// to text boxes, and these back to items.
static int docHtmlWriteItem(DocTreeItem* bi, HtmlWriter* hw);
static void docHtmlCloseTable(HtmlWriter* hw);

// The text of a text box, and of the text boxes of a group, comes after the
// paragraph that anchors it; a table in it is a table of its own.
static int docHtmlWriteShapeTexts(HtmlWriter* hw, DocShape* ds)
{
    if (ds->dsText)
    {
        int inTable = hw->hwcInTable;
        // Cleared for the time of the text box, or the first table row in it would be taken for a
        // further row of the table around it. The table left open by the box's content is closed
        // before the outer state returns.
        hw->hwcInTable = 0;
        if (docHtmlWriteItem(ds->dsText, hw))
            return -1;
        docHtmlCloseTable(hw);
        hw->hwcInTable = inTable;
    }
    for (DocShape* child : ds->dsChildren)
        if (docHtmlWriteShapeTexts(hw, child))
            return -1;
    return 0;
}

static int docHtmlWriteParticules(HtmlWriter* hw, DocTreeItem* para, int from, int upto)
{
    // A line end in HTML counts as a blank, so a line may break only where a blank has just been
    // written; anywhere else it would split a word or set a gap before a picture.
    int breakAllowed = 0;
    const std::string& text = para->biParaString;
    for (int i = from; i < upto; i++)
    {
        ParaParticule* tp = &para->biParaParticules[i];
        switch (tp->tpKind)
        {
        case DOCkindTEXT:
            // Empty runs are left out early: the test for a final blank below reads the byte at
            // the run's end minus one and needs at least one byte.
            if (tp->tpStrlen == 0)
                break;
            docHtmlChangeSpan(hw, tp->tpTextAttrNr);
            if (breakAllowed && hw->hwcColumn + tp->tpStrlen > 76)
                docHtmlNewline(hw);
            // Inside a link the text of a page reference is left out once the link has some text,
            // as in a line of a table of contents, where a page number means nothing on a web
            // page. If the page reference comes first, its text is written, so the link is not
            // left empty.
            if (!(hw->hwcInHyperlink > 0 && hw->hwcInPageref > 0 && hw->hwcBytesInLink > 0))
            {
                docHtmlEscapeText(text, tp->tpStroff, tp->tpStrlen, hw);
                if (hw->hwcInHyperlink > 0)
                    hw->hwcBytesInLink += tp->tpStrlen;
            }
            breakAllowed = text[tp->tpStroff + tp->tpStrlen - 1] == ' ';
            break;
        case DOCkindTAB:
            docHtmlPutString(" ", hw);
            breakAllowed = 1;
            break;
        case DOCkindOBJECT:
        {
            int written = 0;
            if (tp->tpObjectNumber >= 0 &&
                tp->tpObjectNumber < static_cast<int>(para->biParaObjects.size()))
            {
                docHtmlChangeSpan(hw, -1);
                if (docHtmlWritePicture(hw, &para->biParaObjects[tp->tpObjectNumber], &written))
                    APP_LOG(tp->tpObjectNumber);
            }
            // A blank stands in for an object that gave no picture, which keeps the words on
            // either side apart.
            if (!written)
                docHtmlPutString(" ", hw);
            breakAllowed = 0;
            break;
        }
        case DOCkindSHAPE:
        {
            int written = 0;
            if (tp->tpObjectNumber >= 0 &&
                tp->tpObjectNumber < static_cast<int>(para->biParaShapes.size()))
            {
                docHtmlChangeSpan(hw, -1);
                docHtmlWriteShapePictures(hw, para->biParaShapes[tp->tpObjectNumber], &written);
            }
            if (written)
                breakAllowed = 0;
            break;
        }
        case DOCkindFIELDSTART:
        {
            docHtmlStartField(hw, para, tp);
            // A note reference writes its number instead of its result.
            if (hw->hwcDocument->bdFields[tp->tpObjectNumber].dfKind == DOCfkCHFTN)
            {
                int end = docFindFieldEnd(para, i);
                // The loop's own step then lands on the end particule, so docHtmlFinishField still
                // closes the anchor. Jumping to the end itself would skip it and leave the link
                // counter too high.
                if (end > i)
                    i = end - 1;
            }
            break;
        }
        case DOCkindFIELDEND:
            docHtmlFinishField(hw, tp);
            break;
        case DOCkindNOTE:
            break;
        case DOCkindLINEBREAK:
        case DOCkindPAGEBREAK:
        case DOCkindCOLUMNBREAK:
            docHtmlPutString("<BR>", hw);
            docHtmlNewline(hw);
            breakAllowed = 0;
            break;
        default:
            APP_LOG(docKindStr(tp->tpKind));
            break;
        }
    }
    // No SPAN is open when this returns. docHtmlWriteParagraph counts on that, both for the end of
    // a label and for the closing of its DIV.
    docHtmlChangeSpan(hw, -1);
    return 0;
}

// A list label or numbered heading hanging in front of its text: 1 with the
// tab particule and the label's attribute.
static int docHtmlFindHangingLabel(int* pTab, int* pAttr, const DocTreeItem* para,
                                   const DocBuffer* bd)
{
    const ParaProperties* pp = &para->biParaProperties;
    if (pp->ppAlignment != DOCiaLEFT && pp->ppAlignment != DOCiaJUSTIFIED)
        return 0;
    if (para->biInExternalItem == DOCinFOOTNOTE || para->biInExternalItem == DOCinENDNOTE)
        return 0;
    // The first line must hang to the left of the text but not beyond the margin: with a left
    // indent of 720, a first indent of -360 qualifies, while 0 and -900 do not.
    if (pp->ppLeftIndentTwips <= 0 || pp->ppFirstIndentTwips >= 0 ||
        pp->ppFirstIndentTwips < -pp->ppLeftIndentTwips)
        return 0;
    int textCount = 0;
    int attr = -1;
    for (int i = 0; i < static_cast<int>(para->biParaParticules.size()); i++)
    {
        const ParaParticule* tp = &para->biParaParticules[i];
        if (tp->tpKind == DOCkindTAB)
        {
            *pTab = i;
            *pAttr = attr >= 0 ? attr : tp->tpTextAttrNr;
            return 1;
        }
        // Whatever stands before the tab must end within the first 10 bytes of the paragraph;
        // longer text is ordinary text that happens to have a tab in it.
        if (tp->tpStroff + tp->tpStrlen > 10)
            return 0;
        if (tp->tpKind == DOCkindTEXT || tp->tpKind == DOCkindOBJECT)
        {
            // Text is kept a word per particule: blanks before the label
            // are a particule of their own, but no second word.
            if (tp->tpStrlen == 0 ||
                (tp->tpKind == DOCkindTEXT &&
                 para->biParaString.find_first_not_of(' ', tp->tpStroff) >=
                     static_cast<size_t>(tp->tpStroff + tp->tpStrlen)))
                continue;
            // A second word or object before the tab means that this is no label. Blank runs were
            // passed over above, so "1." with blanks in front still counts as one.
            if (++textCount > 1)
                return 0;
            attr = tp->tpTextAttrNr;
        }
        if (tp->tpKind == DOCkindFIELDSTART || tp->tpKind == DOCkindFIELDEND)
        {
            // A label is written in a block apart from the text, and a link or bookmark that began
            // in it would have to run across both.
            int kind = bd->bdFields[tp->tpObjectNumber].dfKind;
            if (kind == DOCfkHYPERLINK || kind == DOCfkPAGEREF || kind == DOCfkBOOKMARK)
                return 0;
        }
    }
    return 0;
}

static int docHtmlWriteParagraph(DocTreeItem* para, HtmlWriter* hw)
{
    const ParaProperties* pp = &para->biParaProperties;
    // A DIV without content would have no height, so the hard blank keeps an empty paragraph
    // visible as a line.
    if (para->biParaParticules.empty() || para->biParaString.empty())
    {
        docHtmlPutString("<DIV>&nbsp;</DIV>", hw);
        docHtmlNewline(hw);
        return 0;
    }
    int tab = -1, c = -1;
    int hasLabel = docHtmlFindHangingLabel(&tab, &c, para, hw->hwcDocument);
    TextAttribute ta;
    docGetTextAttribute(&ta, hw->hwcDocument, para->biParaParticules[0].tpTextAttrNr);
    // The font size of the first run in twips, as a half point is 10 twips. Space before or after
    // becomes an empty line once it exceeds half of this: with 12 point text f is 240, and more
    // than 120 twips does it.
    int f = ta.taFontSizeHalfPoints * 10;
    int L = pp->ppLeftIndentTwips, F = pp->ppFirstIndentTwips;
    int bodyStart = 0;
    char cls[24];
    docHtmlDecimal(cls, "t", c);
    if (hasLabel)
    {
        // A floating SPAN holds the label. With L = 720 and F = -360 the label starts 360 twips
        // in, so a blank SPAN of 18pt comes first and the label gets -F, another 18pt; together
        // they fill the 36pt of padding. If the label starts within 100 twips of the margin, the
        // blank one is left out and the label takes the whole of L.
        int labelWidth = L;
        if (L + F > 100)
        {
            docHtmlPutString("<SPAN STYLE=\"float:left; width: ", hw);
            docHtmlPrintf(hw, 6, "%dpt;\"", (L + F) / 20);
            if (c >= 0)
            {
                docHtmlWriteAttribute(hw, "CLASS", cls);
                hw->hwcCurrentClass = c;
            }
            docHtmlPutString(">&nbsp;</SPAN>", hw);
            docHtmlNewline(hw);
            labelWidth = -F;
        }
        docHtmlPutString("<SPAN STYLE=\"float:left; width: ", hw);
        docHtmlPrintf(hw, 6, "%dpt;\"", labelWidth / 20);
        if (c >= 0)
        {
            docHtmlWriteAttribute(hw, "CLASS", cls);
            // The floating SPAN is recorded as the open class. The label's text has that same
            // class, so no second SPAN opens, and the closing call at the end of
            // docHtmlWriteParticules writes the end tag of the float. Only without a class is the
            // end tag written by hand below.
            hw->hwcCurrentClass = c;
        }
        docHtmlPutString(">", hw);
        docHtmlWriteParticules(hw, para, 0, tab);
        if (c < 0)
            docHtmlPutString("</SPAN>", hw);
        hw->hwcCurrentClass = -1;
        docHtmlNewline(hw);
        // The tab is dropped: the width of the label's SPAN does its work.
        bodyStart = tab + 1;
    }
    docHtmlPutString("<DIV", hw);
    switch (pp->ppAlignment)
    {
    case DOCiaRIGHT: docHtmlWriteAttribute(hw, "ALIGN", "\"RIGHT\""); break;
    case DOCiaCENTERED: docHtmlWriteAttribute(hw, "ALIGN", "\"CENTER\""); break;
    case DOCiaJUSTIFIED: docHtmlWriteAttribute(hw, "ALIGN", "\"JUSTIFY\""); break;
    default: break;
    }
    // Indents under 100 twips, which is 5pt, are not written. The first-line indent is also left
    // out when there is a label, as the floating SPAN already stands for it.
    int styleL = L <= -100 || L >= 100;
    int styleF = !hasLabel && (F <= -100 || F >= 100);
    RGBColor shade;
    int solid = docHtmlSolidShade(&shade, &pp->ppShading, hw->hwcDocument);
    int bt = docBorderIsVisible(&pp->ppTopBorder), bl = docBorderIsVisible(&pp->ppLeftBorder);
    int br = docBorderIsVisible(&pp->ppRightBorder), bb = docBorderIsVisible(&pp->ppBottomBorder);
    if (styleL || styleF || solid || bt || bl || br || bb)
    {
        docHtmlPutString(" STYLE=\"", hw);
        if (styleL)
        {
            docHtmlPutString("padding-left:", hw);
            docHtmlPrintf(hw, 6, "%dpt;", L / 20);
        }
        if (styleF)
        {
            docHtmlPutString("text-indent:", hw);
            docHtmlPrintf(hw, 6, "%dpt;", F / 20);
        }
        docHtmlWriteBackground(hw, &pp->ppShading);
        if (bt) docHtmlWriteBorder(hw, "border-top", &pp->ppTopBorder);
        if (bl) docHtmlWriteBorder(hw, "border-left", &pp->ppLeftBorder);
        if (br) docHtmlWriteBorder(hw, "border-right", &pp->ppRightBorder);
        if (bb) docHtmlWriteBorder(hw, "border-bottom", &pp->ppBottomBorder);
        docHtmlPutString("\"", hw);
    }
    docHtmlPutString(">", hw);
    if (pp->ppSpaceBeforeTwips > f / 2)
    {
        docHtmlPutString("&nbsp;<BR>", hw);
        docHtmlNewline(hw);
    }
    if (docHtmlWriteParticules(hw, para, bodyStart, static_cast<int>(para->biParaParticules.size())))
    {
        APP_LOG(bodyStart);
        return -1;
    }
    if (pp->ppSpaceAfterTwips > f / 2)
        docHtmlPutString("<BR>&nbsp;</DIV>", hw);
    else
    {
        if (hasLabel && c >= 0)
        {
            sioOutputPrintf(hw->hwcSos, "<!-- IE --><SPAN CLASS=t%d>&nbsp;</SPAN>", c);
        }
        docHtmlPutString("</DIV>", hw);
    }
    docHtmlNewline(hw);
    // Text boxes come after the end of the DIV, and the whole paragraph is gone through, so a
    // shape anchored in the label is found too.
    for (const ParaParticule& tp : para->biParaParticules)
        if (tp.tpKind == DOCkindSHAPE && tp.tpObjectNumber >= 0 &&
            tp.tpObjectNumber < static_cast<int>(para->biParaShapes.size()) &&
            docHtmlWriteShapeTexts(hw, para->biParaShapes[tp.tpObjectNumber]))
        {
            APP_LOG(tp.tpObjectNumber);
            return -1;
        }
    // The flag now follows the paragraph just written, not the table being written. That is why
    // docHtmlWriteTable sets it again after each cell and docHtmlWriteCellContents keeps a
    // tableOpen of its own.
    hw->hwcInTable = pp->ppInTable;
    return 0;
}

// The horizontal extent of a table cell, in twips from the page's edge. The
// cells of a table inside a cell are measured from that cell's left edge.
static void docCellGeometry(int* left, int* right, const DocTreeItem* cell, const DocBuffer* bd)
{
    const DocTreeItem* row = cell->biParent;
    const DocTreeItem* sect = docItemSection(const_cast<DocTreeItem*>(row));
    int base = sect ? sect->biSectProperties->spGeometry.dgLeftMarginTwips
                    : bd->bdProperties.dpGeometry.dgLeftMarginTwips;
    const DocTreeItem* outer = row->biParent;
    // For a row inside a cell the call to itself replaces the page margin by the left edge of the
    // outer cell's content, however deep the tables are nested.
    if (outer && outer->biLevel == DOClevCELL)
    {
        int r;
        docCellGeometry(&base, &r, outer, bd);
    }
    const RowProperties* rp = row->biRowProperties.get();
    int n = cell->biNumberInParent;
    int count = static_cast<int>(rp->rpCells.size());
    // Boundaries are stored as right edges, so a cell's left edge is that of its neighbour, or the
    // row's indent for the first. With a margin of 1800, an indent of -108, a boundary of 4320 and
    // a half gap of 108, the first cell runs from 1800 to 6012.
    int x0 = n == 0 || n > count ? rp->rpLeftIndentTwips : rp->rpCells[n - 1].cpRightBoundaryTwips;
    // A cell beyond the row's properties has no width. The half gap then even puts the right side
    // left of the left one, which docHtmlWriteTable evens out.
    int x1 = n < count ? rp->rpCells[n].cpRightBoundaryTwips : x0;
    // A merged stretch is as wide as its cells together.
    for (int k = n + 1; k < count && rp->rpCells[k].cpMergedWithLeft; k++)
        x1 = rp->rpCells[k].cpRightBoundaryTwips;
    *left = base + x0 + rp->rpHalfGapWidthTwips;
    *right = base + x1 - rp->rpHalfGapWidthTwips;
}

void docHtmlParaExtent(int* left, int* right, const DocTreeItem* para, const DocBuffer* bd)
{
    DocBuffer* doc = const_cast<DocBuffer*>(bd);
    DocTreeItem* paraBi = const_cast<DocTreeItem*>(para);
    PageFrame bf;
    pageFrameInit(&bf);
    // The frame gives the page's or cell's limits, and docParaGeometry then takes the paragraph's
    // own properties into account.
    docPageFrameForItem(&bf, paraBi, doc, 0, 0);
    const DocTreeItem* cell = para->biParent;
    const DocTreeItem* row = cell ? cell->biParent : nullptr;
    const DocTreeItem* outer = row ? row->biParent : nullptr;
    // A table inside a cell is measured from that cell's content.
    if (outer && outer->biLevel == DOClevCELL)
    {
        int r;
        docCellGeometry(&bf.bfX0Twips, &r, outer, bd);
        bf.bfX1Twips = r;
    }
    ParaGeometry pg;
    docParaGeometry(&pg, &bf, -1, -1, para);
    *left = pg.pgTextStartTwips;
    *right = pg.pgRightLimitTwips;
    // Indents can leave less than nothing between the two edges; the extent is then empty rather
    // than negative, so the width derived from it cannot fall below zero.
    if (*right < *left)
        *right = *left;
}

// The rows a vertically merged cell spans: itself and the merged cells below
// it at the same right edge.
static int docCellRowSpan(const DocTreeItem* row, int col)
{
    const DocTreeItem* sect = row->biParent;
    int edge = row->biRowProperties->rpCells[col].cpRightBoundaryTwips;
    int span = 1;
    for (size_t r = row->biNumberInParent + 1; r < sect->biChildren.size(); r++)
    {
        const RowProperties* rp = sect->biChildren[r]->biRowProperties.get();
        if (!rp->rpIsTableRow)
            break;
        // Cells are matched by their right edge and not by their index, as the rows of a table may
        // have different numbers of cells. The first row without a merged cell at that edge, or
        // the first item that is not a table row, ends the span.
        int found = 0;
        for (const CellProperties& cp : rp->rpCells)
            if (cp.cpRightBoundaryTwips == edge)
            {
                found = cp.cpMergedWithAbove;
                break;
            }
        if (!found)
            break;
        span++;
    }
    return span;
}

// The column edges of the table a row belongs to: the right edges of the
// cells of its rows, edges closer than 40 twips counting as one. A cell spans
// the columns whose edges lie inside it, so a cell as wide as two columns of
// the other rows (a merge that the document gives by widths) gets COLSPAN 2.
// They are gathered once per table, at its first row, and kept for its other
// rows.
static const std::vector<int>& docTableColumnEdges(HtmlWriter* hw, const DocTreeItem* row)
{
    const DocTreeItem* sect = row->biParent;
    int first = row->biNumberInParent, past = row->biNumberInParent + 1;
    // Walking back to the first row gives every row of a table the same key, so the edges are
    // gathered again only when another table is written in between, such as one inside a cell.
    while (first > 0 && sect->biChildren[first - 1]->biRowProperties->rpIsTableRow)
        first--;
    if (hw->hwcEdgesOfTable == sect->biChildren[first])
        return hw->hwcTableEdges;
    while (past < static_cast<int>(sect->biChildren.size()) &&
           sect->biChildren[past]->biRowProperties->rpIsTableRow)
        past++;
    std::vector<int> all;
    for (int r = first; r < past; r++)
        for (const CellProperties& cp : sect->biChildren[r]->biRowProperties->rpCells)
            all.push_back(cp.cpRightBoundaryTwips);
    std::sort(all.begin(), all.end());
    std::vector<int>& edges = hw->hwcTableEdges;
    edges.clear();
    // An edge is compared with the last one kept, not with its neighbour: 2000, 2030 and 4000 give
    // the columns 2000 and 4000.
    for (int e : all)
        if (edges.empty() || e - edges.back() >= 40)
            edges.push_back(e);
    hw->hwcEdgesOfTable = sect->biChildren[first];
    // This is the writer's own vector, and the next table overwrites it; a caller that writes
    // cells while using the edges must copy it.
    return edges;
}

static int docTableColumnsBetween(const std::vector<int>& edges, int x0, int x1)
{
    int n = 0;
    for (int e : edges)
        if (e > x0 + 20 && e <= x1 + 20)
            n++;
    return n;
}

static int docHtmlWriteTable(HtmlWriter* hw, DocTreeItem* row);

// The paragraphs of a cell and the tables inside it: consecutive rows of a
// table in the cell make one TABLE there.
static int docHtmlWriteCellContents(HtmlWriter* hw, DocTreeItem* cell)
{
    int tableOpen = 0;
    for (DocTreeItem* child : cell->biChildren)
    {
        if (child->biLevel == DOClevROW)
        {
            // Tells docHtmlWriteTable whether to write a TABLE tag: the first of several rows in
            // succession does, the others only add a TR.
            hw->hwcInTable = tableOpen;
            if (docHtmlWriteTable(hw, child))
                return -1;
            tableOpen = 1;
            continue;
        }
        // A paragraph between rows ends the nested table. The local flag decides, as the writer's
        // flag may have been changed by the paragraphs inside the cells.
        if (tableOpen)
        {
            docHtmlPutString("</TABLE>", hw);
            docHtmlNewline(hw);
            tableOpen = 0;
        }
        if (docHtmlWriteParagraph(child, hw))
            return -1;
    }
    if (tableOpen)
    {
        docHtmlPutString("</TABLE>", hw);
        docHtmlNewline(hw);
    }
    return 0;
}

static int docHtmlWriteTable(HtmlWriter* hw, DocTreeItem* row)
{
    const RowProperties* rp = row->biRowProperties.get();
    // The first row opens the table, and only its cells decide on the border and its gap on the
    // padding; later rows cannot change either.
    if (!hw->hwcInTable)
    {
        int border = 0;
        for (const CellProperties& cp : rp->rpCells)
            if (docBorderIsVisible(&cp.cpTopBorder) || docBorderIsVisible(&cp.cpLeftBorder) ||
                docBorderIsVisible(&cp.cpRightBorder) || docBorderIsVisible(&cp.cpBottomBorder))
                border = 1;
        docHtmlPutString("<TABLE CELLSPACING=0", hw);
        if (border)
            docHtmlPutString(" BORDER=\"1\"", hw);
        // Half the gap in pixels, at 18 twips to the pixel, less 4: a half gap of 108 gives 117 /
        // 18 - 4 = 2. A padding of 1 is what browsers use by themselves, so no attribute is
        // written for it.
        int p = (rp->rpHalfGapWidthTwips + 9) / 18 - 4;
        if (p < 1)
            docHtmlWriteAttribute(hw, "CELLPADDING", "0");
        else if (p > 1)
        {
            char v[24];
            docHtmlDecimal(v, "", p);
            docHtmlWriteAttribute(hw, "CELLPADDING", v);
        }
        docHtmlPutString("><TR VALIGN=\"TOP\">", hw);
        hw->hwcInTable = 1;
    }
    else
        docHtmlPutString("<TR VALIGN=\"TOP\">", hw);
    // A copy: a table inside a cell below takes the writer's edges over.
    const std::vector<int> edges = docTableColumnEdges(hw, row);
    int count = static_cast<int>(row->biChildren.size());
    for (int i = 0; i < count; i++)
    {
        DocTreeItem* cell = row->biChildren[i];
        // A row may have more cells than properties. Such a cell is written with no spans, borders
        // or shading.
        const CellProperties* cp = i < static_cast<int>(rp->rpCells.size()) ? &rp->rpCells[i] : nullptr;
        // Merged cells get no TD: the COLSPAN or ROWSPAN of the cell that they are merged with
        // covers their place, and a TD here would push the rest of the row to the right.
        if (cp && (cp->cpMergedWithLeft || cp->cpMergedWithAbove))
            continue;
        int colSpan = 1, rowSpan = 1;
        if (cp)
        {
            // The span is measured from the widths and includes the cells merged to the right, so
            // it holds however the document expresses the merge.
            int x0 = i == 0 ? rp->rpLeftIndentTwips : rp->rpCells[i - 1].cpRightBoundaryTwips;
            int x1 = cp->cpRightBoundaryTwips;
            for (int k = i + 1; k < static_cast<int>(rp->rpCells.size()) && rp->rpCells[k].cpMergedWithLeft; k++)
                x1 = rp->rpCells[k].cpRightBoundaryTwips;
            colSpan = std::max(1, docTableColumnsBetween(edges, x0, x1));
            if (cp->cpFirstInMergedColumn)
                rowSpan = docCellRowSpan(row, i);
        }
        int left = 0, right = 0;
        // If the cell begins with a paragraph, its text area gives the width; an empty cell, or
        // one that begins with a nested table, falls back on the cell's own edges.
        if (!cell->biChildren.empty() && cell->biChildren[0]->biLevel == DOClevPARA)
            docHtmlParaExtent(&left, &right, cell->biChildren[0], hw->hwcDocument);
        else
            docCellGeometry(&left, &right, cell, hw->hwcDocument);
        if (right < left)
            right = left;
        // Rounded to pixels at 18 twips each: an extent of 3600 twips gives 3609 / 18 = 200.
        int w = (right - left + 9) / 18;
        char v[24];
        docHtmlPutString("<TD", hw);
        docHtmlDecimal(v, "", w);
        if (hw->hwcColumn > 1 && hw->hwcColumn + 10 > 76)
            docHtmlNewline(hw);
        else
            docHtmlPutString(" ", hw);
        docHtmlPutString("WIDTH=", hw);
        docHtmlPutString(v, hw);
        if (colSpan > 1)
        {
            docHtmlDecimal(v, "", colSpan);
            if (hw->hwcColumn + 12 > 76)
                docHtmlNewline(hw);
            // At the start of a new line the line end has already separated the attributes, so the
            // leading blank is left out.
            docHtmlPutString(hw->hwcColumn == 0 ? "COLSPAN=" : " COLSPAN=", hw);
            docHtmlPutString(v, hw);
        }
        if (rowSpan > 1)
        {
            docHtmlDecimal(v, "", rowSpan);
            if (hw->hwcColumn + 12 > 76)
                docHtmlNewline(hw);
            docHtmlPutString(hw->hwcColumn == 0 ? "ROWSPAN=" : " ROWSPAN=", hw);
            docHtmlPutString(v, hw);
        }
        if (cp)
        {
            int bt = docBorderIsVisible(&cp->cpTopBorder), bl = docBorderIsVisible(&cp->cpLeftBorder);
            int br = docBorderIsVisible(&cp->cpRightBorder), bb = docBorderIsVisible(&cp->cpBottomBorder);
            RGBColor shade;
            // With a border the shading joins it in the STYLE attribute. Without one a plain
            // BGCOLOR is enough, and no STYLE is written.
            if (bt || bl || br || bb)
            {
                docHtmlPutString(" STYLE=\"", hw);
                docHtmlWriteBackground(hw, &cp->cpShading);
                if (bt) docHtmlWriteBorder(hw, "border-top", &cp->cpTopBorder);
                if (bl) docHtmlWriteBorder(hw, "border-left", &cp->cpLeftBorder);
                if (br) docHtmlWriteBorder(hw, "border-right", &cp->cpRightBorder);
                if (bb) docHtmlWriteBorder(hw, "border-bottom", &cp->cpBottomBorder);
                docHtmlPutString("\"", hw);
            }
            else if (docHtmlSolidShade(&shade, &cp->cpShading, hw->hwcDocument))
            {
                char color[16];
                snprintf(color, sizeof color, "\"#%02x%02x%02x\"", shade.r, shade.g, shade.b);
                docHtmlWriteAttribute(hw, "BGCOLOR", color);
            }
        }
        docHtmlPutString(">", hw);
        docHtmlNewline(hw);
        if (docHtmlWriteCellContents(hw, cell))
        {
            APP_LOG(i);
            return -1;
        }
        // Writing the contents may have left the flag at 0; the next row would then open a second
        // TABLE inside this one.
        hw->hwcInTable = 1;
        docHtmlPutString("</TD>", hw);
        if (i < count - 1)
            docHtmlNewline(hw);
    }
    docHtmlPutString("</TR>", hw);
    docHtmlNewline(hw);
    return 0;
}

static void docHtmlCloseTable(HtmlWriter* hw)
{
    if (hw->hwcInTable)
    {
        docHtmlPutString("</TABLE>", hw);
        docHtmlNewline(hw);
        hw->hwcInTable = 0;
    }
}

static int docHtmlWriteItem(DocTreeItem* bi, HtmlWriter* hw)
{
    switch (bi->biLevel)
    {
    // A table row writes its cells itself. Any other row ends the table that is open, and its
    // children are then walked like those of the other levels.
    case DOClevROW:
        if (bi->biRowProperties->rpIsTableRow)
            return docHtmlWriteTable(hw, bi);
        docHtmlCloseTable(hw);
        break;
    case DOClevPARA:
        return docHtmlWriteParagraph(bi, hw);
    case DOClevDOC:
    case DOClevCELL:
    case DOClevSECT:
        break;
    default:
        APP_LOG(docLevelStr(bi->biLevel));
        return -1;
    }
    for (size_t i = 0; i < bi->biChildren.size(); i++)
        if (docHtmlWriteItem(bi->biChildren[i], hw))
        {
            APP_LOG(i);
            return -1;
        }
    // A table cannot go on into the next section, so one that is still open at the end is closed
    // here.
    if (bi->biLevel == DOClevSECT)
        docHtmlCloseTable(hw);
    return 0;
}

static int docHtmlWriteDocumentAs(SioOutputStream* sos, DocBuffer* bd, const char* boundary,
                                  const char* fileName)
{
    HtmlWriter hwc;
    HtmlWriter* hw = &hwc;
    docHtmlWriterInit(hw);
    hw->hwcSos = sos;
    // A boundary selects the MIME form. It must be set before the first line is written, since
    // docHtmlNewline looks at the flag, and the part's header must come before the page.
    if (boundary)
    {
        hw->hwcAsMimeAggregate = 1;
        hw->hwcMimeBoundary = boundary;
        sioOutputPrintf(sos, "--%s\r\nContent-Type: text/html\r\n"
                             "Content-Transfer-Encoding: 8bit\r\n\r\n", boundary);
    }
    hw->hwcDocument = bd;
    hw->hwcFilename = fileName;
    if (fileName)
    {
        const char* dot = strrchr(fileName, '.');
        const char* slash = strrchr(fileName, '/');
        // For "/out/doc.html" the directory length is 5, so the picture folder is "/out/imgs".
        // docHtmlWritePicture cuts the same 5 bytes off a picture's path to get a source relative
        // to the page.
        hw->hwcBaselength = static_cast<int>(dot ? dot - fileName : strlen(fileName));
        hw->hwcDirectoryLength = slash ? static_cast<int>(slash - fileName) + 1 : 0;
        if (hw->hwcDirectoryLength > 0)
            hw->hwcPictureFolder = std::string(fileName, hw->hwcDirectoryLength) + "imgs";
    }
    const DocumentProperties* dp = &bd->bdProperties;
    // Code page 65001 is UTF-8. No encoder is opened for it, so docHtmlEscapeText writes the
    // characters outside ASCII as references.
    if (dp->dpAnsiCodepage != 65001)
        hw->hwcEncoder = docEncoderOpen(dp->dpAnsiCodepage);

    docHtmlPutString("<HTML>", hw);
    docHtmlNewline(hw);
    docHtmlPutString("<HEAD>", hw);
    docHtmlNewline(hw);
    const struct
    {
        const std::string* text;
        const char* open;
        const char* close;
    } heads[] = {
        {&dp->dpTitle, "<TITLE>", "</TITLE>"},
        {&dp->dpSubject, "<META NAME=\"description\" CONTENT=\"", "\">"},
        {&dp->dpKeywords, "<META NAME=\"keywords\" CONTENT=\"", "\">"},
        {&dp->dpComment, "<META NAME=\"comment\" CONTENT=\"", "\">"},
        {&dp->dpAuthor, "<META NAME=\"author\" CONTENT=\"", "\">"},
    };
    for (const auto& h : heads)
        if (!h.text->empty())
        {
            docHtmlPutString(h.open, hw);
            docHtmlEscapeAll(*h.text, hw);
            docHtmlPutString(h.close, hw);
            docHtmlNewline(hw);
        }
    if (!dp->dpHlinkbase.empty())
    {
        // The base address passes the same check as the links, as it applies to the relative ones;
        // a refused one leaves the tag out.
        std::string base = docHtmlSafeTarget(dp->dpHlinkbase, std::string());
        if (!base.empty())
        {
            docHtmlPutString("<BASE HREF=\"", hw);
            docHtmlPutString(base.c_str(), hw);
            docHtmlPutString("\">", hw);
            docHtmlNewline(hw);
        }
    }
    docHtmlPutString("<STYLE type=\"text/css\">", hw);
    docHtmlNewline(hw);
    // Calls docHtmlWriteStyleClass for the attributes in the document's list, with the writer as
    // its last argument. The encoder must be open by now, as the font names pass through it.
    textAttributeForAll(&bd->bdTextAttributeList, docHtmlWriteStyleClass, hw);
    docHtmlPutString("</STYLE>", hw);
    docHtmlNewline(hw);
    docHtmlPutString("</HEAD>", hw);
    docHtmlNewline(hw);

    docHtmlPutString("<BODY BGCOLOR=\"#ffffff\" TEXT=\"#000000\"", hw);
    // Margins of up to 300 twips are left to the browser. Larger ones are written at two thirds of
    // their size, dividing by 30 where a point is 20 twips: 1440 twips, or 72pt, become 48pt.
    if (dp->dpGeometry.dgTopMarginTwips > 300 || dp->dpGeometry.dgLeftMarginTwips > 300 || dp->dpGeometry.dgRightMarginTwips > 300 ||
        dp->dpGeometry.dgBottomMarginTwips > 300)
    {
        docHtmlPutString(" STYLE=\"", hw);
        if (dp->dpGeometry.dgTopMarginTwips > 300)
        {
            docHtmlPutString("margin-top: ", hw);
            docHtmlPrintf(hw, 6, "%dpt;", dp->dpGeometry.dgTopMarginTwips / 30);
        }
        if (dp->dpGeometry.dgLeftMarginTwips > 300)
        {
            docHtmlPutString("margin-left: ", hw);
            docHtmlPrintf(hw, 6, "%dpt;", dp->dpGeometry.dgLeftMarginTwips / 30);
        }
        if (dp->dpGeometry.dgRightMarginTwips > 300)
        {
            docHtmlPutString("margin-right: ", hw);
            docHtmlPrintf(hw, 6, "%dpt;", dp->dpGeometry.dgRightMarginTwips / 30);
        }
        if (dp->dpGeometry.dgBottomMarginTwips > 300)
        {
            docHtmlPutString("margin-bottom: ", hw);
            docHtmlPrintf(hw, 6, "%dpt;", dp->dpGeometry.dgBottomMarginTwips / 30);
        }
        docHtmlPutString("\"", hw);
    }
    docHtmlPutString(">", hw);
    docHtmlNewline(hw);

    int res = 0;
    if (docHtmlWriteItem(&bd->bdItem, hw))
        res = -1;
    // The references were counted while the body was written, so the notes can only come after it;
    // a page without references gets neither the rule nor the notes.
    if (!res && hw->hwcNoteRefCount > 0)
    {
        docHtmlPutString("<HR>", hw);
        // From here on a note mark is written as the note's own, with a link back to its
        // reference.
        hw->hwcInNote = 1;
        for (DocNote& dn : bd->bdNotes)
        {
            if (!dn.dnExternalItem.eiItem)
            {
                APP_LOG(dn.dnExternalItem.eiItem);
                continue;
            }
            if (docHtmlWriteItem(dn.dnExternalItem.eiItem, hw))
            {
                res = -1;
                break;
            }
        }
        hw->hwcInNote = 0;
        // Differing totals mean that some links between references and notes have no partner. This
        // is logged, but the page still counts as written.
        if (hw->hwcNoteDefCount != hw->hwcNoteRefCount)
            APP_LOG(hw->hwcNoteDefCount, hw->hwcNoteRefCount);
    }
    if (!res)
    {
        docHtmlPutString("</BODY></HTML>", hw);
        docHtmlNewline(hw);
    }
    // Runs only now because the page gives the pictures their names, and those without a name are
    // passed over. In a MIME body the picture parts must also come after the end of the HTML part.
    if (!res && hw->hwcImageCount > 0)
    {
        if (docHtmlWritePictureFiles(&bd->bdItem, hw))
        {
            APP_LOG(hw->hwcImageCount);
            res = -1;
        }
        if (!res && hw->hwcNoteRefCount > 0)
            for (DocNote& dn : bd->bdNotes)
                if (dn.dnExternalItem.eiItem && docHtmlWritePictureFiles(dn.dnExternalItem.eiItem, hw))
                {
                    APP_LOG(hw->hwcImageCount);
                    res = -1;
                    break;
                }
    }
    // The closing boundary, with its two trailing dashes, ends the whole body, so no part may be
    // written after it.
    if (hw->hwcAsMimeAggregate)
        sioOutputPrintf(sos, "--%s--\r\n", boundary);
    // The many small writes above are not checked one by one; the stream's error field is looked
    // at once here and turns the result into a failure.
    if (sos->sosError)
        res = -1;
    docHtmlWriterClean(hw);
    return res;
}

int docHtmlWriteDocument(SioOutputStream* sos, DocBuffer* bd, const char* fileName)
{
    // The null boundary selects the plain page, with pictures in files beside it.
    return docHtmlWriteDocumentAs(sos, bd, nullptr, fileName);
}

int docHtmlWriteMimeDocument(SioOutputStream* sos, DocBuffer* bd, const char* boundary,
                             const char* fileName)
{
    // The boundary goes into the body as it stands: only the characters a
    // boundary may hold, so no text can end a part or add a header.
    size_t n = boundary ? strlen(boundary) : 0;
    // The span of allowed characters must cover the whole string. A null, empty, too long or
    // otherwise unfit boundary is refused before anything is written to the stream.
    if (n == 0 || n > 70 || strspn(boundary, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                              "0123456789'()+_,-./:=?") != n)
    {
        APP_LOG(boundary ? boundary : "");
        return -1;
    }
    return docHtmlWriteDocumentAs(sos, bd, boundary, fileName);
}
