// Field kinds with results of their own: instruction pieces, symbols,
// hyperlink appearance, included pictures and note marks.
#include "Scrivel/docFieldCalculate.h"
#include "Scrivel/docFieldKind.h"
#include "scrivelTestUtil.h"

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace scriveltest;

namespace
{
// Cuts each component out by its offset and size, so a test sees just what that range covers. A
// count of 0 gives an empty list, which is how a refused instruction looks here.
std::vector<std::string> pieces(const std::string& instruction)
{
    FieldComponent fic[FIELD_MAX_COMPONENTS];
    int n = docFieldInstructionComponents(fic, FIELD_MAX_COMPONENTS, instruction);
    std::vector<std::string> out;
    for (int i = 0; i < n; i++)
        out.push_back(instruction.substr(fic[i].ficOffset, fic[i].ficSize));
    return out;
}

TEST(FieldInstruction, SplitsIntoWordsQuotedTextsAndSwitches)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(pieces(" HYPERLINK \"a b.html\" \\l \"mark\" "),
              (V{"HYPERLINK", "a b.html", "\\l", "mark"}));
    EXPECT_EQ(pieces("SYMBOL 183 \\f \"Symbol\" \\s 10"),
              (V{"SYMBOL", "183", "\\f", "Symbol", "\\s", "10"}));
    // The empty quoted text leaves no piece behind: DATE is followed directly by the switch.
    EXPECT_EQ(pieces("DATE \"\" \\@ \"d MMMM yyyy\""), (V{"DATE", "\\@", "d MMMM yyyy"}));
    EXPECT_EQ(pieces("REF x \\"), (V{"REF", "x", "\\"}));
    // A quote that is not closed refuses the whole instruction: even the word before it is not
    // returned.
    EXPECT_EQ(pieces("HYPERLINK \"open"), V{});
    // "A" and fourteen times " b" make 15 pieces, which still fit. One more word gives 0 pieces
    // and not the first 15, so a cut-off instruction cannot pass for a complete one.
    std::string fifteen = "A", sixteen;
    for (int i = 1; i < 15; i++)
        fifteen += " b";
    sixteen = fifteen + " c";
    EXPECT_EQ(pieces(fifteen).size(), 15u);
    EXPECT_EQ(pieces(sixteen).size(), 0u);
}

// Joins the text particules by their offset and length in the paragraph's string. An object adds
// "[obj]"; the other kinds, field starts among them, add nothing, so a field's result reads as
// part of the running text.
std::string paraText(const DocTreeItem* bi)
{
    std::string t;
    for (const ParaParticule& tp : bi->biParaParticules)
        if (tp.tpKind == DOCkindTEXT)
            t += bi->biParaString.substr(tp.tpStroff, tp.tpStrlen);
        else if (tp.tpKind == DOCkindOBJECT)
            t += "[obj]";
    return t;
}

// docItemStartPosition gives non-zero when it fails, which becomes a null pointer here. Tests use
// the paragraph before docDocumentFree, as it is part of the document's tree.
DocTreeItem* firstParagraph(DocBuffer* bd)
{
    DocumentPosition dp;
    return docItemStartPosition(&dp, &bd->bdItem) ? nullptr : dp.dpBi;
}

// Covers the body tree; the notes' own trees need docRecalculateDocumentFields. The value returned
// tells whether something changed, not how many fields did: two new note marks in one paragraph
// still give 1.
int recalculate(DocBuffer* bd, int mask)
{
    int changed = 0;
    EXPECT_EQ(docRecalculateTextLevelFields(&changed, bd, &bd->bdItem, mask, 0), 0);
    return changed;
}

// The attribute of the first particule of the field's result.
TextAttribute resultAttribute(DocBuffer* bd, const DocTreeItem* para)
{
    TextAttribute ta;
    textAttributeInit(&ta);
    // The loop stops one short of the end because it reads the particule after the field start.
    // Without a field the attribute stays as textAttributeInit left it.
    for (size_t i = 0; i + 1 < para->biParaParticules.size(); i++)
        if (para->biParaParticules[i].tpKind == DOCkindFIELDSTART)
        {
            docGetTextAttribute(&ta, bd, para->biParaParticules[i + 1].tpTextAttrNr);
            break;
        }
    return ta;
}

TEST(SymbolField, ShowsTheCharacterInItsFontAndSize)
{
    // Four backslashes here are two in the RTF, which stand for one in the instruction. 65, 0x41
    // and 0101 are the same code in decimal, hexadecimal and octal. Code 300, a missing code and 0
    // leave the old result x with its font and size.
    const struct
    {
        const char* instruction;
        const char* text;
        const char* font; // NULL: the font stays
        // Half points, so \s 12 expects 24; without that switch the document's \fs20 stays.
        int halfPoints;
    } cases[] = {
        {"SYMBOL 65 \\\\f \"Symbol\" \\\\s 12", "\u0391", "Symbol", 24}, // Symbol's A is Alpha
        {"SYMBOL 97 \\\\f \"Symbol\"", "\u03b1", "Symbol", 20},
        {"SYMBOL 108 \\\\f \"ZapfDingbats\"", "\u25cf", "ZapfDingbats", 20},
        {"SYMBOL 0x41 \\\\f \"Wingdings\"", "A", "Wingdings", 20},
        {"SYMBOL 0101 \\\\h", "A", nullptr, 20},
        {"SYMBOL 300 \\\\f \"Symbol\"", "x", nullptr, 20},
        {"SYMBOL \\\\f \"Symbol\"", "x", nullptr, 20},
        {"SYMBOL 0", "x", nullptr, 20},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.instruction);
        DocBuffer* bd = readRtf(std::string("{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 "
                                            "{\\field{\\*\\fldinst ") +
                                c.instruction + "}{\\fldrslt x}}\\par}");
        ASSERT_TRUE(bd);
        DocTreeItem* para = firstParagraph(bd);
        EXPECT_EQ(recalculate(bd, FIELDdoDOC_COMPLETE), std::string(c.text) != "x");
        EXPECT_EQ(paraText(para), c.text);
        TextAttribute ta = resultAttribute(bd, para);
        const DocFontList* dfl = &bd->bdProperties.dpFontList;
        ASSERT_LT(ta.taFontNumber, dfl->dflFontCount);
        std::string font =
            dfl->dflFonts[ta.taFontNumber].dfName ? dfl->dflFonts[ta.taFontNumber].dfName : "";
        EXPECT_EQ(font, c.font ? c.font : "Arial");
        EXPECT_EQ(ta.taFontSizeHalfPoints, c.halfPoints);
        docDocumentFree(bd);
    }
}

TEST(HyperlinkField, TurnsBlueOnlyWhenTheEnvironmentAsks)
{
    const char* rtf =
        "{\\rtf1{\\colortbl;\\red255\\green0\\blue0;}"
        "{\\field{\\*\\fldinst HYPERLINK \"http://a.example/\"}{\\fldrslt\\cf1 link}} tail\\par}";
    // The variable may be set where the tests run, so it is cleared first to see the link keep its
    // own red.
    unsetenv("SCRIVEL_HYPERLINKS_BLUE");
    DocBuffer* bd = readRtf(rtf);
    ASSERT_TRUE(bd);
    EXPECT_EQ(recalculate(bd, FIELDdoDOC_COMPLETE), 0);
    EXPECT_EQ(bd->bdProperties.dpColors.size(), 2u);
    docDocumentFree(bd);

    setenv("SCRIVEL_HYPERLINKS_BLUE", "", 1);
    bd = readRtf(rtf);
    ASSERT_TRUE(bd);
    EXPECT_EQ(recalculate(bd, FIELDdoDOC_COMPLETE), 1);
    // Cleared right after the recalculation: the next ASSERT leaves the test when it fails, and
    // would leave the variable set for later tests.
    unsetenv("SCRIVEL_HYPERLINKS_BLUE");
    // Blue becomes a third entry, number 2, instead of taking the place of an entry the text
    // already uses.
    ASSERT_EQ(bd->bdProperties.dpColors.size(), 3u);
    EXPECT_EQ(bd->bdProperties.dpColors[2].b, 255);
    DocTreeItem* para = firstParagraph(bd);
    TextAttribute ta = resultAttribute(bd, para);
    EXPECT_EQ(ta.taTextColorNumber, 2);
    EXPECT_EQ(ta.taTextIsUnderlined, 1u);
    // The text after the link keeps its look.
    TextAttribute last;
    docGetTextAttribute(&last, bd, para->biParaParticules.back().tpTextAttrNr);
    EXPECT_EQ(last.taTextIsUnderlined, 0u);
    docDocumentFree(bd);
}

// An INCLUDEPICTURE field with the result "old" in a document of `folder`
// shows `text` once recalculated ("[obj]" for a picture of `kind`), and keeps
// it when recalculated again.
void expectIncluded(const std::string& instruction, const std::filesystem::path& folder,
                    const std::string& text, int kind)
{
    DocBuffer* bd =
        readRtf("{\\rtf1{\\field{\\*\\fldinst " + instruction + "}{\\fldrslt old}}\\par}");
    ASSERT_TRUE(bd);
    // The document was read from a string, so its name is set by hand. Relative picture names are
    // looked up in this folder; doc.rtf itself need not exist.
    bd->bdProperties.dpFileName = (folder / "doc.rtf").string();
    DocTreeItem* para = firstParagraph(bd);
    EXPECT_EQ(recalculate(bd, FIELDdoDOC_COMPLETE), text != "old");
    EXPECT_EQ(paraText(para), text);
    if (text == "[obj]")
    {
        EXPECT_EQ(para->biParaObjects.size(), 1u);
        // EXPECT lets the test go on after a wrong size, so an empty list gives -1 here instead of
        // being indexed.
        EXPECT_EQ(para->biParaObjects.empty() ? -1 : para->biParaObjects[0].ioKind, kind);
    }
    else
        EXPECT_TRUE(para->biParaObjects.empty());
    // Once in place, the result stays.
    EXPECT_EQ(recalculate(bd, FIELDdoDOC_COMPLETE), 0);
    docDocumentFree(bd);
}

TEST(IncludePictureField, ReadsLocalRegularFilesOnly)
{
    std::filesystem::path dir = testfolder::FreshTestDir("includePicture");
    writeFile(dir / "pic.jpg", readFile(testData("golden/pic.jpg")));
    writeFile(dir / "box.eps", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 72 36\n"
                               "0 0 moveto 72 36 lineto stroke\n");
    // The first line lacks the EPSF mark that box.eps has; a bounding box alone does not make it a
    // picture.
    writeFile(dir / "notEps.ps", "%!PS-Adobe-3.0\n%%BoundingBox: 0 0 72 36\n");
    std::filesystem::create_directories(dir / "folder.jpg");
    // Opening a fifo that has no writer blocks, so the kind of file has to be known before a plain
    // open for reading, or this test would hang.
    ASSERT_EQ(mkfifo((dir / "fifo.jpg").c_str(), 0600), 0);
    const std::string abs = (dir / "pic.jpg").string();
    // Three results are possible: "[obj]" for a picture taken in, the file's full path as text
    // when a local name gives no picture, and "old" when the field is left alone. pic.eps is not
    // among the files written above, so it counts as missing too.
    const struct
    {
        const char* name;
        std::string instruction;
        std::string text; // what the result shows
        int kind = DOCokJPEG;
    } cases[] = {
        {"besideTheDocument", "INCLUDEPICTURE \"pic.jpg\"", "[obj]"},
        {"absolute", "INCLUDEPICTURE \"" + abs + "\" \\\\d", "[obj]"},
        {"encapsulatedPostScript", "INCLUDEPICTURE box.eps", "[obj]", DOCokEPS},
        {"postScriptThatIsNoEps", "INCLUDEPICTURE notEps.ps", (dir / "notEps.ps").string()},
        {"missing", "INCLUDEPICTURE \"none.jpg\"", (dir / "none.jpg").string()},
        {"folder", "INCLUDEPICTURE folder.jpg", (dir / "folder.jpg").string()},
        {"fifo", "INCLUDEPICTURE fifo.jpg", (dir / "fifo.jpg").string()},
        {"postScript", "INCLUDEPICTURE pic.eps", (dir / "pic.eps").string()},
        {"web", "INCLUDEPICTURE \"http://a.example/pic.jpg\"", "old"},
        {"noName", "INCLUDEPICTURE", "old"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        expectIncluded(c.instruction, dir, c.text, c.kind);
    }

    // A page keeps a blank where an EPS picture stands: it shows no
    // PostScript.
    DocBuffer* bd = readRtf("{\\rtf1 a{\\field{\\*\\fldinst INCLUDEPICTURE box.eps}"
                            "{\\fldrslt old}}b\\par}");
    ASSERT_TRUE(bd);
    bd->bdProperties.dpFileName = (dir / "doc.rtf").string();
    ASSERT_EQ(recalculate(bd, FIELDdoDOC_COMPLETE), 1);
    int res = -1;
    std::string page = writeHtml(bd, testfolder::FreshTestDir("includePicturePage"), &res);
    EXPECT_EQ(res, 0);
    EXPECT_EQ(page.find("<IMG"), std::string::npos) << page;
    EXPECT_NE(page.find("a</SPAN> <SPAN CLASS=t0>b"), std::string::npos) << page;
    docDocumentFree(bd);
}

// A document names pictures of its own folder and the folders below it: a
// name that leads elsewhere (a root, "..", a link) leaves the field as it
// was, and so does one past the bytes a document may include.
TEST(IncludePictureField, TakesPicturesFromTheDocumentsFolderOnly)
{
    std::filesystem::path root = testfolder::FreshTestDir("includeOutside");
    std::filesystem::path dir = root / "book";
    std::filesystem::create_directories(dir / "sub");
    // Both files start as the same EPS, so secret.eps is refused for where it is, not for what it
    // holds.
    const std::string eps = "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 72 36\n";
    writeFile(root / "secret.eps", eps + "%% secret\n");
    writeFile(dir / "sub" / "box.eps", eps);
    // link.eps and up have names inside the folder and targets outside it; a check of the spelled
    // path alone would let both through.
    std::filesystem::create_symlink(root / "secret.eps", dir / "link.eps");
    std::filesystem::create_directory_symlink(root, dir / "up");
    // Files that take most of what a document may include, without taking
    // the disk: whether they turn out pictures or not, they count.
    for (const char* big : {"big1.jpg", "big2.jpg"})
    {
        writeFile(dir / big, "no picture");
        // The first 200 MiB fit and the two together, 400 MiB, do not, which puts the limit
        // between the two.
        std::filesystem::resize_file(dir / big, 200u * 1024 * 1024);
    }
    // A missing file below the folder still shows its path, while a name that leads outside keeps
    // "old" even though secret.eps is there. sub/../../secret.eps goes down one folder and up two,
    // which ends beside book.
    const struct
    {
        const char* name;
        std::string instruction;
        std::string text; // what the result shows
    } cases[] = {
        {"below", "INCLUDEPICTURE sub/box.eps", "[obj]"},
        {"belowAbsolute", "INCLUDEPICTURE \"" + (dir / "sub/box.eps").string() + "\"", "[obj]"},
        {"missingBelow", "INCLUDEPICTURE sub/none.eps", (dir / "sub/none.eps").string()},
        {"parent", "INCLUDEPICTURE ../secret.eps", "old"},
        {"parentOfBelow", "INCLUDEPICTURE sub/../../secret.eps", "old"},
        {"absolute", "INCLUDEPICTURE \"" + (root / "secret.eps").string() + "\"", "old"},
        {"system", "INCLUDEPICTURE /etc/passwd", "old"},
        {"link", "INCLUDEPICTURE link.eps", "old"},
        {"throughLinkedFolder", "INCLUDEPICTURE up/secret.eps", "old"},
        {"theFolderItself", "INCLUDEPICTURE .", "old"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        expectIncluded(c.instruction, dir, c.text, DOCokEPS);
    }

    // The first big file is tried (it is no picture: its name shows), the
    // second would take the document past its bytes; a small one still fits.
    DocBuffer* bd = readRtf(
        "{\\rtf1{\\field{\\*\\fldinst INCLUDEPICTURE big1.jpg}{\\fldrslt old}}\\par"
        "{\\field{\\*\\fldinst INCLUDEPICTURE big2.jpg}{\\fldrslt old}}\\par"
        "{\\field{\\*\\fldinst INCLUDEPICTURE sub/box.eps}{\\fldrslt old}}\\par}");
    ASSERT_TRUE(bd);
    bd->bdProperties.dpFileName = (dir / "doc.rtf").string();
    EXPECT_EQ(recalculate(bd, FIELDdoDOC_COMPLETE), 1);
    std::vector<std::string> texts;
    // The lambda calls itself by name, hence std::function. A paragraph is noted before its
    // children, and children are taken in order, so the texts come out in document order.
    std::function<void(const DocTreeItem*)> collect = [&](const DocTreeItem* bi)
    {
        if (bi->biLevel == DOClevPARA)
            texts.push_back(paraText(bi));
        for (const DocTreeItem* child : bi->biChildren)
            collect(child);
    };
    collect(&bd->bdItem);
    EXPECT_EQ(texts, (std::vector<std::string>{(dir / "big1.jpg").string(), "old", "[obj]"}));
    docDocumentFree(bd);
}

TEST(NoteMarkField, NumbersNotesAboveTheLine)
{
    DocBuffer* bd = readRtf("{\\rtf1 a{\\chftn{\\footnote{\\chftn} one\\par}} "
                            "b{\\chftn{\\footnote{\\chftn} two\\par}}\\par}");
    ASSERT_TRUE(bd);
    DocTreeItem* para = firstParagraph(bd);
    EXPECT_EQ(recalculate(bd, FIELDdoCHFTN), 1);
    EXPECT_EQ(paraText(para), "a1 b2");
    TextAttribute ta = resultAttribute(bd, para);
    EXPECT_EQ(ta.taSuperSub, TEXTvaSUPERSCRIPT);
    EXPECT_EQ(recalculate(bd, FIELDdoCHFTN), 0);
    // The notes' own marks come with the whole document's fields.
    int changed = 0;
    // The body's marks were right already, as the call above gave 0, so this change has to come
    // from the marks inside the notes.
    ASSERT_EQ(docRecalculateDocumentFields(&changed, bd, FIELDdoCHFTN), 0);
    EXPECT_EQ(changed, 1);
    ASSERT_EQ(bd->bdNotes.size(), 2u);
    DocumentPosition dp;
    ASSERT_EQ(docItemStartPosition(&dp, bd->bdNotes[1].dnExternalItem.eiItem), 0);
    EXPECT_EQ(paraText(dp.dpBi), "2 two");
    docDocumentFree(bd);
}
TEST(LeadingField, ListLabelsAndNoteMarksHeadTheirParagraphs)
{
    // In the level text \'02 says that two characters follow, \'00 stands for the number of the
    // first level, and then comes the dot. With \levelnfc0 for Arabic digits the first item's
    // label is "1.".
    DocBuffer* bd = readRtf(
        "{\\rtf1{\\*\\listtable{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}"
        "{\\levelnumbers\\'01;}}\\listid1}}{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}}"
        "\\pard\\ls1 item\\par\\pard plain{\\chftn{\\footnote{\\chftn} first\\par second\\par}}\\par}");
    ASSERT_TRUE(bd);
    DocTreeItem* item = firstParagraph(bd);
    DocTreeItem* plain = docParagraphAfter(item);
    ASSERT_TRUE(plain);
    DocumentPosition dp;
    ASSERT_EQ(docItemStartPosition(&dp, bd->bdNotes[0].dnExternalItem.eiItem), 0);
    DocTreeItem* noteFirst = dp.dpBi;
    DocTreeItem* noteSecond = docParagraphAfter(noteFirst);
    ASSERT_TRUE(noteSecond);
    // A found of 0 means a leading field and 1 means none, where the kind is -1. The plain
    // paragraph does hold a note mark, but after its text; the note's second paragraph has no mark
    // of its own.
    const struct
    {
        const char* name;
        DocTreeItem* para;
        int kind, found;
        const char* text;
    } cases[] = {{"listItem", item, DOCfkLISTTEXT, 0, "1."},
                 {"plain", plain, -1, 1, ""},
                 {"noteStart", noteFirst, DOCfkCHFTN, 0, ""},
                 {"noteLater", noteSecond, -1, 1, ""}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(docParaLeadingFieldKind(c.para, bd), c.kind);
        int field = -1, b = -1, e = -1, sb = -1, se = -1;
        ASSERT_EQ(docFindParaLeadingField(&field, &b, &e, &sb, &se, c.para, bd), c.found);
        if (c.found == 0)
        {
            EXPECT_EQ(b, 0);
            EXPECT_EQ(bd->bdFields[field].dfKind, c.kind);
            // A find that gives 0 means the field's text starts with the label; what follows the
            // label in the field is left open.
            EXPECT_EQ(c.para->biParaString.substr(sb, se - sb).find(c.text), 0u);
        }
    }
    docDocumentFree(bd);
}
} // namespace
