// The RTF control words the converter understands and what each does to the
// reader's state, the document and the tree. Words not listed are ignored;
// destinations not listed are skipped with their contents.
#include "Scrivel/docCodepage.h"
#include "Scrivel/docFieldKind.h"
#include "Scrivel/docRtfReader.h"
#include "Scrivel/docRtfReaderImpl.h"
#include "Scrivel/docRtfTab.h"
#include "Scrivel/docRtfWordHash.h"
#include "appUtil/appLog.h"
#include "appUtil/appUnit.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string>

namespace
{
// Turns each RTF control word into its effect on the reader: docRtfApplyControlWord looks the word
// up in rtfWords or rtfSymbols, settles stars, skipped groups and pending text, then calls the
// handler that wordHandlers holds for the word's id. The handlers share rrState, the state of the
// current group, the half-built fonts, lists, styles, shapes and objects kept in the reader, and
// the document's properties. They return 0 when a word is dealt with, even if it is ignored, and
// nonzero on failure. The order of the ids matters, because handlers are assigned to ranges of
// them.
enum RtfWordId
{
    // Destinations
    W_FONTTBL, W_COLORTBL, W_INFO, W_TITLE, W_SUBJECT, W_KEYWORDS, W_COMMENT, W_DOCCOMM,
    W_AUTHOR, W_HLINKBASE, W_FIELD, W_FLDINST, W_FLDRSLT, W_PICT, W_SHPPICT, W_NONSHPPICT,
    W_FOOTNOTE, W_LISTTEXT, W_PNTEXT, W_BKMKSTART, W_BKMKEND, W_SHPRSLT, W_RESULT, W_OBJECT,
    W_SKIPDEST, W_STAR, W_OBJCLASS, W_OBJDATA, W_OBJSIZE, W_OBJNAME, W_OBJTYPE, W_RESULTTYPE,
    // W_REVTBL ends the run that starts at W_FONTTBL. Both wordHandlers and opensDestination test
    // this run by its two ends, so a destination word added to it has to stand between them; after
    // W_REVTBL it would fall to another family or to none.
    W_OBJSCALE, W_OBJCROP, W_FALT, W_PANOSE, W_REVTBL,
    // Document
    W_ANSICPG, W_DEFF, W_CPG, W_CHARSET,
    // Font table and colours
    W_F, W_FCHARSET, W_FPRQ, W_FNIL, W_FROMAN, W_FSWISS, W_FMODERN, W_FSCRIPT, W_FDECOR, W_FTECH,
    W_RED, W_GREEN, W_BLUE, W_SEMICOLON,
    // Text attributes
    W_PLAIN, W_FS, W_B, W_I, W_UL, W_ULNONE, W_STRIKE, W_SCAPS, W_CAPS, W_SUPER, W_SUB,
    W_NOSUPERSUB, W_CF, W_RUNKIND, W_ASSOCIATED, W_HIDDEN, W_DELETED,
    // Paragraphs
    W_PARD, W_QL, W_QR, W_QC, W_QJ, W_LI, W_FI, W_SB, W_SA, W_INTBL, W_S, W_LS, W_ILVL,
    W_BRDRT, W_BRDRL, W_BRDRR, W_BRDRB, W_BOX, W_CBPAT, W_CFPAT, W_SHADING, W_BGPAT,
    // Border details
    W_BRDRS, W_BRDRSTYLE, W_BRDRNONE, W_BRDRNIL, W_BRDRTBL, W_BRDRW, W_BRDRCF, W_BRDRART,
    // Rows and cells
    W_TROWD, W_TRGAPH, W_TRLEFT, W_CELLX, W_CELLD, W_CLMGF, W_CLMRG, W_CLVMGF, W_CLVMRG, W_CLBRDRT,
    W_CLBRDRL, W_CLBRDRR, W_CLBRDRB, W_CLCBPAT, W_CELL, W_ROW, W_NESTCELL, W_NESTROW,
    W_CLCFPAT, W_CLSHDNG, W_CLBGPAT, W_CLSHDRAWNIL, W_TRBRDR, W_TRCFPAT, W_TRCBPAT, W_TRSHDNG,
    W_TRBGPAT, W_TRSPD, W_TRSPDF, W_TRWWIDTHBA, W_TRFTSWWIDTHBA,
    // Sections
    W_SECT,
    // Text and breaks
    W_PAR, W_LINE, W_LBR, W_TAB, W_PAGE, W_COLUMN, W_CHFTN, W_CHFTNSEP, W_CHFTNSEPC, W_U, W_UC, W_BIN,
    W_EMDASH, W_ENDASH, W_BULLET, W_LQUOTE, W_RQUOTE, W_LDBLQUOTE, W_RDBLQUOTE, W_EMSPACE,
    W_ENSPACE, W_NBSP, W_NBHYPHEN, W_OPTHYPHEN, W_LITERAL,
    // Pictures
    W_PNGBLIP, W_JPEGBLIP, W_WMETAFILE, W_EMFBLIP, W_MACPICT, W_PICW, W_PICH, W_PICWGOAL,
    W_PICHGOAL, W_PICSCALEX, W_PICSCALEY, W_PICKIND, W_PICWORD,
    // Styles
    W_STYLESHEET, W_CS, W_DS, W_SBASEDON, W_SNEXT, W_SLINK, W_STYLEFLAG,
    // Lists
    W_LISTTABLE, W_LIST, W_LISTLEVEL, W_LEVELTEXT, W_LEVELNUMBERS, W_LISTNAME, W_LISTID,
    W_LISTTEMPLATEID, W_LISTSIMPLE, W_LEVELSTARTAT, W_LEVELNFC, W_LEVELJC, W_LEVELFOLLOW,
    W_LISTOVERRIDETABLE, W_LISTOVERRIDE, W_LFOLEVEL, W_LISTOVERRIDESTARTAT, W_LISTOVERRIDEFORMAT,
    W_LISTRESTARTHDN, W_LISTSTYLEID, W_LISTOVERRIDECOUNT, W_LEVELWORD,
    // Headers, footers and note separators
    W_EXTERNAL,
    // Tables in cells
    W_ITAP, W_NESTTABLEPROPS, W_NONESTTABLES,
    // Shapes
    W_SHP, W_SHPINST, W_SHPTXT, W_SP, W_SN, W_SV, W_SHPWORD,
    // Old-style paragraph numbering
    W_PN, W_PNSECLVL, W_PNTXT, W_PNSTART, W_PNFORMAT, W_PNJUST, W_PNPREV, W_PNINDENT, W_PNSP,
    W_PNHANG, W_PNULNONE, W_PNTEXTWORD, W_PNIGNORED,
    // Paragraph layout
    W_RI, W_SL, W_SLMULT, W_KEEP, W_KEEPN, W_WIDCTLPAR, W_NOWIDCTLPAR, W_PAGEBB, W_HYPHPAR,
    W_OUTLINELEVEL, W_TX, W_TB, W_TQ, W_TL, W_JCLISTTAB, W_BRSP, W_BRDRBTW, W_BRDRBAR,
    // Row and cell layout
    W_TRRH, W_TRHDR, W_TRKEEP, W_TRKEEPFOLLOW, W_TRQ, W_TRAUTOFIT, W_TRPADD, W_TRPADDF, W_TRWWIDTH,
    W_TRFTSWWIDTH, W_CLPAD, W_CLPADF, W_CLVERTAL, W_CLWWIDTH, W_CLFTSWWIDTH, W_CLNOWRAP,
    W_CLTXFLOW,
    // Section layout
    W_SECTD, W_SECTGEOMETRY, W_TITLEPG, W_SBK, W_PGNFORMAT, W_PGNRESTART, W_PGNCONT, W_PGNSTARTS,
    W_COLS, W_COLSX, W_COLW, W_COLNO, W_COLSR, W_LNDSCPSXN, W_SFTN,
    // Document layout and notes
    W_DOCGEOMETRY, W_DEFTAB, W_FACINGP, W_MARGMIRROR, W_GUTTERPRL, W_WIDOWCTRL, W_TWOONONE, W_PGNSTART, W_FTNSTART,
    W_AFTNSTART, W_FTNPOS, W_AFTNPOS, W_FTNRESTART, W_AFTNRESTART, W_FTNFORMAT, W_AFTNFORMAT,
    W_FTNALT, W_PGBRDR, W_DEFFDBCH, W_STSHF, W_DOCTEMP, W_FET,
    // Information dates and texts
    W_INFODATE, W_DATEPART, W_INFOTEXT2,
    // Fields made by a word, index and contents entries
    W_CHPGN, W_CHDATE, W_CHTIME, W_SECTNUM, W_XE, W_TC,
    // The Unicode half of an \\upr pair: read, so its text replaces the other's.
    W_UD,
    // Not a word but the number of ids, which sizes wordHandlers. It has to stay last, since an id
    // after it would index past the end of that array.
    W_COUNT
};

// One row of the word tables. Several words can share an id and differ only in their value: brdrdb
// and brdrdot both carry W_BRDRSTYLE, and the value is the style to store.
struct RtfWord
{
    // Nineteen letters and the closing zero fit, which listoverridestartat uses up exactly; a
    // longer word would not compile.
    char word[20]; // in the row: the table needs no relocating at start
    RtfWordId id;
    // What this means is up to the id's handler: a code point, an index into the handler's array
    // of fields, a value to store as it is, or two numbers packed as one, such as 2 * 16 + 3.
    int value;
};

// Words that open a group's destination, and the ignorable destinations
// skipped with their contents even without "\*".
constexpr RtfWord rtfWords[] = {
    {"fonttbl", W_FONTTBL, 0}, {"colortbl", W_COLORTBL, 0}, {"info", W_INFO, 0},
    {"title", W_TITLE, 0}, {"subject", W_SUBJECT, 0}, {"keywords", W_KEYWORDS, 0},
    {"comment", W_COMMENT, 0}, {"doccomm", W_DOCCOMM, 0}, {"author", W_AUTHOR, 0},
    {"hlinkbase", W_HLINKBASE, 0}, {"field", W_FIELD, 0}, {"fldinst", W_FLDINST, 0},
    {"fldrslt", W_FLDRSLT, 0}, {"pict", W_PICT, 0}, {"shppict", W_SHPPICT, 0},
    {"nonshppict", W_NONSHPPICT, 0}, {"footnote", W_FOOTNOTE, 0}, {"listtext", W_LISTTEXT, 0},
    {"pntext", W_PNTEXT, 0}, {"bkmkstart", W_BKMKSTART, 0}, {"bkmkend", W_BKMKEND, 0},
    {"shprslt", W_SHPRSLT, 0}, {"result", W_RESULT, 0}, {"object", W_OBJECT, 0},
    {"objdata", W_OBJDATA, 0}, {"objclass", W_OBJCLASS, 0}, {"objname", W_OBJNAME, 0},
    {"objw", W_OBJSIZE, 0}, {"objh", W_OBJSIZE, 1},
    // What kind of object, and what kind of result it carries.
    {"objemb", W_OBJTYPE, 0}, {"objlink", W_OBJTYPE, 1}, {"objautlink", W_OBJTYPE, 2},
    {"objsub", W_OBJTYPE, 3}, {"objpub", W_OBJTYPE, 4}, {"objicemb", W_OBJTYPE, 5},
    {"objhtml", W_OBJTYPE, 6}, {"objocx", W_OBJTYPE, 7},
    {"rsltrtf", W_RESULTTYPE, 1}, {"rslttxt", W_RESULTTYPE, 2}, {"rsltpict", W_RESULTTYPE, 3},
    {"rsltbmp", W_RESULTTYPE, 4}, {"rslthtml", W_RESULTTYPE, 5},
    {"objscalex", W_OBJSCALE, 0}, {"objscaley", W_OBJSCALE, 1},
    {"objcropt", W_OBJCROP, 0}, {"objcropb", W_OBJCROP, 1}, {"objcropl", W_OBJCROP, 2},
    {"objcropr", W_OBJCROP, 3},
    {"picprop", W_SKIPDEST, 0}, {"falt", W_FALT, 0},
    {"panose", W_PANOSE, 0}, {"revtbl", W_REVTBL, 0}, {"rsidtbl", W_SKIPDEST, 0},
    {"xmlnstbl", W_SKIPDEST, 0}, {"themedata", W_SKIPDEST, 0},
    {"colorschememapping", W_SKIPDEST, 0}, {"latentstyles", W_SKIPDEST, 0},
    {"datastore", W_SKIPDEST, 0}, {"fldtype", W_SKIPDEST, 0}, {"template", W_SKIPDEST, 0},
    {"operator", W_SKIPDEST, 0}, {"buptim", W_SKIPDEST, 0}, {"manager", W_SKIPDEST, 0}, {"category", W_SKIPDEST, 0}, {"txe", W_SKIPDEST, 0}, {"blipuid", W_SKIPDEST, 0},
    {"do", W_SKIPDEST, 0}, {"annotation", W_SKIPDEST, 0}, {"atnid", W_SKIPDEST, 0},
    {"atnauthor", W_SKIPDEST, 0}, {"private", W_SKIPDEST, 0}, {"userprops", W_SKIPDEST, 0},
    {"mmathPr", W_SKIPDEST, 0}, {"pgdsctbl", W_SKIPDEST, 0},

    {"ansicpg", W_ANSICPG, 0}, {"deff", W_DEFF, 0}, {"cpg", W_CPG, 0},
    // The character sets of the document: the code page its bytes are in.
    {"ansi", W_CHARSET, 1252}, {"mac", W_CHARSET, 10000}, {"pc", W_CHARSET, 437},
    {"pca", W_CHARSET, 850},

    {"f", W_F, 0}, {"fcharset", W_FCHARSET, 0}, {"fprq", W_FPRQ, 0}, {"fnil", W_FNIL, 0},
    {"froman", W_FROMAN, 1},
    {"fswiss", W_FSWISS, 2}, {"fmodern", W_FMODERN, 3}, {"fscript", W_FSCRIPT, 4},
    {"fdecor", W_FDECOR, 5}, {"ftech", W_FTECH, 6}, {"fbidi", W_FNIL, -1},
    {"red", W_RED, 0}, {"green", W_GREEN, 0}, {"blue", W_BLUE, 0},

    {"plain", W_PLAIN, 0}, {"fs", W_FS, 0}, {"b", W_B, 0}, {"i", W_I, 0}, {"ul", W_UL, 0},
    {"uld", W_UL, 0}, {"uldb", W_UL, 0}, {"ulw", W_UL, 0}, {"ulth", W_UL, 0},
    {"ulwave", W_UL, 0}, {"ulnone", W_ULNONE, 0}, {"strike", W_STRIKE, 0},
    {"striked", W_STRIKE, 0}, {"scaps", W_SCAPS, 0}, {"caps", W_CAPS, 0},
    {"super", W_SUPER, 0}, {"sub", W_SUB, 0}, {"nosupersub", W_NOSUPERSUB, 0},
    {"cf", W_CF, 0},
    {"loch", W_RUNKIND, RTFrunLOCH}, {"hich", W_RUNKIND, RTFrunHICH},
    {"dbch", W_RUNKIND, RTFrunDBCH}, {"rtlch", W_RUNKIND, RTFrunNONE},
    {"ltrch", W_RUNKIND, RTFrunNONE}, {"ab", W_ASSOCIATED, 0}, {"ai", W_ASSOCIATED, 1},
    {"afs", W_ASSOCIATED, 2}, {"af", W_ASSOCIATED, 3}, {"v", W_HIDDEN, 0},
    {"deleted", W_DELETED, 0},

    {"pard", W_PARD, 0}, {"ql", W_QL, 0}, {"qr", W_QR, 0}, {"qc", W_QC, 0}, {"qj", W_QJ, 0},
    {"li", W_LI, 0}, {"lin", W_LI, 0}, {"fi", W_FI, 0}, {"sb", W_SB, 0}, {"sa", W_SA, 0},
    {"intbl", W_INTBL, 0}, {"s", W_S, 0}, {"ls", W_LS, 0}, {"ilvl", W_ILVL, 0},
    {"brdrt", W_BRDRT, 0}, {"brdrl", W_BRDRL, 0}, {"brdrr", W_BRDRR, 0},
    {"brdrb", W_BRDRB, 0}, {"box", W_BOX, 0}, {"cbpat", W_CBPAT, 0}, {"cfpat", W_CFPAT, 0},
    {"shading", W_SHADING, 0},
    {"bghoriz", W_BGPAT, 1}, {"bgvert", W_BGPAT, 2}, {"bgfdiag", W_BGPAT, 3},
    {"bgbdiag", W_BGPAT, 4}, {"bgcross", W_BGPAT, 5}, {"bgdcross", W_BGPAT, 6},
    {"bgdkhoriz", W_BGPAT, 7}, {"bgdkvert", W_BGPAT, 8}, {"bgdkfdiag", W_BGPAT, 9},
    {"bgdkbdiag", W_BGPAT, 10}, {"bgdkcross", W_BGPAT, 11}, {"bgdkdcross", W_BGPAT, 12},

    {"brdrs", W_BRDRS, DOCbsSINGLE}, {"brdrth", W_BRDRSTYLE, DOCbsTHICK},
    {"brdrsh", W_BRDRSTYLE, DOCbsSHADOWED}, {"brdrdb", W_BRDRSTYLE, DOCbsDOUBLE},
    {"brdrhair", W_BRDRSTYLE, DOCbsHAIRLINE}, {"brdrdot", W_BRDRSTYLE, DOCbsDOTTED},
    {"brdrdash", W_BRDRSTYLE, DOCbsDASHED}, {"brdrdashd", W_BRDRSTYLE, DOCbsDASH_DOT},
    {"brdrdashdd", W_BRDRSTYLE, DOCbsDASH_DOT_DOT}, {"brdrtriple", W_BRDRSTYLE, DOCbsTRIPLE},
    {"brdrtnthsg", W_BRDRSTYLE, 11}, {"brdrthtnsg", W_BRDRSTYLE, 12},
    {"brdrtnthtnsg", W_BRDRSTYLE, 13}, {"brdrtnthmg", W_BRDRSTYLE, 14},
    {"brdrthtnmg", W_BRDRSTYLE, 15}, {"brdrtnthtnmg", W_BRDRSTYLE, 16},
    {"brdrtnthlg", W_BRDRSTYLE, 17}, {"brdrthtnlg", W_BRDRSTYLE, 18},
    {"brdrtnthtnlg", W_BRDRSTYLE, 19}, {"brdrwavy", W_BRDRSTYLE, DOCbsWAVY},
    {"brdrwavydb", W_BRDRSTYLE, DOCbsWAVY_DOUBLE}, {"brdrdashsm", W_BRDRSTYLE, DOCbsDASH_SMALL},
    {"brdrdashdotstr", W_BRDRSTYLE, DOCbsDASH_DOT_STROKED},
    {"brdremboss", W_BRDRSTYLE, DOCbsEMBOSS}, {"brdrengrave", W_BRDRSTYLE, DOCbsENGRAVE},
    {"brdroutset", W_BRDRSTYLE, DOCbsOUTSET},
    // A sunken frame: drawn as the engraved line is.
    {"brdrinset", W_BRDRSTYLE, DOCbsENGRAVE},
    {"brdrnone", W_BRDRNONE, 0}, {"brdrnil", W_BRDRNIL, 28}, {"brdrtbl", W_BRDRTBL, 27},
    {"brdrw", W_BRDRW, 0}, {"brdrcf", W_BRDRCF, 0}, {"brdrart", W_BRDRART, 0},

    {"trowd", W_TROWD, 0}, {"trgaph", W_TRGAPH, 0}, {"trleft", W_TRLEFT, 0},
    {"cellx", W_CELLX, 0}, {"celld", W_CELLD, 0}, {"clmgf", W_CLMGF, 0}, {"clmrg", W_CLMRG, 0},
    {"clvmgf", W_CLVMGF, 0}, {"clvmrg", W_CLVMRG, 0}, {"clbrdrt", W_CLBRDRT, 0},
    {"clbrdrl", W_CLBRDRL, 0}, {"clbrdrr", W_CLBRDRR, 0}, {"clbrdrb", W_CLBRDRB, 0},
    {"clcbpat", W_CLCBPAT, 0}, {"cell", W_CELL, 0}, {"row", W_ROW, 0},
    {"nestcell", W_NESTCELL, 0}, {"nestrow", W_NESTROW, 0},
    {"clcfpat", W_CLCFPAT, 0}, {"clcfpatraw", W_CLCFPAT, 0}, {"clcbpatraw", W_CLCBPAT, 0},
    {"clshdng", W_CLSHDNG, 0}, {"clshdngraw", W_CLSHDNG, 0}, {"clshdrawnil", W_CLSHDRAWNIL, 0},
    {"clbghoriz", W_CLBGPAT, 1}, {"clbgvert", W_CLBGPAT, 2}, {"clbgfdiag", W_CLBGPAT, 3},
    {"clbgbdiag", W_CLBGPAT, 4}, {"clbgcross", W_CLBGPAT, 5}, {"clbgdcross", W_CLBGPAT, 6},
    {"clbgdkhor", W_CLBGPAT, 7}, {"clbgdkvert", W_CLBGPAT, 8}, {"clbgdkfdiag", W_CLBGPAT, 9},
    {"clbgdkbdiag", W_CLBGPAT, 10}, {"clbgdkcross", W_CLBGPAT, 11},
    {"clbgdkdcross", W_CLBGPAT, 12},
    {"trbrdrt", W_TRBRDR, RTFbtROW_TOP}, {"trbrdrb", W_TRBRDR, RTFbtROW_BOTTOM},
    {"trbrdrl", W_TRBRDR, RTFbtROW_LEFT}, {"trbrdrr", W_TRBRDR, RTFbtROW_RIGHT},
    {"trbrdrh", W_TRBRDR, RTFbtROW_HORIZONTAL}, {"trbrdrv", W_TRBRDR, RTFbtROW_VERTICAL},
    {"trcfpat", W_TRCFPAT, 0}, {"trcbpat", W_TRCBPAT, 0}, {"trshdng", W_TRSHDNG, 0},
    {"trbghoriz", W_TRBGPAT, 1}, {"trbgvert", W_TRBGPAT, 2}, {"trbgfdiag", W_TRBGPAT, 3},
    {"trbgbdiag", W_TRBGPAT, 4}, {"trbgcross", W_TRBGPAT, 5}, {"trbgdcross", W_TRBGPAT, 6},
    {"trbgdkhor", W_TRBGPAT, 7}, {"trbgdkvert", W_TRBGPAT, 8}, {"trbgdkfdiag", W_TRBGPAT, 9},
    {"trbgdkbdiag", W_TRBGPAT, 10}, {"trbgdkcross", W_TRBGPAT, 11},
    {"trbgdkdcross", W_TRBGPAT, 12},
    {"trspdl", W_TRSPD, 0}, {"trspdr", W_TRSPD, 1}, {"trspdt", W_TRSPD, 2},
    {"trspdb", W_TRSPD, 3}, {"trspdfl", W_TRSPDF, 0}, {"trspdfr", W_TRSPDF, 1},
    {"trspdft", W_TRSPDF, 2}, {"trspdfb", W_TRSPDF, 3},
    {"trwWidthB", W_TRWWIDTHBA, 0}, {"trwWidthA", W_TRWWIDTHBA, 1},
    {"trftsWidthB", W_TRFTSWWIDTHBA, 0}, {"trftsWidthA", W_TRFTSWWIDTHBA, 1},

    {"sect", W_SECT, 0},

    {"par", W_PAR, 0}, {"line", W_LINE, 0}, {"tab", W_TAB, 0}, {"page", W_PAGE, 0},
    {"column", W_COLUMN, 0}, {"chftn", W_CHFTN, 0}, {"u", W_U, 0}, {"uc", W_UC, 0},
    {"lbr", W_LBR, 0}, {"chftnsep", W_CHFTNSEP, 0}, {"chftnsepc", W_CHFTNSEPC, 0},
    {"bin", W_BIN, 0}, {"emdash", W_EMDASH, 0x2014}, {"endash", W_ENDASH, 0x2013},
    {"bullet", W_BULLET, 0x2022}, {"lquote", W_LQUOTE, 0x2018}, {"rquote", W_RQUOTE, 0x2019},
    {"ldblquote", W_LDBLQUOTE, 0x201C}, {"rdblquote", W_RDBLQUOTE, 0x201D},
    {"emspace", W_EMSPACE, 0x2003}, {"enspace", W_ENSPACE, 0x2002},

    {"pngblip", W_PNGBLIP, DOCokPNG}, {"jpegblip", W_JPEGBLIP, DOCokJPEG},
    {"wmetafile", W_WMETAFILE, DOCokWMF}, {"emfblip", W_EMFBLIP, DOCokEMF},
    {"macpict", W_MACPICT, DOCokMACPICT}, {"picw", W_PICW, 0}, {"pich", W_PICH, 0},
    {"picwgoal", W_PICWGOAL, 0}, {"pichgoal", W_PICHGOAL, 0}, {"picscalex", W_PICSCALEX, 0},
    {"picscaley", W_PICSCALEY, 0},
    {"pmmetafile", W_PICKIND, DOCokPMMETAFILE}, {"dibitmap", W_PICKIND, DOCokDIB},
    {"wbitmap", W_PICKIND, DOCokWBITMAP},
    // The other picture words, by what they set.
    {"piccropt", W_PICWORD, 7}, {"piccropb", W_PICWORD, 8}, {"piccropl", W_PICWORD, 9},
    {"piccropr", W_PICWORD, 10}, {"bliptag", W_PICWORD, 11}, {"picbpp", W_PICWORD, 12},
    {"blipupi", W_PICWORD, 13}, {"wbmbitspixel", W_PICWORD, 14}, {"wbmplanes", W_PICWORD, 15},
    {"wbmwidthbytes", W_PICWORD, 16}, {"defshp", W_PICWORD, 17}, {"picbmp", W_PICWORD, 18},
    {"picscaled", W_PICWORD, 19},

    {"stylesheet", W_STYLESHEET, 0}, {"cs", W_CS, 0}, {"ds", W_DS, 0},
    {"sbasedon", W_SBASEDON, 0}, {"snext", W_SNEXT, 0}, {"slink", W_SLINK, 0},
    // The flags of a style, by what they set.
    {"additive", W_STYLEFLAG, 0}, {"sautoupd", W_STYLEFLAG, 1}, {"shidden", W_STYLEFLAG, 2},
    {"slocked", W_STYLEFLAG, 3}, {"ssemihidden", W_STYLEFLAG, 4},
    {"spersonal", W_STYLEFLAG, 5},

    {"listtable", W_LISTTABLE, 0}, {"list", W_LIST, 0}, {"listlevel", W_LISTLEVEL, 0},
    {"leveltext", W_LEVELTEXT, 0}, {"levelnumbers", W_LEVELNUMBERS, 0},
    {"listname", W_LISTNAME, 0}, {"liststylename", W_LISTNAME, 1}, {"listid", W_LISTID, 0},
    {"listtemplateid", W_LISTTEMPLATEID, 0}, {"listsimple", W_LISTSIMPLE, 0},
    {"listhybrid", W_LISTSIMPLE, 1}, {"levelstartat", W_LEVELSTARTAT, 0},
    {"levelnfc", W_LEVELNFC, 0}, {"levelnfcn", W_LEVELNFC, 0}, {"leveljc", W_LEVELJC, 0},
    {"leveljcn", W_LEVELJC, 0}, {"levelfollow", W_LEVELFOLLOW, 0},
    {"listoverridetable", W_LISTOVERRIDETABLE, 0}, {"listoverride", W_LISTOVERRIDE, 0},
    {"lfolevel", W_LFOLEVEL, 0}, {"listoverridestartat", W_LISTOVERRIDESTARTAT, 0},
    {"listoverrideformat", W_LISTOVERRIDEFORMAT, 0},
    {"listrestarthdn", W_LISTRESTARTHDN, 0}, {"liststyleid", W_LISTSTYLEID, 0},
    {"listoverridecount", W_LISTOVERRIDECOUNT, 0},
    // The other level words, by what they set.
    {"levellegal", W_LEVELWORD, 0}, {"levelnorestart", W_LEVELWORD, 1},
    {"levelpicture", W_LEVELWORD, 2}, {"fbias", W_LEVELWORD, 3},
    {"leveltemplateid", W_LEVELWORD, 4}, {"levelold", W_LEVELWORD, 5},
    {"levelprev", W_LEVELWORD, 6}, {"levelprevspace", W_LEVELWORD, 7},
    {"levelindent", W_LEVELWORD, 8}, {"levelspace", W_LEVELWORD, 9},

    {"header", W_EXTERNAL, 2}, {"headerf", W_EXTERNAL, 3}, {"headerl", W_EXTERNAL, 4},
    {"headerr", W_EXTERNAL, 5}, {"footer", W_EXTERNAL, 6}, {"footerf", W_EXTERNAL, 7},
    {"footerl", W_EXTERNAL, 8}, {"footerr", W_EXTERNAL, 9}, {"ftnsep", W_EXTERNAL, 12},
    {"ftnsepc", W_EXTERNAL, 13}, {"ftncn", W_EXTERNAL, 14}, {"aftnsep", W_EXTERNAL, 15},
    {"aftnsepc", W_EXTERNAL, 16}, {"aftncn", W_EXTERNAL, 17},

    {"itap", W_ITAP, 0}, {"nesttableprops", W_NESTTABLEPROPS, 0},
    {"nonesttables", W_NONESTTABLES, 0},

    {"shp", W_SHP, SHPtyUNKNOWN}, {"shpgrp", W_SHP, SHPtyGROUP}, {"shpinst", W_SHPINST, 0},
    {"shptxt", W_SHPTXT, 0}, {"sp", W_SP, 0}, {"sn", W_SN, 0}, {"sv", W_SV, 0},
    // Shape words: what they set times 16, plus the reference they name.
    {"shpleft", W_SHPWORD, 0 * 16}, {"shptop", W_SHPWORD, 1 * 16},
    {"shpbottom", W_SHPWORD, 2 * 16}, {"shpright", W_SHPWORD, 3 * 16},
    {"shplid", W_SHPWORD, 4 * 16}, {"shpz", W_SHPWORD, 5 * 16}, {"shpfhdr", W_SHPWORD, 6 * 16},
    {"shpbxmargin", W_SHPWORD, 7 * 16 + 0}, {"shpbxpage", W_SHPWORD, 7 * 16 + 1},
    {"shpbxcolumn", W_SHPWORD, 7 * 16 + 2}, {"shpbxignore", W_SHPWORD, 7 * 16 + 4},
    {"shpbymargin", W_SHPWORD, 8 * 16 + 0}, {"shpbypage", W_SHPWORD, 8 * 16 + 1},
    {"shpbypara", W_SHPWORD, 8 * 16 + 2}, {"shpbyignore", W_SHPWORD, 8 * 16 + 4},
    {"shpwr", W_SHPWORD, 9 * 16}, {"shpwrk", W_SHPWORD, 10 * 16},
    {"shpfblwtxt", W_SHPWORD, 11 * 16}, {"shplockanchor", W_SHPWORD, 12 * 16},

    {"pn", W_PN, 0}, {"pnseclvl", W_PNSECLVL, 0}, {"pntxta", W_PNTXT, 280},
    {"pntxtb", W_PNTXT, 281}, {"pnstart", W_PNSTART, 0}, {"pndec", W_PNFORMAT, 0},
    {"pnucrm", W_PNFORMAT, 1}, {"pnlcrm", W_PNFORMAT, 2}, {"pnucltr", W_PNFORMAT, 3},
    {"pnlcltr", W_PNFORMAT, 4}, {"pnord", W_PNFORMAT, 5}, {"pncard", W_PNFORMAT, 6},
    {"pnordt", W_PNFORMAT, 7}, {"pndbnum", W_PNFORMAT, 10}, {"pndbnumd", W_PNFORMAT, 11},
    {"pnaiu", W_PNFORMAT, 12}, {"pniroha", W_PNFORMAT, 13}, {"pndbnuml", W_PNFORMAT, 16},
    {"pndbnumt", W_PNFORMAT, 16}, {"pndbnumk", W_PNFORMAT, 17}, {"pncnum", W_PNFORMAT, 18},
    {"pndecd", W_PNFORMAT, 19}, {"pnaiud", W_PNFORMAT, 20}, {"pnirohad", W_PNFORMAT, 21},
    {"pnganada", W_PNFORMAT, 24}, {"pngbnum", W_PNFORMAT, 26}, {"pngbnumd", W_PNFORMAT, 27},
    {"pngbnuml", W_PNFORMAT, 28}, {"pngbnumk", W_PNFORMAT, 29}, {"pnzodiac", W_PNFORMAT, 30},
    {"pnzodiacd", W_PNFORMAT, 31}, {"pnzodiacl", W_PNFORMAT, 32}, {"pnchosung", W_PNFORMAT, 42},
    {"pnaiueo", W_PNFORMAT, 12}, {"pnaiueod", W_PNFORMAT, 20}, {"pnbidia", W_PNFORMAT, 46},
    {"pnbidib", W_PNFORMAT, 48}, {"pnql", W_PNJUST, 0}, {"pnqc", W_PNJUST, 1},
    {"pnqr", W_PNJUST, 2}, {"pnprev", W_PNPREV, 0}, {"pnindent", W_PNINDENT, 0},
    {"pnsp", W_PNSP, 0}, {"pnhang", W_PNHANG, 0}, {"pnulnone", W_PNULNONE, 0},
    // Numbering words without a use here.
    {"pnuld", W_PNIGNORED, 0}, {"pnuldb", W_PNIGNORED, 0}, {"pnacross", W_PNIGNORED, 0},
    {"pnlvl", W_PNIGNORED, 0}, {"pnlvlblt", W_PNIGNORED, 0}, {"pnlvlbody", W_PNIGNORED, 0},
    {"pnlvlcont", W_PNIGNORED, 0}, {"pnnumonce", W_PNIGNORED, 0}, {"pnrestart", W_PNIGNORED, 0},
    {"pnrnot", W_PNIGNORED, 0},
    // Numbering text words: as f, fs, cf, b, i, ul, caps, scaps and strike.
    {"pnf", W_PNTEXTWORD, 0}, {"pnfs", W_PNTEXTWORD, 1}, {"pncf", W_PNTEXTWORD, 2},
    {"pnb", W_PNTEXTWORD, 3}, {"pni", W_PNTEXTWORD, 4}, {"pnul", W_PNTEXTWORD, 5},
    {"pncaps", W_PNTEXTWORD, 6}, {"pnscaps", W_PNTEXTWORD, 7}, {"pnstrike", W_PNTEXTWORD, 8},

    {"ri", W_RI, 0}, {"rin", W_RI, 0}, {"sl", W_SL, 0}, {"slmult", W_SLMULT, 0},
    {"keep", W_KEEP, 0}, {"keepn", W_KEEPN, 0}, {"widctlpar", W_WIDCTLPAR, 0},
    {"nowidctlpar", W_NOWIDCTLPAR, 0}, {"pagebb", W_PAGEBB, 0}, {"hyphpar", W_HYPHPAR, 0},
    {"outlinelevel", W_OUTLINELEVEL, 0}, {"tx", W_TX, 0}, {"tb", W_TB, 0},
    {"tql", W_TQ, DOCtaLEFT}, {"tqr", W_TQ, DOCtaRIGHT}, {"tqc", W_TQ, DOCtaCENTER},
    {"tqdec", W_TQ, DOCtaDECIMAL},
    {"tldot", W_TL, DOCtlDOTS}, {"tlmdot", W_TL, DOCtlDOTS}, {"tlul", W_TL, DOCtlUNDERLINE},
    {"tlhyph", W_TL, DOCtlHYPH}, {"tlth", W_TL, DOCtlTHICK}, {"tleq", W_TL, DOCtlEQUAL},
    {"jclisttab", W_JCLISTTAB, 0},
    {"brsp", W_BRSP, 0}, {"brdrbtw", W_BRDRBTW, 0}, {"brdrbar", W_BRDRBAR, 0},

    {"trrh", W_TRRH, 0}, {"trhdr", W_TRHDR, 0}, {"trkeep", W_TRKEEP, 0},
    {"trkeepfollow", W_TRKEEPFOLLOW, 0}, {"trql", W_TRQ, 0}, {"trqr", W_TRQ, 1},
    {"trqc", W_TRQ, 2}, {"trautofit", W_TRAUTOFIT, 0},
    {"trpaddl", W_TRPADD, 0}, {"trpaddr", W_TRPADD, 1}, {"trpaddt", W_TRPADD, 2},
    {"trpaddb", W_TRPADD, 3}, {"trpaddfl", W_TRPADDF, 0}, {"trpaddfr", W_TRPADDF, 1},
    {"trpaddft", W_TRPADDF, 2}, {"trpaddfb", W_TRPADDF, 3}, {"trwWidth", W_TRWWIDTH, 0},
    {"trftsWidth", W_TRFTSWWIDTH, 0},
    {"clpadl", W_CLPAD, 0}, {"clpadr", W_CLPAD, 1}, {"clpadt", W_CLPAD, 2},
    {"clpadb", W_CLPAD, 3}, {"clpadfl", W_CLPADF, 0}, {"clpadfr", W_CLPADF, 1},
    {"clpadft", W_CLPADF, 2}, {"clpadfb", W_CLPADF, 3},
    {"clvertalt", W_CLVERTAL, DOCvaTOP}, {"clvertalc", W_CLVERTAL, DOCvaCENTERED},
    {"clvertalb", W_CLVERTAL, DOCvaBOTTOM}, {"clwWidth", W_CLWWIDTH, 0},
    {"clftsWidth", W_CLFTSWWIDTH, 0}, {"clNoWrap", W_CLNOWRAP, 0},
    {"cltxlrtb", W_CLTXFLOW, 0}, {"cltxtbrl", W_CLTXFLOW, 1}, {"cltxbtlr", W_CLTXFLOW, 2},
    {"cltxlrtbv", W_CLTXFLOW, 3}, {"cltxtbrlv", W_CLTXFLOW, 4},

    {"sectd", W_SECTD, 0}, {"pgwsxn", W_SECTGEOMETRY, 0}, {"pghsxn", W_SECTGEOMETRY, 1},
    {"marglsxn", W_SECTGEOMETRY, 2}, {"margrsxn", W_SECTGEOMETRY, 3},
    {"margtsxn", W_SECTGEOMETRY, 4}, {"margbsxn", W_SECTGEOMETRY, 5},
    {"headery", W_SECTGEOMETRY, 6}, {"footery", W_SECTGEOMETRY, 7},
    {"guttersxn", W_SECTGEOMETRY, 8}, {"titlepg", W_TITLEPG, 0},
    {"sbknone", W_SBK, DOCsbkNONE}, {"sbkcol", W_SBK, DOCsbkCOL}, {"sbkpage", W_SBK, DOCsbkPAGE},
    {"sbkeven", W_SBK, DOCsbkEVEN}, {"sbkodd", W_SBK, DOCsbkODD},
    {"pgndec", W_PGNFORMAT, DOCpgnDEC}, {"pgnucrm", W_PGNFORMAT, DOCpgnUCRM},
    {"pgnlcrm", W_PGNFORMAT, DOCpgnLCRM}, {"pgnucltr", W_PGNFORMAT, DOCpgnUCLTR},
    {"pgnlcltr", W_PGNFORMAT, DOCpgnLCLTR}, {"pgnrestart", W_PGNRESTART, 0},
    {"pgncont", W_PGNCONT, 0}, {"pgnstarts", W_PGNSTARTS, 0}, {"cols", W_COLS, 0},
    {"colsx", W_COLSX, 0}, {"colw", W_COLW, 0}, {"colno", W_COLNO, 0}, {"colsr", W_COLSR, 0},
    {"lndscpsxn", W_LNDSCPSXN, 0}, {"margmirror", W_MARGMIRROR, 0}, {"gutterprl", W_GUTTERPRL, 0},
    // Section note words: what they set times 16, plus the value they give.
    {"sftnstart", W_SFTN, 0 * 16}, {"saftnstart", W_SFTN, 1 * 16},
    {"sftntj", W_SFTN, 2 * 16 + 2}, {"sftnbj", W_SFTN, 2 * 16 + 3},
    {"sftnrstcont", W_SFTN, 3 * 16 + DOCnrCONTINUOUS},
    {"sftnrestart", W_SFTN, 3 * 16 + DOCnrPER_SECTION},
    {"sftnrstpg", W_SFTN, 3 * 16 + DOCnrPER_PAGE},
    {"saftnrstcont", W_SFTN, 4 * 16 + DOCnrCONTINUOUS},
    {"saftnrestart", W_SFTN, 4 * 16 + DOCnrPER_SECTION},
    {"sftnnar", W_SFTN, 5 * 16 + DOCnsARABIC}, {"sftnnalc", W_SFTN, 5 * 16 + DOCnsLCLTR},
    {"sftnnauc", W_SFTN, 5 * 16 + DOCnsUCLTR}, {"sftnnrlc", W_SFTN, 5 * 16 + DOCnsLCRM},
    {"sftnnruc", W_SFTN, 5 * 16 + DOCnsUCRM}, {"sftnnchi", W_SFTN, 5 * 16 + DOCnsCHICAGO},
    {"saftnnar", W_SFTN, 6 * 16 + DOCnsARABIC}, {"saftnnalc", W_SFTN, 6 * 16 + DOCnsLCLTR},
    {"saftnnauc", W_SFTN, 6 * 16 + DOCnsUCLTR}, {"saftnnrlc", W_SFTN, 6 * 16 + DOCnsLCRM},
    {"saftnnruc", W_SFTN, 6 * 16 + DOCnsUCRM}, {"saftnnchi", W_SFTN, 6 * 16 + DOCnsCHICAGO},
    {"endnhere", W_SFTN, 7 * 16},

    {"paperw", W_DOCGEOMETRY, 0}, {"paperh", W_DOCGEOMETRY, 1}, {"margl", W_DOCGEOMETRY, 2},
    {"margr", W_DOCGEOMETRY, 3}, {"margt", W_DOCGEOMETRY, 4}, {"margb", W_DOCGEOMETRY, 5},
    {"gutter", W_DOCGEOMETRY, 8}, {"deftab", W_DEFTAB, 0}, {"facingp", W_FACINGP, 0},
    {"widowctrl", W_WIDOWCTRL, 0}, {"twoonone", W_TWOONONE, 0}, {"pgnstart", W_PGNSTART, 0},
    {"ftnstart", W_FTNSTART, 0}, {"aftnstart", W_AFTNSTART, 0},
    {"ftnbj", W_FTNPOS, 3}, {"ftntj", W_FTNPOS, 2}, {"endnotes", W_FTNPOS, 0},
    {"enddoc", W_FTNPOS, 1}, {"aendnotes", W_AFTNPOS, 0}, {"aenddoc", W_AFTNPOS, 1},
    {"aftnbj", W_AFTNPOS, 3}, {"aftntj", W_AFTNPOS, 2},
    {"ftnrstcont", W_FTNRESTART, DOCnrCONTINUOUS}, {"ftnrestart", W_FTNRESTART, DOCnrPER_SECTION},
    {"ftnrstpg", W_FTNRESTART, DOCnrPER_PAGE}, {"aftnrstcont", W_AFTNRESTART, DOCnrCONTINUOUS},
    {"aftnrestart", W_AFTNRESTART, DOCnrPER_SECTION},
    {"ftnnar", W_FTNFORMAT, DOCnsARABIC}, {"ftnnalc", W_FTNFORMAT, DOCnsLCLTR},
    {"ftnnauc", W_FTNFORMAT, DOCnsUCLTR}, {"ftnnrlc", W_FTNFORMAT, DOCnsLCRM},
    {"ftnnruc", W_FTNFORMAT, DOCnsUCRM}, {"ftnnchi", W_FTNFORMAT, DOCnsCHICAGO},
    {"aftnnar", W_AFTNFORMAT, DOCnsARABIC}, {"aftnnalc", W_AFTNFORMAT, DOCnsLCLTR},
    {"aftnnauc", W_AFTNFORMAT, DOCnsUCLTR}, {"aftnnrlc", W_AFTNFORMAT, DOCnsLCRM},
    {"aftnnruc", W_AFTNFORMAT, DOCnsUCRM}, {"aftnnchi", W_AFTNFORMAT, DOCnsCHICAGO},
    {"ftnalt", W_FTNALT, 0}, {"deflangfe", W_PNIGNORED, 0}, {"stshfdbch", W_DEFFDBCH, 0},
    {"stshfloch", W_STSHF, 0}, {"stshfhich", W_STSHF, 1}, {"stshfbi", W_STSHF, 2},
    {"doctemp", W_DOCTEMP, 0}, {"fet", W_FET, 0},
    {"pgbrdrt", W_PGBRDR, RTFbtPAGE_TOP}, {"pgbrdrb", W_PGBRDR, RTFbtPAGE_BOTTOM},
    {"pgbrdrl", W_PGBRDR, RTFbtPAGE_LEFT}, {"pgbrdrr", W_PGBRDR, RTFbtPAGE_RIGHT},
    {"pgbrdrhead", W_PGBRDR, RTFbtPAGE_HEAD}, {"pgbrdrfoot", W_PGBRDR, RTFbtPAGE_FOOT},

    {"creatim", W_INFODATE, 0}, {"revtim", W_INFODATE, 1}, {"printim", W_INFODATE, 2},
    {"yr", W_DATEPART, 0}, {"mo", W_DATEPART, 1}, {"dy", W_DATEPART, 2},
    {"hr", W_DATEPART, 3}, {"min", W_DATEPART, 4}, {"sec", W_DATEPART, 5},
    {"company", W_INFOTEXT2, 0}, {"generator", W_INFOTEXT2, 1},

    {"chpgn", W_CHPGN, 0}, {"chdate", W_CHDATE, 0}, {"chtime", W_CHTIME, 0},
    {"chdpa", W_CHDATE, 0}, {"chdpl", W_CHDATE, 0}, {"sectnum", W_SECTNUM, 0},
    {"xe", W_XE, 0}, {"tc", W_TC, 0}, {"tcn", W_TC, 0}, {"ud", W_UD, 0},
};

// The control symbols: "\\*" before an ignorable destination, the colour
// table's separator (read as a word there), and the special characters.
const RtfWord rtfSymbols[] = {
    {"*", W_STAR, 0}, {";", W_SEMICOLON, 0}, {"~", W_NBSP, 0xA0}, {"_", W_NBHYPHEN, 0x2011},
    {"-", W_OPTHYPHEN, 0}, {"\\", W_LITERAL, '\\'}, {"{", W_LITERAL, '{'}, {"}", W_LITERAL, '}'},
};

// Gives the table's own row for a word, or null when there is none. The result points into a
// static table, so it stays valid and can be compared by address, as docRtfCheckControlWords does.
inline const RtfWord* docRtfLookupWord(const char* word)
{
    // The words are found through the perfect hash the build makes of the
    // table's words; a symbol by its one character.
    if (!isalnum(static_cast<unsigned char>(word[0])))
    {
        // An empty word comes here too, as its first character is the closing zero, and matches
        // nothing.
        for (const RtfWord& s : rtfSymbols)
            if (!strcmp(s.word, word))
                return &s;
        return nullptr;
    }
    // \u comes before nearly every character of Chinese text: its row is
    // found when the program is built.
    constexpr const RtfWord* unicode = [] {
        // Evaluated by the compiler, so at run time only the two character tests below are left.
        // If the row were taken out of the table, unicode would be null and the word would count
        // as unknown.
        for (const RtfWord& w : rtfWords)
            if (w.word[0] == 'u' && w.word[1] == 0)
                return &w;
        return static_cast<const RtfWord*>(nullptr);
    }();
    if (word[0] == 'u' && word[1] == 0)
        return unicode;
    constexpr int count = static_cast<int>(sizeof rtfWords / sizeof rtfWords[0]);
    // The hash yields a row number, so it has to be made from rtfWords in its present order. For a
    // word that is not in the table the number proves nothing, which is why the range and the
    // spelling are checked before the row is used.
    int row = docRtfWordIndex(reinterpret_cast<const unsigned char*>(word),
                              static_cast<int>(strlen(word)));
    if (row < 0 || row >= count || strcmp(rtfWords[row].word, word))
        return nullptr;
    return &rtfWords[row];
}

// Stores an extreme parameter as the nearest allowed one instead of refusing it: clampInt(300, 0,
// 255) gives 255 and clampInt(-5, 0, 255) gives 0. Both bounds are allowed values, and lo must not
// be above hi.
int clampInt(int v, int lo, int hi)
{
    return std::min(std::max(v, lo), hi);
}

// Finds the border that the group's rgsBorderTarget names. It returns null when no border is being
// described, and setBorder then drops the change, so stray border details do no more than pass by.
BorderProperties* borderOf(RtfReader* rr)
{
    ParaProperties* pp = &rr->rrState.rgsParaProperties;
    // Inside the properties of a nested table the cell and row targets mean the nested records.
    // The choice follows the current destination, as in applyTableWord, so both write to the same
    // record.
    CellProperties* cp = rr->rrState.rgsDestination == RTFdestNESTPROPS ? &rr->rrNestCellProperties
                                                                         : &rr->rrCellProperties;
    RowProperties* rp = rr->rrState.rgsDestination == RTFdestNESTPROPS ? &rr->rrNestRowProperties
                                                                        : &rr->rrRowProperties;
    switch (rr->rrState.rgsBorderTarget)
    {
    case RTFbtPARA_TOP: return &pp->ppTopBorder;
    case RTFbtPARA_LEFT: return &pp->ppLeftBorder;
    case RTFbtPARA_RIGHT: return &pp->ppRightBorder;
    case RTFbtPARA_BETWEEN: return &pp->ppBetweenBorder;
    case RTFbtPARA_BAR: return &pp->ppBarBorder;
    case RTFbtPARA_BOTTOM:
    // setBorder deals with the box itself before asking here, so this label matters only to a
    // caller that wants a single border for it.
    case RTFbtPARA_BOX: return &pp->ppBottomBorder;
    case RTFbtCELL_TOP: return &cp->cpTopBorder;
    case RTFbtCELL_LEFT: return &cp->cpLeftBorder;
    case RTFbtCELL_RIGHT: return &cp->cpRightBorder;
    case RTFbtCELL_BOTTOM: return &cp->cpBottomBorder;
    case RTFbtROW_TOP: return &rp->rpTopBorder;
    case RTFbtROW_BOTTOM: return &rp->rpBottomBorder;
    case RTFbtROW_LEFT: return &rp->rpLeftBorder;
    case RTFbtROW_RIGHT: return &rp->rpRightBorder;
    case RTFbtROW_HORIZONTAL: return &rp->rpHorizontalBorder;
    case RTFbtROW_VERTICAL: return &rp->rpVerticalBorder;
    // Page borders belong to the document and are written straight into its properties, not into
    // the state of a group.
    case RTFbtPAGE_TOP: return &rr->rrDocument->bdProperties.dpTopBorder;
    case RTFbtPAGE_BOTTOM: return &rr->rrDocument->bdProperties.dpBottomBorder;
    case RTFbtPAGE_LEFT: return &rr->rrDocument->bdProperties.dpLeftBorder;
    case RTFbtPAGE_RIGHT: return &rr->rrDocument->bdProperties.dpRightBorder;
    case RTFbtPAGE_HEAD: return &rr->rrDocument->bdProperties.dpHeadBorder;
    case RTFbtPAGE_FOOT: return &rr->rrDocument->bdProperties.dpFootBorder;
    default: return nullptr;
    }
}

// A border word changes the border being described; \box describes all four.
void setBorder(RtfReader* rr, void (*change)(BorderProperties*, int), int value)
{
    // The change is a plain function with one number, which lets the same call serve one border or
    // the four sides of a box. The box covers top, left, right and bottom; the border between
    // paragraphs and the bar are left alone.
    ParaProperties* pp = &rr->rrState.rgsParaProperties;
    if (rr->rrState.rgsBorderTarget == RTFbtPARA_BOX)
    {
        change(&pp->ppTopBorder, value);
        change(&pp->ppLeftBorder, value);
        change(&pp->ppRightBorder, value);
        change(&pp->ppBottomBorder, value);
        return;
    }
    BorderProperties* bp = borderOf(rr);
    if (bp)
        change(bp, value);
}

// Makes a border the current one and gives it fresh defaults. The target is set before the reset,
// because setBorder finds the border through it. What an earlier description gave the same border
// is lost, so the detail words have to follow the word that names the side.
void startBorder(RtfReader* rr, int target)
{
    rr->rrState.rgsBorderTarget = target;
    auto reset = [](BorderProperties* bp, int) { *bp = {DOCbsSINGLE, 15, 0, 0, 0}; };
    setBorder(rr, reset, 0);
}

// Sends the text that follows in this group to another destination. Text still waiting is flushed
// first, while the old destination is in force, or it would end up in the new one. Handlers return
// the result directly, so a failed flush stops the reader's work on the word.
int newDestination(RtfReader* rr, int destination)
{
    if (docRtfFlushText(rr))
        return -1;
    rr->rrState.rgsDestination = destination;
    // Unlike a handler that sets rgsDestination alone, as the picture and field result words do,
    // this also records that the group itself opened the destination.
    rr->rrState.rgsOpened = destination;
    return 0;
}

// The property of a text attribute that a word sets, or -1.
int textPropertyOfWord(int id)
{
    switch (id)
    {
    case W_F: return TAprop_FONT_NUMBER;
    case W_FS: return TAprop_FONTSIZE;
    case W_B: return TAprop_FONTBOLD;
    case W_I: return TAprop_FONTSLANTED;
    case W_UL: case W_ULNONE: return TAprop_TEXTUNDERLINED;
    case W_SUPER: case W_SUB: case W_NOSUPERSUB: return TAprop_SUPERSUB;
    case W_SCAPS: return TAprop_SMALLCAPS;
    case W_CAPS: return TAprop_CAPITALS;
    case W_STRIKE: return TAprop_STRIKETHROUGH;
    case W_CF: return TAprop_TEXT_COLOR;
    default: return -1;
    }
}

// Many words act only here; elsewhere their group is skipped or they do nothing. The test looks at
// the destination alone, so the text of a note or header counts as well once its own tree is read
// as body text.
int readingBody(const RtfReader* rr)
{
    return rr->rrState.rgsDestination == RTFdestBODY;
}

} // namespace

// Adds an object to the current paragraph and marks its place in the text. Returns 0 also when the
// paragraph is full and the object is dropped, so callers cannot tell that case from success; -1
// means there is no paragraph or a step failed.
int docRtfPlaceObject(RtfReader* rr, InsertedObject* io)
{
    DocTreeItem* para = docRtfCurrentParagraph(rr);
    // The flush puts the text read before the object into the paragraph, so that the object's mark
    // comes after it.
    if (!para || docRtfFlushText(rr))
        return -1;
    if (para->biParaObjects.size() >= DOC_MAX_OBJECTS)
    {
        // Pictures past what a paragraph may hold are left out.
        if (rr->rrObjectsRefused++ == 0)
            APP_LOG(para->biParaObjects.size(), DOC_MAX_OBJECTS, rr->rrCurrentLine);
        return 0;
    }
    // The paragraph gets a copy, and the caller still has to clean its own object. The mark
    // carries the object's index, which is the last one after this line.
    para->biParaObjects.push_back(*io);
    return docRtfAddSpecial(rr, DOCkindOBJECT, static_cast<int>(para->biParaObjects.size()) - 1);
}

// Moves what the words of an object group gathered in the reader over to io, which is either the
// object's picture or the bare object from docRtfFinishObject. It does not fail.
int docRtfObjectTakesPicture(RtfReader* rr, InsertedObject* io)
{
    // Swapping avoids copying the data, which can be large. The reader is left with io's former
    // strings, and W_OBJECT clears them before the next object.
    io->ioObjectClass.swap(rr->rrObjectClass);
    io->ioObjectName.swap(rr->rrObjectName);
    io->ioObjectData.swap(rr->rrObjectData);
    io->ioObjectWideTwips = rr->rrObjectWide;
    io->ioObjectHighTwips = rr->rrObjectHigh;
    io->ioObjectType = rr->rrObjectType;
    io->ioResultType = rr->rrObjectResultType;
    // The object's own scale wins over its picture's.
    if (rr->rrObjectScaleX != 100)
        io->ioScaleX = io->ioScaleXUsed = rr->rrObjectScaleX;
    if (rr->rrObjectScaleY != 100)
        io->ioScaleY = io->ioScaleYUsed = rr->rrObjectScaleY;
    // The indexes are the values of the objcrop rows in the table: 0 top, 1 bottom, 2 left, 3
    // right.
    io->ioObjectCropTop = rr->rrObjectCrop[0];
    io->ioObjectCropBottom = rr->rrObjectCrop[1];
    io->ioObjectCropLeft = rr->rrObjectCrop[2];
    io->ioObjectCropRight = rr->rrObjectCrop[3];
    // The object now has its picture, so it is closed: data words that still follow in the group
    // are skipped, and a second picture cannot take the same object.
    rr->rrObjectOpen = 0;
    return 0;
}

// Places an object as one without a picture, with its own size standing in for the picture's.
// Outside the body nothing is placed and the object is merely closed.
int docRtfFinishObject(RtfReader* rr)
{
    // An object nested in another's result stands where it is read.
    if (rr->rrState.rgsDestination != RTFdestBODY)
    {
        rr->rrObjectOpen = 0;
        return 0;
    }
    InsertedObject io;
    docObjectInit(&io);
    io.ioKind = DOCokOLE;
    if (docRtfObjectTakesPicture(rr, &io))
        return -1;
    io.ioTwipsWide = io.ioObjectWideTwips;
    io.ioTwipsHigh = io.ioObjectHighTwips;
    int res = docRtfPlaceObject(rr, &io);
    // docRtfPlaceObject stored a copy or dropped the object, so the local one is cleaned either
    // way, and the result is kept until after that.
    docObjectClean(&io);
    return res;
}

namespace
{

// Words that open a destination: the font and colour tables, the information, fields, pictures,
// objects, notes, list texts, bookmarks, headers and footers.
int applyDestinationWord(RtfReader* rr, const RtfWord* w)
{
    // Words whose place does not allow them mostly turn their group to RTFdestSKIP instead of
    // failing, so that the contents do not leak into the text around it.
    RtfGroupState* st = &rr->rrState;
    int p = rr->rrParameter;
    DocumentProperties* dp = &rr->rrDocument->bdProperties;
    switch (w->id)
    {
    case W_STAR:
        // Only a note for the next word: docRtfApplyControlWord takes the flag and clears it at
        // each word, so the star counts just for the word right after it.
        rr->rrStarredDestination = 1;
        return 0;
    case W_SKIPDEST:
        return newDestination(rr, RTFdestSKIP);
    case W_FONTTBL:
        return newDestination(rr, RTFdestFONTTBL);
    case W_COLORTBL:
        rr->rrColorSet = 0;
        rr->rrColorInRun = 0;
        // An entry whose separator comes before any component gets this white. In
        // \colortbl;\red255\green0\blue0; the first separator stores white as colour 0 and the
        // second stores pure red as colour 1.
        rr->rrColor = {255, 255, 255};
        return newDestination(rr, RTFdestCOLORTBL);
    case W_INFO:
        return newDestination(rr, RTFdestINFO);
    case W_TITLE: case W_SUBJECT: case W_KEYWORDS: case W_COMMENT: case W_DOCCOMM:
    case W_AUTHOR: case W_HLINKBASE:
    {
        // Both \comment and \doccomm fall to the last choice, so their texts meet in dpComment.
        std::string* target = w->id == W_TITLE      ? &dp->dpTitle
                              : w->id == W_SUBJECT  ? &dp->dpSubject
                              : w->id == W_KEYWORDS ? &dp->dpKeywords
                              : w->id == W_AUTHOR   ? &dp->dpAuthor
                              : w->id == W_HLINKBASE ? &dp->dpHlinkbase
                                                     : &dp->dpComment;
        // A second group of the same word adds to what the first gave; the
        // Unicode half of an \upr pair replaces the other half.
        if (st->rgsUnicodeHalf)
            target->clear();
        if (newDestination(rr, RTFdestINFOTEXT))
            return -1;
        // Set after newDestination, so that the flush in it still sees the former target. The
        // pointer leads into the document's properties, where the text is added directly.
        st->rgsInfoText = target;
        return 0;
    }
    case W_FIELD:
    {
        // Outside the body the whole field goes, its instruction and its result alike.
        if (!readingBody(rr))
            return newDestination(rr, RTFdestSKIP);
        // Text before the field has to be stored first, as the field is numbered and its marks are
        // placed from here on.
        if (docRtfFlushText(rr))
            return -1;
        // Past the fields a document may hold, the result is plain text.
        st->rgsFieldIndex = docRtfStartField(rr, DOCfkUNKNOWN, std::string());
        // The index stays in the state of the field's own group. The instruction and the result
        // stand in groups inside it, and \fldrslt finds the field by looking outward for this
        // index.
        return 0;
    }
    case W_FLDINST:
        // The instruction is gathered in rrCollect, which other destinations use too, so what they
        // left has to go first.
        rr->rrCollect.clear();
        return newDestination(rr, RTFdestFLDINST);
    case W_FLDRSLT:
    {
        // The field's start mark comes before its result.
        int f = -1;
        // Searches from the innermost enclosing group outward, so a field inside another's result
        // finds itself and not the outer one. The search ends at the first group with a field,
        // even if that one has its start mark already.
        for (size_t i = rr->rrStack.size(); i > 0; i--)
            if (rr->rrStack[i - 1].rgsFieldIndex >= 0)
            {
                f = rr->rrStack[i - 1].rgsFieldIndex;
                // A second result group of the same field adds its text without another start
                // mark, which keeps it at one start per field.
                if (rr->rrStack[i - 1].rgsFieldStarted)
                    f = -1;
                else
                    rr->rrStack[i - 1].rgsFieldStarted = 1;
                break;
            }
        // In a skipped group or a table the word changes nothing; the text goes on to where it was
        // going.
        if (st->rgsDestination != RTFdestBODY && st->rgsDestination != RTFdestFLDINST)
            return 0;
        // The result is read as ordinary body text. This holds without a field as well, which is
        // how the result survives as plain text when no field could be made.
        st->rgsDestination = RTFdestBODY;
        if (f >= 0)
            return docRtfAddSpecial(rr, DOCkindFIELDSTART, f);
        return 0;
    }
    case W_PICT:
        if (docRtfFlushText(rr))
            return -1;
        // The reader has one picture under construction, so the former one is released and a new
        // one prepared before any size or kind word arrives. Those words write to rrObject without
        // asking which picture it is.
        docObjectClean(&rr->rrObject);
        docObjectInit(&rr->rrObject);
        rr->rrHexHalf = -1;
        // A picture counts in the text and as the value of a shape property. Elsewhere rgsPicture
        // stays 0 and the data is skipped.
        st->rgsPicture = readingBody(rr) || st->rgsDestination == RTFdestSHAPEVALUE;
        st->rgsDestination = st->rgsPicture ? RTFdestPICT : RTFdestSKIP;
        return 0;
    case W_SHPRSLT:
        // What a shape looks like to readers without shapes; the shape
        // itself is read.
        if (st->rgsDestination == RTFdestSHAPE)
            return newDestination(rr, RTFdestSKIP);
        return 0;
    case W_OBJECT:
        // Only an object in shown body text is opened. The later words ask rrObjectOpen: when it
        // is 0, class, name and data groups are skipped, and \nonshppict gets no exception.
        rr->rrObjectOpen = readingBody(rr) && !docRtfTextNotShown(st);
        st->rgsObject = 1;
        rr->rrObjectClass.clear();
        rr->rrObjectName.clear();
        rr->rrObjectData.clear();
        rr->rrObjectWide = rr->rrObjectHigh = 0;
        rr->rrObjectType = rr->rrObjectResultType = 0;
        // A scale of 100 means that the object gives none, which is how docRtfObjectTakesPicture
        // decides whether to keep the picture's own scale.
        rr->rrObjectScaleX = rr->rrObjectScaleY = 100;
        for (int& c : rr->rrObjectCrop)
            c = 0;
        return 0;
    case W_OBJCLASS:
        return newDestination(rr, rr->rrObjectOpen ? RTFdestOBJCLASS : RTFdestSKIP);
    case W_OBJNAME:
        return newDestination(rr, rr->rrObjectOpen ? RTFdestOBJNAME : RTFdestSKIP);
    case W_OBJTYPE: rr->rrObjectType = w->value; return 0;
    case W_RESULTTYPE: rr->rrObjectResultType = w->value; return 0;
    case W_OBJSCALE:
        (w->value == 0 ? rr->rrObjectScaleX : rr->rrObjectScaleY) = clampInt(p, 1, 1000);
        // The lower bound of 1 keeps a scale from becoming 0: \objscalex0 is stored as 1 percent.
        return 0;
    case W_OBJCROP: rr->rrObjectCrop[w->value] = clampInt(p, -1000000, 1000000); return 0;
    case W_OBJDATA:
        // Nothing left over from earlier hexadecimal data may run into the first byte of this
        // object's data.
        rr->rrHexHalf = -1;
        return newDestination(rr, rr->rrObjectOpen ? RTFdestOBJDATA : RTFdestSKIP);
    case W_OBJSIZE:
        if (w->value == 0)
            rr->rrObjectWide = clampInt(p, 0, 1000000);
        else
            rr->rrObjectHigh = clampInt(p, 0, 1000000);
        return 0;
    case W_SHPPICT:
        // The group is read where it stands: the \pict inside it then makes its own choice by the
        // destination, which is still the surrounding one.
        return 0;
    case W_RESULT:
        // Remembered in the group's state for \nonshppict, which is read as a picture only inside
        // a result.
        st->rgsInResult = 1;
        return 0;
    // A font's alternative name and its PANOSE description, inside its
    // group of the font table.
    case W_FALT:
        // The name is cleared even when the group is skipped, as each font gives at most one that
        // counts, and docRtfFinishFont uses whatever is here when the font ends.
        rr->rrFontAltName.clear();
        return newDestination(rr, st->rgsDestination == RTFdestFONTTBL ? RTFdestFALT : RTFdestSKIP);
    case W_PANOSE:
        rr->rrFontPanose.clear();
        return newDestination(rr, st->rgsDestination == RTFdestFONTTBL ? RTFdestPANOSE
                                                                       : RTFdestSKIP);
    case W_REVTBL:
        rr->rrCollect.clear();
        return newDestination(rr, readingBody(rr) ? RTFdestREVTBL : RTFdestSKIP);
    case W_NONSHPPICT:
        // The picture for readers without shape pictures stands in only for
        // an object's result that has no picture yet.
        if (st->rgsInResult && rr->rrObjectOpen)
            return 0;
        return newDestination(rr, RTFdestSKIP);
    case W_FOOTNOTE:
    {
        // Notes are read from the body proper only. A saved tree means that the reader is already
        // inside a note, a header or some other text of its own, where a further note is skipped.
        if (!readingBody(rr) || rr->rrSavedTrees.size() > 0)
            return newDestination(rr, RTFdestSKIP);
        int res = docRtfStartNote(rr, 0);
        // Above 0 the note was not started and its group is skipped; 0 means the text now goes to
        // the note, and a negative result is passed on as a failure.
        return res > 0 ? newDestination(rr, RTFdestSKIP) : res;
    }
    case W_LISTTEXT: case W_PNTEXT:
    {
        if (!readingBody(rr))
            return newDestination(rr, RTFdestSKIP);
        int f = docRtfStartField(rr, DOCfkLISTTEXT, std::string());
        // With no field to be had, f is negative and no mark is written, but the text of the
        // number is still read into the paragraph. The group keeps f either way.
        if (f >= 0 && docRtfAddSpecial(rr, DOCkindFIELDSTART, f))
            return -1;
        st->rgsListText = f;
        return 0;
    }
    case W_BKMKSTART:
        rr->rrCollect.clear();
        // The bookmark's name is the text of the group, gathered in rrCollect, so an earlier text
        // has to be cleared first. Outside the body the name is skipped.
        return newDestination(rr, readingBody(rr) ? RTFdestBOOKMARKSTART : RTFdestSKIP);
    case W_BKMKEND:
        rr->rrCollect.clear();
        return newDestination(rr, readingBody(rr) ? RTFdestBOOKMARKEND : RTFdestSKIP);

    case W_EXTERNAL:
        // Headers and footers belong to the body's sections; the tree
        // they make is kept, though the page does not show it.
        if (!readingBody(rr) || !rr->rrSavedTrees.empty())
            return newDestination(rr, RTFdestSKIP);
        // The table's value is the kind of tree to start, for example 2 for \header and 6 for
        // \footer.
        return docRtfStartExternalItem(rr, w->value);
    default:
        break;
    }
    return 0;
}

// The document's code page and default font, the font table's entries and the colour table's.
int applyFontTableWord(RtfReader* rr, const RtfWord* w)
{
    RtfGroupState* st = &rr->rrState;
    TextAttribute* ta = &st->rgsTextAttribute;
    int p = rr->rrParameter;
    DocumentProperties* dp = &rr->rrDocument->bdProperties;
    switch (w->id)
    {

    case W_ANSICPG:
        // A code page that cannot be decoded is logged and the present one stays in use, so the
        // text is still read with something that works.
        if (!docCodepageIsKnown(p))
            APP_LOG(p);
        else
        {
            rr->rrCodepage = p;
            dp->dpAnsiCodepage = p;
        }
        return 0;
    case W_CHARSET:
        // Only the reader's code page changes. The document records the one from \ansicpg, so a
        // later \ansicpg overrides this word, and a later word of this kind overrides only the
        // reading.
        rr->rrCodepage = w->value;
        return 0;
    case W_DEFF:
        // The text before any \f is in the default font too.
        dp->dpDefaultFont = clampInt(p, -1, FONT_MAX_NUMBER);
        ta->taFontNumber = static_cast<short>(dp->dpDefaultFont);
        return 0;
    case W_CPG:
        // A code page the converter cannot decode leaves the font's set in charge.
        if (st->rgsDestination != RTFdestFONTTBL)
            return 0;
        if (!docCodepageIsKnown(p))
            APP_LOG(p);
        else
            rr->rrFont.dfCodepage = static_cast<short>(p);
        return 0;

    case W_F:
        if (st->rgsDestination == RTFdestFONTTBL)
        {
            // A number of 0 or more means that a font is still open, so a new \f closes it first.
            // That makes a table readable whose fonts follow each other without a separator.
            if (rr->rrFontNumber >= 0 && docRtfFinishFont(rr))
                return -1;
            if (p < 0 || p > FONT_MAX_NUMBER)
            {
                // The fonts past the numbers the list holds are left out
                // (their text takes the default font); the log says so once.
                if (rr->rrFontsRefused++ == 0)
                    APP_LOG(p, FONT_MAX_NUMBER);
                // The font number stays at -1, so docRtfFinishFont later drops what is read for
                // this font and clears it.
                return 0;
            }
            rr->rrFontNumber = p;
            // True for {\fonttbl{\f0 ...}}, where each font has a group of its own inside the
            // table's. In {\fonttbl\f0 ...} the group outside is not the font table, and the flag
            // stays off.
            if (!rr->rrStack.empty() && rr->rrStack.back().rgsDestination == RTFdestFONTTBL)
                st->rgsFontGroup = 1;
            return 0;
        }
        // A font the table does not define falls back to the default font.
        ta->taFontNumber = docRtfDefinedFont(rr, p);
        return 0;
    case W_FCHARSET:
        if (st->rgsDestination == RTFdestFONTTBL)
            rr->rrFont.dfCharset = static_cast<short>(clampInt(p, 0, 255));
        return 0;
    case W_FPRQ:
        if (st->rgsDestination == RTFdestFONTTBL)
            rr->rrFont.dfPitch = static_cast<unsigned char>(p);
        return 0;
    case W_FNIL: case W_FROMAN: case W_FSWISS: case W_FMODERN: case W_FSCRIPT: case W_FDECOR:
    case W_FTECH:
        // \fbidi names no family of the table's (value -1).
        if (st->rgsDestination == RTFdestFONTTBL && w->value >= 0)
            rr->rrFontFamily = w->value;
        return 0;
    // A component is its parameter's low byte; a word ends the run of
    // separators before it.
    case W_RED: case W_GREEN: case W_BLUE:
        (w->id == W_RED ? rr->rrColor.r : w->id == W_GREEN ? rr->rrColor.g : rr->rrColor.b) =
            static_cast<unsigned char>(p);
        // As the components have changed, the next separator has to make an entry again. A
        // component left out keeps its former value: after 255, 0, 0, a lone \green255 gives 255,
        // 255, 0.
        rr->rrColorSet = 1;
        rr->rrColorInRun = 0;
        return 0;
    case W_SEMICOLON:
        if (docRtfFlushText(rr))
            return -1;
        // In the font table the separator ends a font. docRtfFinishFont sets the number back to
        // -1, so a \f after it does not store the font twice.
        if (st->rgsDestination == RTFdestFONTTBL)
            return docRtfFinishFont(rr);
        // One run of text makes one entry however many separators it holds;
        // the components carry on into the next entry.
        if (st->rgsDestination == RTFdestCOLORTBL && !rr->rrColorInRun &&
            dp->dpColors.size() < DOC_MAX_COLORS)
            dp->dpColors.push_back(rr->rrColor);
        // Further separators in the same run make no entry until a component word resets this.
        // Colours past DOC_MAX_COLORS are dropped while the reading goes on.
        rr->rrColorInRun = 1;
        rr->rrColorSet = 0;
        return 0;
    default:
        break;
    }
    return 0;
}

// Text attributes: what the next text is written with.
int applyTextAttributeWord(RtfReader* rr, const RtfWord* w)
{
    RtfGroupState* st = &rr->rrState;
    TextAttribute* ta = &st->rgsTextAttribute;
    int p = rr->rrParameter;
    int has = rr->rrHasParameter;
    // The rule for switches throughout these handlers: the bare word or any number but 0 switches
    // on, and 0 switches off. So \b and \b1 make text bold and \b0 ends it.
    int on = !rr->rrHasParameter || rr->rrParameter != 0;
    DocumentProperties* dp = &rr->rrDocument->bdProperties;
    switch (w->id)
    {

    case W_PLAIN:
        textAttributeInit(ta);
        // The size counts half points, so 24 is 12 points, the same size that a bare \fs gives.
        ta->taFontSizeHalfPoints = 24;
        ta->taFontNumber = static_cast<short>(dp->dpDefaultFont >= 0 ? dp->dpDefaultFont : -1);
        // The separate values for East Asian characters go too, or they would outlast the word
        // meant to reset the text. Hidden text ends here as well, while the deleted state is left
        // as it is.
        docRtfResetWideAttribute(st);
        st->rgsHidden = 0;
        return 0;
    // The plain words set the property of every character of the run, the
    // East Asian ones included.
    case W_FS:
        // The bounds are 1 point and 1638 points. The upper one also keeps the number within the
        // short it is stored in: \fs4000 becomes 3276.
        ta->taFontSizeHalfPoints = static_cast<short>(clampInt(has ? p : 24, 2, 3276));
        st->rgsWideSizeHalfPoints = 0;
        return 0;
    // On top of the ordinary bold this puts the East Asian value back to -1, its state when
    // nothing of its own is set. Italic on the next line does the same.
    case W_B: ta->taFontIsBold = on; st->rgsWideBold = -1; return 0;
    case W_I: ta->taFontIsSlanted = on; st->rgsWideItalic = -1; return 0;
    // Says which characters the associated words after it are about. It lasts until another such
    // word or the end of the group.
    case W_RUNKIND: st->rgsRunKind = w->value; return 0;
    case W_ASSOCIATED:
        // Only a double-byte run's words are kept: they are those of the
        // East Asian characters.
        if (st->rgsRunKind != RTFrunDBCH)
            return 0;
        // The value tells the words apart: 0 bold, 1 italic, 3 font and, as the remaining case, 2
        // for the size. So \dbch\af13 sets the East Asian font, while \loch\af13 has no effect at
        // all.
        if (w->value == 0)
            st->rgsWideBold = on;
        else if (w->value == 1)
            st->rgsWideItalic = on;
        else if (w->value == 3)
            st->rgsWideFont = docRtfDefinedFont(rr, p);
        else
            st->rgsWideSizeHalfPoints = clampInt(has ? p : 24, 2, 3276);
        return 0;
    case W_HIDDEN: st->rgsHidden = on; return 0;
    case W_DELETED: st->rgsDeleted = on; return 0;
    case W_UL: ta->taTextIsUnderlined = on; return 0;
    case W_ULNONE: ta->taTextIsUnderlined = 0; return 0;
    case W_STRIKE: ta->taHasStrikethrough = on; return 0;
    case W_SCAPS: ta->taSmallCaps = on; return 0;
    case W_CAPS: ta->taCapitals = on; return 0;
    // Superscript, subscript and neither share one field, so the last of these words wins.
    case W_SUPER: ta->taSuperSub = TEXTvaSUPERSCRIPT; return 0;
    case W_SUB: ta->taSuperSub = TEXTvaSUBSCRIPT; return 0;
    case W_NOSUPERSUB: ta->taSuperSub = 0; return 0;
    // A colour is stored as an index into the colour table. It is only kept within the bounds of
    // the largest table, not checked against the entries really read.
    case W_CF: ta->taTextColorNumber = static_cast<short>(clampInt(p, 0, DOC_MAX_COLORS)); return 0;
    default:
        break;
    }
    return 0;
}

// Paragraph properties and layout, tab stops, and which border the border words describe.
int applyParagraphWord(RtfReader* rr, const RtfWord* w)
{
    RtfGroupState* st = &rr->rrState;
    ParaProperties* pp = &st->rgsParaProperties;
    int p = rr->rrParameter;
    int on = !rr->rrHasParameter || rr->rrParameter != 0;
    switch (w->id)
    {

    case W_PARD:
    {
        // A paragraph style being read keeps its number.
        int style = pp->ppStyle;
        docParaPropertiesInit(pp);
        if (st->rgsDestination == RTFdestSTYLE && rr->rrStyle.dsLevel == DOClevPARA)
            pp->ppStyle = style;
        // Without a target, border details after \pard are dropped until a word names a border.
        // Otherwise they would alter the fresh paragraph through the old target.
        st->rgsBorderTarget = RTFbtNONE;
        return 0;
    }
    case W_QL: pp->ppAlignment = DOCiaLEFT; return 0;
    case W_QR: pp->ppAlignment = DOCiaRIGHT; return 0;
    case W_QC: pp->ppAlignment = DOCiaCENTERED; return 0;
    case W_QJ: pp->ppAlignment = DOCiaJUSTIFIED; return 0;
    case W_LI:
        pp->ppLeftIndentTwips = clampInt(p, -100000, 100000);
        // Marks the left indent as written in the input, so that an indent of 0 that was given can
        // be told from one that was never mentioned.
        pp->ppIndentsGiven |= PPindentLEFT;
        return 0;
    case W_FI:
        pp->ppFirstIndentTwips = clampInt(p, -100000, 100000);
        pp->ppIndentsGiven |= PPindentFIRST;
        return 0;
    case W_SB: pp->ppSpaceBeforeTwips = clampInt(p, 0, 100000); return 0;
    case W_SA: pp->ppSpaceAfterTwips = clampInt(p, 0, 100000); return 0;
    case W_INTBL: pp->ppInTable = 1; return 0;
    case W_S:
        // Every number is brought within the range that styles may have, so it can serve as an
        // index later on.
        pp->ppStyle = clampInt(p, 0, DOC_MAX_STYLES - 1);
        if (st->rgsDestination == RTFdestSTYLE)
        {
            // In the style sheet the word describes the style being read: it makes it a paragraph
            // style and gives it its number. \cs and \ds do the same for the other two kinds.
            rr->rrStyle.dsLevel = DOClevPARA;
            rr->rrStyle.dsStyleNumber = pp->ppStyle;
        }
        return 0;
    case W_LS:
        // Inside an override record the word gives that record's own number; in a paragraph it
        // refers to an override by that number. Both are limited alike, so the two sides still
        // match.
        if (st->rgsDestination == RTFdestOVERRIDE)
            rr->rrOverrideNumber = clampInt(p, 0, DOC_MAX_LISTS - 1);
        else
            pp->ppListOverride = clampInt(p, 0, DOC_MAX_LISTS - 1);
        return 0;
    // Levels count from 0, so this allows nine.
    case W_ILVL: pp->ppListLevel = clampInt(p, 0, 8); return 0;
    case W_BRDRT: startBorder(rr, RTFbtPARA_TOP); return 0;
    case W_BRDRL: startBorder(rr, RTFbtPARA_LEFT); return 0;
    case W_BRDRR: startBorder(rr, RTFbtPARA_RIGHT); return 0;
    case W_BRDRB: startBorder(rr, RTFbtPARA_BOTTOM); return 0;
    case W_BOX: startBorder(rr, RTFbtPARA_BOX); return 0;
    case W_CBPAT: pp->ppShading.spBackColor = clampInt(p, 0, DOC_MAX_COLORS); return 0;
    case W_CFPAT: pp->ppShading.spForeColor = clampInt(p, 0, DOC_MAX_COLORS); return 0;
    case W_SHADING: pp->ppShading.spLevel = clampInt(p, 0, 10000); return 0;
    case W_BGPAT: pp->ppShading.spPattern = w->value; return 0;
    case W_RI: pp->ppRightIndentTwips = clampInt(p, -100000, 100000); return 0;
    // Negative values are let through on purpose, since in RTF the sign of the line spacing has a
    // meaning of its own.
    case W_SL: pp->ppLineSpacingTwips = clampInt(p, -100000, 100000); return 0;
    case W_SLMULT: pp->ppLineSpacingIsMultiple = on; return 0;
    case W_KEEP: pp->ppKeepOnPage = on; return 0;
    case W_KEEPN: pp->ppKeepWithNext = on; return 0;
    case W_WIDCTLPAR:
    case W_NOWIDCTLPAR:
        pp->ppWidowControl = w->id == W_WIDCTLPAR;
        // Records that the paragraph decided for itself, in either direction, so its 0 is not
        // mistaken for silence.
        pp->ppWidowControlGiven = 1;
        return 0;
    case W_PAGEBB: pp->ppBreakBefore = on; return 0;
    case W_HYPHPAR: pp->ppHyphenate = on; return 0;
    case W_OUTLINELEVEL: pp->ppOutlineLevel = clampInt(p, 0, 9); return 0;
    // Kind and leader come before the position they belong to, so they wait in rrTabStop. In
    // \tqr\tldot\tx9000 the first two words only prepare the stop, and \tx puts a right-aligned
    // stop with dots at 9000.
    case W_TQ: rr->rrTabStop.tsAlignment = w->value; return 0;
    case W_TL: rr->rrTabStop.tsLeader = w->value; return 0;
    case W_JCLISTTAB: rr->rrTabStop.tsFromList = 1; return 0;
    case W_TX: case W_TB:
    {
        // A bar tab (\tb) draws nothing here: it is kept as a left stop.
        rr->rrTabStop.tsTwips = clampInt(p, -100000, 100000);
        int res = tabStopListInsert(&pp->ppTabStopList, &rr->rrTabStop);
        // Reset at once, so the next stop does not inherit this one's alignment, leader or origin.
        tabStopInit(&rr->rrTabStop);
        // A stop that did not go in counts as a failure only while the list still has room. When
        // the list is full the stop is dropped and reading goes on.
        return res == 0 || pp->ppTabStopList.tslTabStops.size() >= DOC_MAX_TAB_STOPS ? 0 : -1;
    }
    case W_BRSP:
        // The distance belongs to the border being described, so for a box it is set on all four
        // sides.
        setBorder(rr, [](BorderProperties* bp, int v) { bp->bpSpacingTwips = v; },
                  clampInt(p, 0, 10000));
        return 0;
    case W_BRDRBTW: startBorder(rr, RTFbtPARA_BETWEEN); return 0;
    case W_BRDRBAR: startBorder(rr, RTFbtPARA_BAR); return 0;
    default:
        break;
    }
    return 0;
}

// The look of the border being described.
int applyBorderWord(RtfReader* rr, const RtfWord* w)
{
    // These words act on the border that was named last. In \brdrt\brdrdb\brdrw20 the first word
    // resets the paragraph's top border to a single line, the second makes its style double and
    // the third its pen 20 wide.
    int p = rr->rrParameter;
    switch (w->id)
    {

    case W_BRDRS: case W_BRDRSTYLE: case W_BRDRNONE: case W_BRDRNIL: case W_BRDRTBL:
        // The ids differ, but all that counts here is the row's value, stored as the style: 27 for
        // \brdrtbl, 28 for \brdrnil, 0 for \brdrnone.
        setBorder(rr, [](BorderProperties* bp, int v) { bp->bpStyle = v; }, w->value);
        return 0;
    case W_BRDRW:
        // The limit holds the stored width to 255: \brdrw300 is kept as 255.
        setBorder(rr, [](BorderProperties* bp, int v) { bp->bpPenWideTwips = v; },
                  clampInt(p, 0, 255));
        return 0;
    case W_BRDRCF:
        setBorder(rr, [](BorderProperties* bp, int v) { bp->bpColor = v; }, clampInt(p, 0, 255));
        return 0;
    case W_BRDRART:
        setBorder(rr, [](BorderProperties* bp, int v) { bp->bpArt = v; }, clampInt(p, 0, 255));
        return 0;
    default:
        break;
    }
    return 0;
}

// Rows and cells: their properties, their ends, and tables inside cells.
int applyTableWord(RtfReader* rr, const RtfWord* w)
{
    RtfGroupState* st = &rr->rrState;
    ParaProperties* pp = &st->rgsParaProperties;
    int p = rr->rrParameter;
    int on = !rr->rrHasParameter || rr->rrParameter != 0;
    // A table inside a cell describes its rows and cells apart.
    bool nested = rr->rrState.rgsDestination == RTFdestNESTPROPS;
    // Chosen once for all the words below. The destination is that of the group, so once the group
    // of nested properties ends, the outer row's records are used again, unharmed.
    RowProperties* rowp = nested ? &rr->rrNestRowProperties : &rr->rrRowProperties;
    CellProperties* cellp = nested ? &rr->rrNestCellProperties : &rr->rrCellProperties;
    switch (w->id)
    {

    // Starts the row afresh. The cell goes with it, so that cell words left over from an
    // unfinished description do not reach the first cell of the new row.
    case W_TROWD:
        docRowPropertiesInit(rowp);
        docCellPropertiesInit(cellp);
        rowp->rpIsTableRow = 1;
        st->rgsBorderTarget = RTFbtNONE;
        return 0;
    case W_TRGAPH: rowp->rpHalfGapWidthTwips = clampInt(p, 0, 100000); return 0;
    case W_TRLEFT: rowp->rpLeftIndentTwips = clampInt(p, -100000, 100000); return 0;
    case W_CELLX:
        // Tested before the cell is touched, so a refused cell is not stored and its description
        // is not reset either.
        if (rowp->rpCells.size() >= DOC_MAX_CELLS)
        {
            // The cells past what a row may hold share its last one.
            if (rr->rrCellsRefused++ == 0)
                APP_LOG(rowp->rpCells.size(), DOC_MAX_CELLS, rr->rrCurrentLine);
            return 0;
        }
        // The boundary ends the description of a cell: the words before it belong to the cell it
        // closes. In \clmgf\cellx2000\clmrg\cellx4000 the first cell, up to 2000, starts a merge
        // and the second, up to 4000, joins it.
        cellp->cpRightBoundaryTwips = clampInt(p, -100000, 1000000);
        rowp->rpCells.push_back(*cellp);
        // The stored cell is a copy, so the working record is cleared for the next cell. The
        // border target goes as well, since it would now point into that next cell.
        docCellPropertiesInit(cellp);
        st->rgsBorderTarget = RTFbtNONE;
        return 0;
    case W_CELLD:
        // The cell being described starts again from the defaults.
        docCellPropertiesInit(cellp);
        st->rgsBorderTarget = RTFbtNONE;
        return 0;
    case W_CLMGF: cellp->cpFirstInMergedRow = 1; return 0;
    case W_CLMRG: cellp->cpMergedWithLeft = 1; return 0;
    case W_CLVMGF: cellp->cpFirstInMergedColumn = 1; return 0;
    case W_CLVMRG: cellp->cpMergedWithAbove = 1; return 0;
    case W_CLBRDRT: startBorder(rr, RTFbtCELL_TOP); return 0;
    case W_CLBRDRL: startBorder(rr, RTFbtCELL_LEFT); return 0;
    case W_CLBRDRR: startBorder(rr, RTFbtCELL_RIGHT); return 0;
    case W_CLBRDRB: startBorder(rr, RTFbtCELL_BOTTOM); return 0;
    case W_CLCBPAT: cellp->cpShading.spBackColor = clampInt(p, 0, DOC_MAX_COLORS); return 0;
    case W_CLCFPAT: cellp->cpShading.spForeColor = clampInt(p, 0, DOC_MAX_COLORS); return 0;
    case W_CLSHDNG: cellp->cpShading.spLevel = clampInt(p, 0, 10000); return 0;
    case W_CLBGPAT: cellp->cpShading.spPattern = w->value; return 0;
    case W_CLSHDRAWNIL: cellp->cpNoShading = 1; return 0;
    // The table's value is itself the border target, so one case serves the six row borders.
    case W_TRBRDR: startBorder(rr, w->value); return 0;
    case W_TRCBPAT: rowp->rpShading.spBackColor = clampInt(p, 0, DOC_MAX_COLORS); return 0;
    case W_TRCFPAT: rowp->rpShading.spForeColor = clampInt(p, 0, DOC_MAX_COLORS); return 0;
    case W_TRSHDNG: rowp->rpShading.spLevel = clampInt(p, 0, 10000); return 0;
    case W_TRBGPAT: rowp->rpShading.spPattern = w->value; return 0;
    case W_TRSPD:
    {
        // The order of the array is that of the table's values: 0 left, 1 right, 2 top, 3 bottom.
        // \trspdt60 has value 2 and sets the top spacing. The other arrays of this kind in this
        // function use the same order.
        int* v[] = {&rowp->rpLeftCellSpacing, &rowp->rpRightCellSpacing,
                    &rowp->rpTopCellSpacing, &rowp->rpBottomCellSpacing};
        *v[w->value] = clampInt(p, 0, 100000);
        return 0;
    }
    case W_TRSPDF:
    {
        int* v[] = {&rowp->rpLeftCellSpacingUnit, &rowp->rpRightCellSpacingUnit,
                    &rowp->rpTopCellSpacingUnit, &rowp->rpBottomCellSpacingUnit};
        *v[w->value] = clampInt(p, 0, 3);
        return 0;
    }
    case W_TRWWIDTHBA:
        *(w->value ? &rowp->rpWidthAfter : &rowp->rpWidthBefore) = clampInt(p, 0, 1000000);
        return 0;
    case W_TRFTSWWIDTHBA:
        *(w->value ? &rowp->rpWidthAfterUnit : &rowp->rpWidthBeforeUnit) = clampInt(p, 0, 3);
        return 0;
    case W_CELL:
        // This word ends a cell of the outermost table, so a paragraph still marked as deeper is
        // brought back to depth 1 before the paragraph and the cell end.
        if (pp->ppTableDepth > 1)
            pp->ppTableDepth = 1;
        return docRtfParagraphEnd(rr, DOClevCELL);
    case W_NESTCELL:
        // The counterpart for tables in cells: the paragraph counts as in a table, at depth 2 or
        // more. A depth of 3 from \itap3 is kept, and one that was never given becomes 2.
        pp->ppInTable = 1;
        if (pp->ppTableDepth < 2)
            pp->ppTableDepth = 2;
        return docRtfParagraphEnd(rr, DOClevCELL);
    case W_ROW:
        // The row's end is a paragraph end at row level. The properties gathered so far have to be
        // complete by then, as this is the point at which a row is closed.
        return docRtfParagraphEnd(rr, DOClevROW);
    case W_NESTROW:
        // Works apart from \row, because the properties of a nested row are in records of their
        // own.
        return docRtfNestedRowEnd(rr);
    case W_ITAP:
        pp->ppTableDepth = clampInt(p, 0, DOC_MAX_TABLE_DEPTH);
        return 0;
    case W_NESTTABLEPROPS:
        if (!readingBody(rr))
            return newDestination(rr, RTFdestSKIP);
        // From here on the row and cell words of this group fill the nested records, as chosen at
        // the top of this function and in borderOf.
        return newDestination(rr, RTFdestNESTPROPS);
    case W_NONESTTABLES:
        // What readers without tables in cells show instead.
        return newDestination(rr, RTFdestSKIP);

    // A negative height passes, as RTF uses the sign to tell an exact height from a least one.
    case W_TRRH: rowp->rpHeightTwips = clampInt(p, -100000, 100000); return 0;
    case W_TRHDR: rowp->rpIsTableHeader = on; return 0;
    case W_TRKEEP: rowp->rpKeepOnPage = on; return 0;
    case W_TRKEEPFOLLOW: rowp->rpKeepWithNext = on; return 0;
    case W_TRQ: rowp->rpAlignment = w->value; return 0;
    case W_TRAUTOFIT: rowp->rpAutofit = on; return 0;
    case W_TRPADD:
    {
        int* v[] = {&rowp->rpLeftCellPadding, &rowp->rpRightCellPadding, &rowp->rpTopCellPadding,
                    &rowp->rpBottomCellPadding};
        *v[w->value] = clampInt(p, 0, 100000);
        return 0;
    }
    case W_TRPADDF:
    {
        int* v[] = {&rowp->rpLeftCellPaddingUnit, &rowp->rpRightCellPaddingUnit,
                    &rowp->rpTopCellPaddingUnit, &rowp->rpBottomCellPaddingUnit};
        *v[w->value] = clampInt(p, 0, 3);
        return 0;
    }
    case W_TRWWIDTH: rowp->rpPreferredWidth = clampInt(p, -1000000, 1000000); return 0;
    case W_TRFTSWWIDTH: rowp->rpPreferredWidthUnit = clampInt(p, 0, 3); return 0;
    case W_CLPAD:
    {
        // Word swaps the left and top padding words; they are kept as named.
        int* v[] = {&cellp->cpLeftPadding, &cellp->cpRightPadding, &cellp->cpTopPadding,
                    &cellp->cpBottomPadding};
        *v[w->value] = clampInt(p, 0, 100000);
        return 0;
    }
    case W_CLPADF:
    {
        int* v[] = {&cellp->cpLeftPaddingUnit, &cellp->cpRightPaddingUnit,
                    &cellp->cpTopPaddingUnit, &cellp->cpBottomPaddingUnit};
        *v[w->value] = clampInt(p, 0, 3);
        return 0;
    }
    case W_CLVERTAL: cellp->cpValign = w->value; return 0;
    case W_CLWWIDTH: cellp->cpPreferredWidth = clampInt(p, -1000000, 1000000); return 0;
    case W_CLFTSWWIDTH: cellp->cpPreferredWidthUnit = clampInt(p, 0, 3); return 0;
    case W_CLNOWRAP: cellp->cpNoWrap = on; return 0;
    case W_CLTXFLOW: cellp->cpTextFlow = w->value; return 0;
    default:
        break;
    }
    return 0;
}

// Section ends and the section's page, columns, numbering and notes.
int applySectionWord(RtfReader* rr, const RtfWord* w)
{
    int p = rr->rrParameter;
    int on = !rr->rrHasParameter || rr->rrParameter != 0;
    DocumentProperties* dp = &rr->rrDocument->bdProperties;
    switch (w->id)
    {
    case W_SECT:
        // Ends the paragraph at section level. The section words before it have filled
        // rrSectProperties for the section that ends here.
        return docRtfParagraphEnd(rr, DOClevSECT);

    case W_SECTD:
        // The section starts from the document's page and settings as they are at this moment;
        // document words that come later do not reach it by this way.
        docSectPropertiesFromDocument(&rr->rrSectProperties, dp);
        rr->rrSectSet = 1;
        return 0;
    case W_SECTGEOMETRY: case W_TITLEPG: case W_SBK: case W_PGNFORMAT: case W_PGNRESTART:
    case W_PGNCONT: case W_PGNSTARTS: case W_COLS: case W_COLSX: case W_COLW: case W_COLNO:
    case W_COLSR: case W_LNDSCPSXN: case W_SFTN:
    {
        // A section word may come without \sectd. The first one then fetches the document's
        // values, so that a word setting one margin leaves the others sensible, and the flag keeps
        // later words from wiping it out.
        if (!rr->rrSectSet)
        {
            docSectPropertiesFromDocument(&rr->rrSectProperties, dp);
            rr->rrSectSet = 1;
        }
        SectProperties* sp = &rr->rrSectProperties;
        PageGeometry* dg = &sp->spGeometry;
        switch (w->id)
        {
        case W_SECTGEOMETRY:
        {
            // In the order of the table's values, 0 to 8, shared with applyDocumentWord:
            // \margtsxn1440 has value 4 and sets the top margin.
            int* v[] = {&dg->dgPageWideTwips, &dg->dgPageHighTwips, &dg->dgLeftMarginTwips,
                        &dg->dgRightMarginTwips, &dg->dgTopMarginTwips, &dg->dgBottomMarginTwips,
                        &dg->dgHeaderPositionTwips, &dg->dgFooterPositionTwips, &dg->dgGutterTwips};
            // A header or footer distance of 0 leaves the one the section has.
            if (p != 0 || (w->value != 6 && w->value != 7))
                *v[w->value] = clampInt(p, 0, 1000000);
            break;
        }
        case W_TITLEPG: sp->spHasTitlePage = on; break;
        case W_SBK: sp->spBreakKind = w->value; break;
        case W_PGNFORMAT: sp->spPageNumberStyle = w->value; break;
        // These two words are opposites and ignore a parameter; the number to start from is given
        // apart, by \pgnstarts.
        case W_PGNRESTART: sp->spRestartPageNumbers = 1; break;
        case W_PGNCONT: sp->spRestartPageNumbers = 0; break;
        case W_PGNSTARTS: sp->spStartPageNumber = clampInt(p, 0, 1000000); break;
        case W_COLS: sp->spColumnCount = clampInt(p, 1, 64); break;
        case W_COLSX: sp->spColumnSpacingTwips = clampInt(p, 0, 1000000); break;
        // Columns count from 1 in the input and from 0 here. The number stays in the section and
        // says which column the next \colw or \colsr describes.
        case W_COLNO: sp->spColumnNumber = clampInt(p, 1, 64) - 1; break;
        case W_COLW: case W_COLSR:
        {
            // Makes room up to the column named, with zero widths for those skipped.
            // \colno3\colw4000 on an empty list leaves three columns, of which only the third has
            // a width.
            if (static_cast<int>(sp->spColumns.size()) <= sp->spColumnNumber)
                sp->spColumns.resize(sp->spColumnNumber + 1, SectColumn{0, 0});
            // Taken after the resize, which may move the columns.
            SectColumn* sc = &sp->spColumns[sp->spColumnNumber];
            int v = clampInt(p, 0, 1000000);
            // The width is kept twice: for this column and as the section's own column width,
            // which so holds the last one given.
            if (w->id == W_COLW)
                sp->spColumnWidthTwips = sc->scWidthTwips = v;
            else
                sc->scSpaceRightTwips = v;
            break;
        }
        case W_LNDSCPSXN:
            // The page is wider than high, whichever way its size was given.
            if (dg->dgPageWideTwips < dg->dgPageHighTwips)
                std::swap(dg->dgPageWideTwips, dg->dgPageHighTwips);
            break;
        case W_SFTN:
        {
            // Takes the packed value apart. For \sftnbj it is 2 * 16 + 3, or 35: 35 / 16 is 2, the
            // footnotes' position, and 35 % 16 is 3, the position to store.
            int v = w->value % 16;
            switch (w->value / 16)
            {
            // The two start numbers come from the word's parameter; in the other cases the number
            // packed into the value is what counts.
            case 0: sp->spFootnoteStart = clampInt(p, 0, 1000000); break;
            case 1: sp->spEndnoteStart = clampInt(p, 0, 1000000); break;
            case 2: sp->spFootnotePosition = v; break;
            case 3: sp->spFootnoteRestart = v; break;
            case 4: sp->spEndnoteRestart = v; break;
            case 5: sp->spFootnoteNumberStyle = v; break;
            case 6: sp->spEndnoteNumberStyle = v; break;
            // The section's endnotes follow its text.
            default: sp->spEndnotePosition = 0; break;
            }
            break;
        }
        default: break;
        }
        // The page words before any \sectd set the document's page too.
        return 0;
    }
    default:
        break;
    }
    return 0;
}

// Paragraph ends, breaks, special characters, Unicode and binary data.
int applyTextWord(RtfReader* rr, const RtfWord* w)
{
    RtfGroupState* st = &rr->rrState;
    int p = rr->rrParameter;
    switch (w->id)
    {

    case W_UD:
        // Read when a title, subject or similar group opens inside this one: such a text then
        // replaces the first half's instead of being added to it.
        st->rgsUnicodeHalf = 1;
        return 0;

    case W_PAR:
        // A deleted or hidden paragraph mark joins the paragraph to the next one.
        if (docRtfTextNotShown(st) && readingBody(rr))
            return 0;
        return docRtfParagraphEnd(rr, DOClevPARA);
    // The breaks, tabs and separators have no field or object behind them, so they pass -1 where
    // those marks carry an index.
    case W_LINE: return docRtfAddSpecial(rr, DOCkindLINEBREAK, -1);
    // The kind of break (clearing floating pictures or not) that the \line
    // after it makes: the break itself is that \line's.
    case W_LBR: return 0;
    case W_CHFTNSEP: return docRtfAddSpecial(rr, DOCkindNOTESEP, -1);
    case W_CHFTNSEPC: return docRtfAddSpecial(rr, DOCkindNOTESEPC, -1);
    case W_TAB: return docRtfAddSpecial(rr, DOCkindTAB, -1);
    case W_PAGE: return docRtfAddSpecial(rr, DOCkindPAGEBREAK, -1);
    case W_COLUMN: return docRtfAddSpecial(rr, DOCkindCOLUMNBREAK, -1);
    case W_CHFTN:
    {
        if (!readingBody(rr))
            return 0;
        // A note's number is a field without a result: its end mark follows its start mark at
        // once. When no field can be made, nothing is placed and reading goes on.
        int f = docRtfStartField(rr, DOCfkCHFTN, std::string());
        if (f >= 0 && (docRtfAddSpecial(rr, DOCkindFIELDSTART, f) ||
                       docRtfAddSpecial(rr, DOCkindFIELDEND, f)))
            return -1;
        return 0;
    }
    case W_UC:
        st->rgsUnicodeSkip = clampInt(p, 0, 10);
        return 0;
    case W_U:
    {
        // A code point; the substitutes after it stand for readers without \u.
        int v = p;
        // RTF writes the number as a signed 16-bit value, so code units from 32768 on arrive
        // negative: -10179 becomes 55357, or 0xD83D.
        if (v < 0)
            v += 65536;
        v = clampInt(v, 0, 0xFFFF);
        int res = 0;
        if (v >= 0xD800 && v <= 0xDBFF)
            rr->rrHighSurrogate = v;
        else if (v >= 0xDC00 && v <= 0xDFFF)
        {
            // With 0xD83D waiting and 0xDE00 read, 0x3D shifted by ten bits is 0xF400; adding
            // 0x200 and 0x10000 gives 0x1F600. A second half without a first one is dropped.
            if (rr->rrHighSurrogate)
                res = docRtfAddCodePoint(
                    rr, 0x10000 + ((rr->rrHighSurrogate - 0xD800) << 10) + (v - 0xDC00));
            rr->rrHighSurrogate = 0;
        }
        else
        {
            // An ordinary character ends the wait, so a lone first half disappears and cannot join
            // a second half further on.
            rr->rrHighSurrogate = 0;
            res = docRtfAddCodePoint(rr, static_cast<unsigned>(v));
        }
        rr->rrSkipCount = st->rgsUnicodeSkip;
        return res;
    }
    case W_BIN:
    {
        // Binary picture data of the given length; a length that cannot be
        // is ignored, and the data ends with the input.
        if (p < 0)
        {
            APP_LOG(p, rr->rrCurrentLine);
            return 0;
        }
        // Data outside a picture is not kept, but it is still read byte by byte. Left in the
        // input, its braces and backslashes would be taken for RTF and upset the groups.
        bool keep = st->rgsDestination == RTFdestPICT;
        for (int i = 0; i < p; i++)
        {
            int c = sioInputGetCharacter(rr->rrSis);
            if (c == EOF)
            {
                // The input ended before the announced length. The bytes already read stay with
                // the picture, and this is no failure.
                APP_LOG(p, i, rr->rrCurrentLine);
                return 0;
            }
            if (keep && rr->rrObject.ioData.size() >= DOC_MAX_OBJECT_BYTES)
            {
                // A picture larger than pictures may be is left out.
                APP_LOG(p, DOC_MAX_OBJECT_BYTES, rr->rrCurrentLine);
                docObjectClean(&rr->rrObject);
                docObjectInit(&rr->rrObject);
                // Only the keeping ends: the loop runs on to the announced length, so reading
                // resumes right behind the data.
                keep = false;
            }
            if (keep)
                rr->rrObject.ioData.push_back(static_cast<unsigned char>(c));
        }
        return 0;
    }
    case W_EMDASH: case W_ENDASH: case W_BULLET: case W_LQUOTE: case W_RQUOTE:
    case W_LDBLQUOTE: case W_RDBLQUOTE: case W_EMSPACE: case W_ENSPACE: case W_NBSP:
    case W_NBHYPHEN:
        // The row's value is the code point itself, such as 0x2014 for \emdash, so a new special
        // character needs a row in the table and an id within this family.
        return docRtfAddCodePoint(rr, static_cast<unsigned>(w->value));
    case W_OPTHYPHEN:
        // A place where a word may be divided has no counterpart in the text here, so nothing is
        // stored.
        return 0;
    case W_LITERAL:
    {
        // In picture data an escaped character is no data and no text either.
        if (st->rgsDestination == RTFdestPICT)
            return 0;
        return docRtfAddCodePoint(rr, static_cast<unsigned>(w->value));
    }
    default:
        break;
    }
    return 0;
}

// A picture's kind, size, scale and crop.
int applyPictureWord(RtfReader* rr, const RtfWord* w)
{
    RtfGroupState* st = &rr->rrState;
    int p = rr->rrParameter;
    int has = rr->rrHasParameter;
    int on = !rr->rrHasParameter || rr->rrParameter != 0;
    switch (w->id)
    {

    case W_PNGBLIP: case W_JPEGBLIP: case W_WMETAFILE: case W_EMFBLIP: case W_MACPICT:
        // A kind word outside picture data, for example in a skipped result, must not change the
        // picture last read.
        if (st->rgsDestination == RTFdestPICT)
        {
            rr->rrObject.ioKind = rr->rrObject.ioPictureProperties.pipType = w->value;
            // Only a Windows metafile's parameter is a mapping mode. Without one the mode stays as
            // it was initialised; for the other kinds a parameter is ignored.
            if (w->id == W_WMETAFILE && has)
                rr->rrObject.ioMapMode = rr->rrObject.ioPictureProperties.pipMapMode = p;
        }
        return 0;
    case W_PICKIND:
        if (st->rgsDestination == RTFdestPICT)
            rr->rrObject.ioKind = rr->rrObject.ioPictureProperties.pipType = w->value;
        return 0;
    case W_PICW:
        // Size and scale are stored twice, in the object and in its picture properties, so both
        // have to be changed together.
        rr->rrObject.ioPicWide = rr->rrObject.ioPictureProperties.pipPicWide = clampInt(p, 0, 1000000);
        return 0;
    case W_PICH:
        rr->rrObject.ioPicHigh = rr->rrObject.ioPictureProperties.pipPicHigh = clampInt(p, 0, 1000000);
        return 0;
    case W_PICWGOAL:
        rr->rrObject.ioTwipsWide = rr->rrObject.ioPictureProperties.pipGoalWideTwips =
            clampInt(p, 0, 1000000);
        return 0;
    case W_PICHGOAL:
        rr->rrObject.ioTwipsHigh = rr->rrObject.ioPictureProperties.pipGoalHighTwips =
            clampInt(p, 0, 1000000);
        return 0;
    case W_PICSCALEX:
        // Limited before it is passed on to the two copies, so all three hold the same number. The
        // least scale is 1, as a 0 would make the picture vanish.
        rr->rrObject.ioScaleX = clampInt(p, 1, 1000);
        rr->rrObject.ioPictureProperties.pipScaleXSet = rr->rrObject.ioScaleX;
        rr->rrObject.ioPictureProperties.pipScaleXUsed = rr->rrObject.ioScaleX;
        return 0;
    case W_PICSCALEY:
        rr->rrObject.ioScaleY = clampInt(p, 1, 1000);
        rr->rrObject.ioPictureProperties.pipScaleYSet = rr->rrObject.ioScaleY;
        rr->rrObject.ioPictureProperties.pipScaleYUsed = rr->rrObject.ioScaleY;
        return 0;
    case W_PICWORD:
    {
        PictureProperties* pip = &rr->rrObject.ioPictureProperties;
        // Crops may be negative: a frame wider than the picture.
        int* v[] = {&pip->pipCropTopTwips, &pip->pipCropBottomTwips, &pip->pipCropLeftTwips,
                    &pip->pipCropRightTwips, &pip->pipBlipTag, &pip->pipBitsPerPixel,
                    &pip->pipBlipUnitsPerInch, &pip->pipWbmBitsPerPixel, &pip->pipWbmPlanes,
                    &pip->pipWbmBytesPerRow, &pip->pipDefShape, &pip->pipIsBitmap,
                    &pip->pipScaled};
        // The table numbers these words from 7 on, in the order of the array: \piccropl has value
        // 9, so index 2, the left crop.
        int i = w->value - 7;
        // The value also picks the treatment: from 17 on the fields are switches, 11 is a tag
        // stored as given, up to 10 are crops that may be negative, and the rest are sizes from 0
        // up.
        if (w->value >= 17)
            *v[i] = on;
        else if (w->value == 11)
            *v[i] = p;
        else if (w->value <= 10)
            *v[i] = clampInt(p, -1000000, 1000000);
        else
            *v[i] = clampInt(p, 0, 1000000);
        return 0;
    }
    default:
        break;
    }
    return 0;
}

// The style sheet and the styles of the text.
int applyStyleWord(RtfReader* rr, const RtfWord* w)
{
    RtfGroupState* st = &rr->rrState;
    TextAttribute* ta = &st->rgsTextAttribute;
    int p = rr->rrParameter;
    switch (w->id)
    {

    case W_STYLESHEET:
        return newDestination(rr, RTFdestSTYLESHEET);
    case W_CS:
        // The word has two meanings. In the style sheet it makes the style being read a character
        // style and gives its number; in text it applies that style to the attributes of the
        // group.
        if (st->rgsDestination == RTFdestSTYLE)
        {
            rr->rrStyle.dsLevel = DOClevTEXT;
            rr->rrStyle.dsStyleNumber = clampInt(p, 0, DOC_MAX_STYLES - 1);
            return 0;
        }
        docRtfApplyCharacterStyle(rr, ta, p);
        return 0;
    case W_DS:
        // In text a section style's number is ignored; what the style sets is expected to be
        // written out in the section's own words.
        if (st->rgsDestination == RTFdestSTYLE)
        {
            rr->rrStyle.dsLevel = DOClevSECT;
            rr->rrStyle.dsStyleNumber = clampInt(p, 0, DOC_MAX_STYLES - 1);
        }
        return 0;
    // The lower bound of -1 lets a style refer to no other. The numbers are not looked up here,
    // since the style named may come later in the sheet.
    case W_SBASEDON: rr->rrStyle.dsBasedOn = clampInt(p, -1, DOC_MAX_STYLES - 1); return 0;
    case W_SNEXT: rr->rrStyle.dsNext = clampInt(p, -1, DOC_MAX_STYLES - 1); return 0;
    case W_SLINK: rr->rrStyle.dsLink = clampInt(p, -1, DOC_MAX_STYLES - 1); return 0;
    case W_STYLEFLAG:
    {
        // In the order of the table's values, 0 to 5, from \additive to \spersonal.
        int* flags[] = {&rr->rrStyle.dsAdditive, &rr->rrStyle.dsAutoUpdate,
                        &rr->rrStyle.dsHidden,   &rr->rrStyle.dsLocked,
                        &rr->rrStyle.dsSemiHidden, &rr->rrStyle.dsPersonal};
        *flags[w->value] = !rr->rrHasParameter || p != 0;
        return 0;
    }
    default:
        break;
    }
    return 0;
}

// The list table, its levels and the list overrides.
int applyListWord(RtfReader* rr, const RtfWord* w)
{
    RtfGroupState* st = &rr->rrState;
    TextAttribute* ta = &st->rgsTextAttribute;
    ParaProperties* pp = &st->rgsParaProperties;
    int p = rr->rrParameter;
    int on = !rr->rrHasParameter || rr->rrParameter != 0;
    switch (w->id)
    {

    case W_LISTTABLE:
        return newDestination(rr, RTFdestLISTTABLE);
    case W_LIST:
        // Each record of the list tables is accepted only inside the one it belongs to: a list in
        // the list table, a level in a list or an override's level, and the level's texts in a
        // level. Anywhere else the group is skipped.
        if (st->rgsDestination != RTFdestLISTTABLE)
            return newDestination(rr, RTFdestSKIP);
        docListInit(&rr->rrList);
        return newDestination(rr, RTFdestLIST);
    case W_LISTLEVEL:
        if (st->rgsDestination != RTFdestLIST && st->rgsDestination != RTFdestLFOLEVEL)
            return newDestination(rr, RTFdestSKIP);
        // rrLevel is shared by the levels of lists and of overrides, so it has to start empty for
        // each one. The style, alignment and start words that follow fill it.
        docListLevelInit(&rr->rrLevel);
        // The level's indents come from the paragraph words inside it.
        docParaPropertiesInit(pp);
        // The same holds for the text attributes: the level collects its own from a clean start,
        // and docRtfApplyControlWord notes in the level's mask which of them were set.
        docRtfResetTextAttribute(rr, ta);
        return newDestination(rr, RTFdestLISTLEVEL);
    case W_LEVELTEXT: case W_LEVELNUMBERS:
        if (st->rgsDestination != RTFdestLISTLEVEL)
            return newDestination(rr, RTFdestSKIP);
        rr->rrLevelText.clear();
        return newDestination(rr, w->id == W_LEVELTEXT ? RTFdestLEVELTEXT : RTFdestLEVELNUMBERS);
    case W_LISTNAME:
        if (st->rgsDestination != RTFdestLIST)
            return newDestination(rr, RTFdestSKIP);
        // Two words lead here. The value is kept so that the text that follows goes to the same
        // name that is cleared below: 1 for the style's name, 0 for the list's.
        rr->rrListStyleName = w->value;
        (w->value ? rr->rrList.dlListStyleName : rr->rrList.dlListName).clear();
        return newDestination(rr, RTFdestLISTNAME);
    case W_LISTID:
        // In a list this is the list's own number, in an override the number of the list it refers
        // to. The override finds its list by it, so it is stored unchanged on both sides.
        if (st->rgsDestination == RTFdestLIST)
            rr->rrList.dlListID = p;
        else if (st->rgsDestination == RTFdestOVERRIDE)
            rr->rrOverride.loListID = p;
        return 0;
    case W_LISTTEMPLATEID:
        if (st->rgsDestination == RTFdestLIST)
            rr->rrList.dlListTemplateID = p;
        return 0;
    case W_LISTSIMPLE:
        if (st->rgsDestination == RTFdestLIST)
            rr->rrList.dlListHybrid = w->value;
        return 0;
    case W_LEVELSTARTAT:
        // An override's level can give its start without a full level inside it. The destination
        // tells whether the number is for the level being read or for the override's.
        if (st->rgsDestination == RTFdestLISTLEVEL)
            rr->rrLevel.dllStartAt = clampInt(p, -1000000, 1000000);
        else if (st->rgsDestination == RTFdestLFOLEVEL)
            rr->rrLfoLevel.lolLevel.dllStartAt = clampInt(p, -1000000, 1000000);
        return 0;
    case W_LEVELNFC: rr->rrLevel.dllNumberStyle = clampInt(p, 0, 255); return 0;
    case W_LEVELJC: rr->rrLevel.dllJustification = clampInt(p, 0, 2); return 0;
    case W_LEVELFOLLOW: rr->rrLevel.dllFollow = clampInt(p, 0, 2); return 0;
    case W_LISTOVERRIDETABLE:
        return newDestination(rr, RTFdestOVERRIDETABLE);
    case W_LISTOVERRIDE:
        if (st->rgsDestination != RTFdestOVERRIDETABLE)
            return newDestination(rr, RTFdestSKIP);
        docListOverrideInit(&rr->rrOverride);
        // The number comes from a \ls inside the record, which applyParagraphWord stores here. A
        // record without one counts as number 0.
        rr->rrOverrideNumber = 0;
        return newDestination(rr, RTFdestOVERRIDE);
    case W_LFOLEVEL:
        if (st->rgsDestination != RTFdestOVERRIDE)
            return newDestination(rr, RTFdestSKIP);
        // All parts of the level's record are reset by hand, so the start and format switches of
        // the former override do not carry over.
        rr->rrLfoLevel.lolOverrideStartAt = 0;
        rr->rrLfoLevel.lolOverrideFormat = 0;
        docListLevelInit(&rr->rrLfoLevel.lolLevel);
        return newDestination(rr, RTFdestLFOLEVEL);
    case W_LISTOVERRIDESTARTAT: rr->rrLfoLevel.lolOverrideStartAt = on; return 0;
    case W_LISTOVERRIDEFORMAT: rr->rrLfoLevel.lolOverrideFormat = on; return 0;
    case W_LISTRESTARTHDN:
        if (st->rgsDestination == RTFdestLIST)
            rr->rrList.dlRestartPerSection = on;
        return 0;
    case W_LISTSTYLEID:
        if (st->rgsDestination == RTFdestLIST)
            rr->rrList.dlListStyleID = p;
        return 0;
    case W_LISTOVERRIDECOUNT:
        // Only the low byte is kept, so the count lies between 0 and 255.
        if (st->rgsDestination == RTFdestOVERRIDE)
            rr->rrOverride.loOverrideCount = p & 0xff;
        return 0;
    case W_LEVELWORD:
    {
        // These words are known only to a level. The table's value picks the field; most are
        // switches, while the picture, template, indent and space words store a number.
        if (st->rgsDestination != RTFdestLISTLEVEL)
            return 0;
        ListLevel* dll = &rr->rrLevel;
        switch (w->value)
        {
        case 0: dll->dllIsLegal = on; break;
        case 1: dll->dllNoRestart = on; break;
        case 2: dll->dllPictureNumber = p & 0xff; break;
        case 3: dll->dllFBias = on; break;
        case 4: dll->dllTemplateID = p; break;
        case 5: dll->dllOld = on; break;
        case 6: dll->dllPrev = on; break;
        case 7: dll->dllPrevSpace = on; break;
        case 8: dll->dllIndent = p; break;
        default: dll->dllSpace = p; break;
        }
        return 0;
    }
    default:
        break;
    }
    return 0;
}

// Shapes and their properties.
int applyShapeWord(RtfReader* rr, const RtfWord* w)
{
    RtfGroupState* st = &rr->rrState;
    int p = rr->rrParameter;
    int has = rr->rrHasParameter;
    switch (w->id)
    {

    case W_SHP:
    {
        // A shape may stand in the text or inside a group of shapes; in other places it is
        // skipped.
        if (st->rgsDestination != RTFdestBODY && st->rgsDestination != RTFdestSHAPE)
            return newDestination(rr, RTFdestSKIP);
        int res = docRtfStartShape(rr, w->value);
        // Above 0 no shape was started, and the group is skipped to keep its words and text from
        // reaching what surrounds it. The same rule holds for a shape's text below.
        if (res > 0)
            return newDestination(rr, RTFdestSKIP);
        return res;
    }
    case W_SHPINST:
        // The instructions are read in the shape's own destination, so nothing has to change when
        // the word is in its place.
        if (st->rgsDestination != RTFdestSHAPE)
            return newDestination(rr, RTFdestSKIP);
        return 0;
    case W_SHPTXT:
    {
        int res = docRtfStartShapeText(rr);
        if (res > 0)
            return newDestination(rr, RTFdestSKIP);
        return res;
    }
    case W_SP:
        if (st->rgsDestination != RTFdestBODY && st->rgsDestination != RTFdestSHAPE)
            return newDestination(rr, RTFdestSKIP);
        // In the body a shape property has no shape to set.
        if (st->rgsDestination == RTFdestBODY)
            st->rgsShape = nullptr;
        rr->rrShapeName.clear();
        rr->rrShapeValue.clear();
        // Name and value arrive in groups of their own, in either order. The flags tell afterwards
        // which of them were given, as an empty text alone would not.
        rr->rrShapeNameSet = rr->rrShapeValueSet = rr->rrShapePictureSet = 0;
        return newDestination(rr, RTFdestSHAPEPROP);
    case W_SN: case W_SV:
        // Skips a name or value that stands outside a property.
        if (st->rgsDestination != RTFdestSHAPEPROP)
            return newDestination(rr, RTFdestSKIP);
        if (w->id == W_SN)
        {
            rr->rrShapeNameSet = 1;
            rr->rrShapeName.clear();
            return newDestination(rr, RTFdestSHAPENAME);
        }
        rr->rrShapeValueSet = 1;
        rr->rrShapeValue.clear();
        return newDestination(rr, RTFdestSHAPEVALUE);
    case W_SHPWORD:
        // The anchor words carry their kind, the margin's being 0.
        if (w->value / 16 == 7 || w->value / 16 == 8)
            return docRtfShapeWord(rr, w->value / 16, w->value % 16);
        // The row's value holds the kind times 16 and perhaps a fixed setting. \shpleft100 has
        // value 0 and passes kind 0 with 100; a bare word passes 1. For the two anchor kinds
        // above, \shpbxmargin has to pass its 0, which this rule would take for a missing setting.
        return docRtfShapeWord(rr, w->value / 16,
                               w->value % 16 ? w->value % 16 : (has ? p : 1));
    default:
        break;
    }
    return 0;
}

// Old-style paragraph numbering.
int applyNumberingWord(RtfReader* rr, const RtfWord* w)
{
    RtfGroupState* st = &rr->rrState;
    int p = rr->rrParameter;
    int has = rr->rrHasParameter;
    int on = !rr->rrHasParameter || rr->rrParameter != 0;
    switch (w->id)
    {
    case W_PN:
        // The record is shared by both kinds of numbering group and starts anew for each.
        docParagraphNumberInit(&rr->rrParagraphNumber);
        return newDestination(rr, RTFdestPN);
    case W_PNSECLVL:
        docParagraphNumberInit(&rr->rrParagraphNumber);
        // Outline levels run from 1 to 9.
        if (p < 1 || p > PN_MAX_LEVELS)
        {
            APP_LOG(p);
            rr->rrPnSectionLevel = -1;
        }
        else
            rr->rrPnSectionLevel = p - 1;
        // Levels count from 1 in the input and from 0 here: \pnseclvl1 gives level 0.
        rr->rrParagraphNumber.pnLevel = clampInt(p - 1, -1, PN_MAX_LEVELS);
        return newDestination(rr, RTFdestPNSECLVL);
    case W_PNTXT:
        if (st->rgsDestination != RTFdestPN && st->rgsDestination != RTFdestPNSECLVL)
            return newDestination(rr, RTFdestSKIP);
        // The value 280 belongs to \pntxta, the text after the number; 281 is \pntxtb, the text
        // before it.
        return newDestination(rr, w->value == 280 ? RTFdestPNTEXTAFTER : RTFdestPNTEXTBEFORE);
    case W_PNSTART: case W_PNFORMAT: case W_PNJUST: case W_PNPREV: case W_PNINDENT: case W_PNSP:
    case W_PNHANG: case W_PNULNONE: case W_PNTEXTWORD:
    {
        // Without an open numbering record these words have nothing to describe and are passed
        // over.
        if (st->rgsDestination != RTFdestPN && st->rgsDestination != RTFdestPNSECLVL)
            return 0;
        ParagraphNumber* pn = &rr->rrParagraphNumber;
        // The number has text attributes of its own, apart from those of the group, so these words
        // do not change how the paragraph's text looks.
        TextAttribute* pta = &pn->pnTextAttribute;
        switch (w->id)
        {
        case W_PNSTART: pn->pnStartAt = clampInt(p, -1000000, 1000000); break;
        case W_PNFORMAT: pn->pnNumberStyle = w->value; break;
        case W_PNJUST: pn->pnJustification = w->value; break;
        case W_PNPREV: pn->pnUsePrevText = on; break;
        case W_PNINDENT: pn->pnIndent = clampInt(p, -100000, 100000); break;
        case W_PNSP: pn->pnSpace = clampInt(p, -100000, 100000); break;
        case W_PNHANG: pn->pnHang = 1; break;
        case W_PNULNONE: pta->taTextIsUnderlined = 0; break;
        default:
            // The rows number the text words from 0 to 8. Each follows the rule of its plain
            // counterpart: \pnfs without a number gives 24 half points, and \pnf goes through
            // docRtfDefinedFont like \f.
            switch (w->value)
            {
            case 0: pta->taFontNumber = docRtfDefinedFont(rr, p); break;
            case 1: pta->taFontSizeHalfPoints = static_cast<short>(clampInt(has ? p : 24, 2, 3276)); break;
            case 2: pta->taTextColorNumber = static_cast<short>(clampInt(p, 0, DOC_MAX_COLORS)); break;
            case 3: pta->taFontIsBold = on; break;
            case 4: pta->taFontIsSlanted = on; break;
            case 5: pta->taTextIsUnderlined = on; break;
            case 6: pta->taCapitals = on; break;
            case 7: pta->taSmallCaps = on; break;
            default: pta->taHasStrikethrough = on; break;
            }
            break;
        }
        return 0;
    }
    case W_PNIGNORED:
        // Having a row is what counts for these words: they are recognised and so do not show up
        // in the log as strange.
        return 0;
    default:
        break;
    }
    return 0;
}

// The document's page, notes and layout, and its information dates and texts.
int applyDocumentWord(RtfReader* rr, const RtfWord* w)
{
    RtfGroupState* st = &rr->rrState;
    int p = rr->rrParameter;
    int on = !rr->rrHasParameter || rr->rrParameter != 0;
    DocumentProperties* dp = &rr->rrDocument->bdProperties;
    switch (w->id)
    {
    case W_DOCGEOMETRY:
    {
        PageGeometry* dg = &dp->dpGeometry;
        // The same order as for a section's page, so that one numbering of the values serves both:
        // \margl has value 2 and sets the left margin.
        int* v[] = {&dg->dgPageWideTwips, &dg->dgPageHighTwips, &dg->dgLeftMarginTwips,
                    &dg->dgRightMarginTwips, &dg->dgTopMarginTwips, &dg->dgBottomMarginTwips,
                    &dg->dgHeaderPositionTwips, &dg->dgFooterPositionTwips, &dg->dgGutterTwips};
        *v[w->value] = clampInt(p, 0, 1000000);
        if (w->value != 6 && w->value != 7)
            rr->rrDocGeometrySet = 1;
        // The gutter given among a section's words is that section's (the
        // office suite writes it there).
        if (w->value == 8 && rr->rrSectSet)
            rr->rrSectProperties.spGeometry.dgGutterTwips = *v[w->value];
        return 0;
    }
    case W_DEFTAB: dp->dpTabIntervalTwips = clampInt(p, 0, 100000); return 0;
    case W_FACINGP: dp->dpHasFacingPages = on; return 0;
    case W_MARGMIRROR: dp->dpMirrorMargins = on; return 0;
    case W_GUTTERPRL: dp->dpGutterAtTop = on; return 0;
    case W_WIDOWCTRL: dp->dpWidowControl = on; return 0;
    case W_TWOONONE: dp->dpTwoOnOne = on; return 0;
    case W_PGNSTART: dp->dpStartPageNumber = clampInt(p, 0, 1000000); return 0;
    case W_FTNSTART: dp->dpFootnoteStart = clampInt(p, 0, 1000000); return 0;
    case W_AFTNSTART: dp->dpEndnoteStart = clampInt(p, 0, 1000000); return 0;
    // The positions and numbering styles are stored straight from the table, in the same numbers
    // that the section words use. \ftnbj and \sftnbj both give position 3.
    case W_FTNPOS: dp->dpFootnotePosition = w->value; return 0;
    case W_AFTNPOS: dp->dpEndnotePosition = w->value; return 0;
    case W_FTNRESTART: dp->dpFootnoteRestart = w->value; return 0;
    case W_AFTNRESTART: dp->dpEndnoteRestart = w->value; return 0;
    case W_FTNFORMAT: dp->dpFootnoteNumberStyle = w->value; return 0;
    case W_AFTNFORMAT: dp->dpEndnoteNumberStyle = w->value; return 0;
    // Page borders are described like those of paragraphs and cells: this names the side, and the
    // border words after it fill it in.
    case W_PGBRDR: startBorder(rr, w->value); return 0;
    case W_DEFFDBCH: dp->dpDefaultFontDbch = clampInt(p, -1, FONT_MAX_NUMBER); return 0;
    case W_STSHF:
        *(w->value == 0   ? &dp->dpDefaultFontLoch
          : w->value == 1 ? &dp->dpDefaultFontHich
                          : &dp->dpDefaultFontBi) = clampInt(p, -1, FONT_MAX_NUMBER);
        return 0;
    case W_DOCTEMP: dp->dpIsTemplate = on; return 0;
    case W_FET:
        // Only 0, 1 and 2 are kinds of notes; another number is logged and the former kind stays.
        if (p < 0 || p > 2)
            APP_LOG(p);
        else
            dp->dpNotesType = p;
        return 0;
    case W_FTNALT:
    {
        // In a note: the note is an endnote. Elsewhere: notes are endnotes.
        int tree = rr->rrTree.rtcSection ? rr->rrTree.rtcSection->biInExternalItem : DOCinBODY;
        if ((tree != DOCinFOOTNOTE && tree != DOCinENDNOTE) || rr->rrDocument->bdNotes.empty())
        {
            dp->dpEndnotesAlternate = 1;
            return 0;
        }
        // The newest note is the one being read, so the word has to come inside that note's text.
        DocNote* dn = &rr->rrDocument->bdNotes.back();
        dn->dnIsEndnote = 1;
        dn->dnExternalItemKind = DOCinENDNOTE;
        // The note's tree carries its kind too. It has to be changed along with the note, or the
        // two would disagree about where the text belongs.
        if (dn->dnExternalItem.eiItem)
            docItemSetTreeKind(dn->dnExternalItem.eiItem, DOCinENDNOTE);
        return 0;
    }
    case W_INFODATE:
    {
        struct tm* tm = w->value == 0 ? &dp->dpCreateTime
                        : w->value == 1 ? &dp->dpRevisionTime : &dp->dpPrintTime;
        // A date without a day (\\dy0, as writers put for "never") stays empty.
        appEmptyDate(tm);
        // The parts that may be left out start at zero, so a date given by its day alone has no
        // odd time. The day keeps what appEmptyDate put there until \dy sets it.
        tm->tm_year = 0;
        tm->tm_mon = 0;
        tm->tm_hour = tm->tm_min = tm->tm_sec = 0;
        if (newDestination(rr, RTFdestDATE))
            return -1;
        // The date words find their target through the group. It is set after newDestination has
        // succeeded, and they ignore a group without one.
        st->rgsDate = tm;
        return 0;
    }
    case W_DATEPART:
        if (st->rgsDestination != RTFdestDATE || !st->rgsDate)
            return 0;
        switch (w->value)
        {
        // Stored as struct tm counts: years from 1900 and months from 0. \yr2004 becomes 104 and
        // \mo3 becomes 2, while the day stays as written.
        case 0: st->rgsDate->tm_year = clampInt(p, 0, 9999) - 1900; break;
        case 1: st->rgsDate->tm_mon = clampInt(p, 1, 12) - 1; break;
        case 2: st->rgsDate->tm_mday = clampInt(p, 0, 31); break;
        case 3: st->rgsDate->tm_hour = clampInt(p, 0, 23); break;
        case 4: st->rgsDate->tm_min = clampInt(p, 0, 59); break;
        default: st->rgsDate->tm_sec = clampInt(p, 0, 59); break;
        }
        return 0;
    case W_INFOTEXT2:
    {
        std::string* target = w->value == 0 ? &dp->dpCompany : &dp->dpGenerator;
        // Always cleared, unlike the title and its kin: a second group of the same word replaces
        // the first one's text.
        target->clear();
        if (newDestination(rr, RTFdestINFOTEXT))
            return -1;
        st->rgsInfoText = target;
        return 0;
    }
    default:
        break;
    }
    return 0;
}

// Fields a word makes, index and contents entries.
int applyFieldWord(RtfReader* rr, const RtfWord* w)
{
    RtfGroupState* st = &rr->rrState;
    switch (w->id)
    {
    case W_CHPGN: case W_CHDATE: case W_CHTIME: case W_SECTNUM:
    {
        // In a place without fields the word leaves nothing behind; it opens no group, so there is
        // nothing to skip either.
        if (!readingBody(rr))
            return 0;
        int kind = w->id == W_CHPGN     ? DOCfkPAGE
                   : w->id == W_SECTNUM ? DOCfkSECTION
                   : w->id == W_CHDATE  ? DOCfkDATE
                                        : DOCfkTIME;
        // The field gets the instruction that a written field of its kind would have, so later
        // steps need not know that it came from a single word.
        const char* instruction = w->id == W_CHPGN     ? " PAGE "
                                  : w->id == W_SECTNUM ? " SECTION "
                                  : w->id == W_CHDATE  ? " DATE \\* MERGEFORMAT "
                                                       : " TIME \\* MERGEFORMAT ";
        int f = docRtfStartField(rr, kind, instruction);
        // No further field could be made, so the word is dropped and reading goes on.
        if (f < 0)
            return 0;
        // The question mark holds the place of a result that is not known while reading. It is
        // flushed before the end mark is added, or it would land behind the field instead of in
        // it.
        if (docRtfAddSpecial(rr, DOCkindFIELDSTART, f) || docRtfAddText(rr, "?", 1) ||
            docRtfFlushText(rr) || docRtfAddSpecial(rr, DOCkindFIELDEND, f))
            return -1;
        return 0;
    }
    case W_XE: case W_TC:
    {
        if (!readingBody(rr))
            return newDestination(rr, RTFdestSKIP);
        int kind = w->id == W_XE ? DOCfkXE : DOCfkTC;
        int f = docRtfStartField(rr, kind, std::string());
        if (f < 0)
            return newDestination(rr, RTFdestSKIP);
        // The mark fixes the entry's place in the text. The entry's own text is then gathered in
        // rrCollect and does not appear in the paragraph.
        if (docRtfAddSpecial(rr, w->id == W_XE ? DOCkindXE : DOCkindTC, f))
            return -1;
        rr->rrCollect.clear();
        if (newDestination(rr, RTFdestINDEXENTRY))
            return -1;
        // Kept in the group so that the text gathered can be given to this field when the group
        // ends.
        st->rgsIndexEntry = f;
        return 0;
    }
    default:
        break;
    }
    return 0;
}

// Each word's handler, by its family, found by the word's number.
using WordHandler = int (*)(RtfReader* rr, const RtfWord* w);
// Built by the compiler from ranges of ids, both ends included. A range covers whatever stands
// between its ends in the enumeration, so moving an id there can hand its word to another family
// without a message.
constexpr std::array<WordHandler, W_COUNT> wordHandlers = [] {
    std::array<WordHandler, W_COUNT> h{};
    auto set = [&h](RtfWordId first, RtfWordId last, WordHandler handler) {
        for (int id = first; id <= last; id++)
            h[id] = handler;
    };
    set(W_FONTTBL, W_REVTBL, applyDestinationWord);
    set(W_EXTERNAL, W_EXTERNAL, applyDestinationWord);
    set(W_ANSICPG, W_SEMICOLON, applyFontTableWord);
    set(W_PLAIN, W_DELETED, applyTextAttributeWord);
    set(W_PARD, W_BGPAT, applyParagraphWord);
    set(W_RI, W_BRDRBAR, applyParagraphWord);
    set(W_BRDRS, W_BRDRART, applyBorderWord);
    set(W_TROWD, W_TRFTSWWIDTHBA, applyTableWord);
    set(W_ITAP, W_NONESTTABLES, applyTableWord);
    set(W_TRRH, W_CLTXFLOW, applyTableWord);
    set(W_SECT, W_SECT, applySectionWord);
    set(W_SECTD, W_SFTN, applySectionWord);
    set(W_PAR, W_LITERAL, applyTextWord);
    set(W_UD, W_UD, applyTextWord);
    set(W_PNGBLIP, W_PICWORD, applyPictureWord);
    set(W_STYLESHEET, W_STYLEFLAG, applyStyleWord);
    set(W_LISTTABLE, W_LEVELWORD, applyListWord);
    set(W_SHP, W_SHPWORD, applyShapeWord);
    set(W_PN, W_PNIGNORED, applyNumberingWord);
    set(W_DOCGEOMETRY, W_FET, applyDocumentWord);
    set(W_INFODATE, W_INFOTEXT2, applyDocumentWord);
    set(W_CHPGN, W_TC, applyFieldWord);
    return h;
}();
// An id that no range covers leaves an empty handler and stops the build here.
// docRtfApplyControlWord can therefore call through the table without a test.
static_assert([] {
    for (WordHandler h : wordHandlers)
        if (!h)
            return false;
    return true;
}(), "every word has a family");

}

// Checks at run time that the lookup finds each row of both tables. It compares addresses and not
// spellings, so a word listed twice is reported as well, as one of its rows can never be found.
// All misses are logged before -1 is returned.
int docRtfCheckControlWords()
{
    int res = 0;
    for (const RtfWord& w : rtfWords)
        if (docRtfLookupWord(w.word) != &w)
        {
            APP_LOG(w.word);
            res = -1;
        }
    for (const RtfWord& s : rtfSymbols)
        if (docRtfLookupWord(s.word) != &s)
        {
            APP_LOG(s.word);
            res = -1;
        }
    return res;
}

int docRtfFieldKind(const std::string& instruction)
{
    return docFieldKindFromInstruction(instruction);
}

// Ends the font being read: completes its record, adds it to the document's list and clears the
// reader for the next. Without an open font it only clears. Returns -1 when a step fails.
int docRtfFinishFont(RtfReader* rr)
{
    int res = 0;
    if (rr->rrFontNumber >= 0)
    {
        std::string name = rr->rrFontName;
        // The separator and blanks around it can end up in the name: "Arial; " becomes "Arial". A
        // name of nothing else becomes empty, and the font is then left out.
        while (!name.empty() && (name.back() == ' ' || name.back() == ';'))
            name.pop_back();
        // The PostScript name of the dingbats is the name of their family.
        if (name == "ZapfDingbats")
            name = "ITC Zapf Dingbats";
        // Taken only at its full length. The copy includes the closing zero, so dfPanose needs
        // room for one more than FONTlenPANOSE; a description of another length is logged and
        // ignored.
        if (rr->rrFontPanose.size() == FONTlenPANOSE)
            memcpy(rr->rrFont.dfPanose, rr->rrFontPanose.c_str(), FONTlenPANOSE + 1);
        else if (!rr->rrFontPanose.empty())
            APP_LOG(rr->rrFontPanose.size(), FONTlenPANOSE);
        rr->rrFont.dfFromDocument = 1;
        // A font without a name is no font.
        if (name.empty())
            APP_LOG(rr->rrFontNumber);
        else if (docFontSetName(&rr->rrFont, name.c_str()) ||
                 (!rr->rrFontAltName.empty() &&
                  docFontSetAltName(&rr->rrFont, rr->rrFontAltName.c_str())) ||
                 (rr->rrFontFamily >= 0 && docFontSetFamilyWord(&rr->rrFont, rr->rrFontFamily)))
            res = -1;
        rr->rrFont.dfDocFontNumber = static_cast<short>(rr->rrFontNumber);
        // The font goes into the list under its number only when it has a name and each part was
        // stored. A refused insertion gives a null result and counts as a failure.
        if (!res && !name.empty() &&
            !docFontListInsert(&rr->rrDocument->bdProperties.dpFontList, rr->rrFontNumber,
                               &rr->rrFont))
            res = -1;
    }
    // Done on every way out, after failures too. The number of -1 makes a second call harmless, as
    // when a separator has ended the font and the next \f asks again.
    docFontClean(&rr->rrFont);
    docFontInit(&rr->rrFont);
    rr->rrFontNumber = -1;
    rr->rrFontFamily = -1;
    rr->rrFontName.clear();
    rr->rrFontAltName.clear();
    rr->rrFontPanose.clear();
    return res;
}

// Whether a word opens a destination or a record of its own: in a group past
// the nesting bound, which has no state of its own to hold it, such a word
// skips its group. A field and its result keep their text there, unmarked.
static bool opensDestination(int id)
{
    // The run of destination words by its ends, less four: the field, its result and the star are
    // treated apart, and the object sizes only give a number.
    if (id >= W_FONTTBL && id <= W_REVTBL)
        return id != W_FIELD && id != W_FLDRSLT && id != W_STAR && id != W_OBJSIZE;
    switch (id)
    {
    case W_EXTERNAL: case W_STYLESHEET: case W_LISTTABLE: case W_LIST: case W_LISTLEVEL:
    case W_LEVELTEXT: case W_LEVELNUMBERS: case W_LISTNAME: case W_LISTOVERRIDETABLE:
    case W_LISTOVERRIDE: case W_LFOLEVEL: case W_NESTTABLEPROPS: case W_NONESTTABLES: case W_SHP:
    case W_SHPINST: case W_SHPTXT: case W_SP: case W_SN: case W_SV: case W_PN: case W_PNSECLVL:
    case W_PNTXT: case W_XE: case W_TC: case W_INFODATE: case W_INFOTEXT2: case W_UD:
        return true;
    default:
        return false;
    }
}

// Carries out the word in rrWord with its parameter. The steps are in a fixed order: look up, take
// the star, deal with groups nested too deep, unknown words and skipped groups, flush the text,
// note the masks, and only then call the handler.
int docRtfApplyControlWord(RtfReader* rr)
{
    const RtfWord* w = docRtfLookupWord(rr->rrWord);
    int starred = rr->rrStarredDestination;
    // Cleared before anything can return, so a star never reaches past the word behind it. When
    // this word is itself a star, its handler sets the flag again.
    rr->rrStarredDestination = 0;
    RtfGroupState* st = &rr->rrState;
    // Past the nesting bound several groups share one state, so a destination set here would
    // outlast its group. Such words are caught before their handler runs.
    if (rr->rrFlatDepth > 0 && st->rgsDestination != RTFdestSKIP &&
        (w ? opensDestination(w->id) || (w->id == W_FIELD || w->id == W_FLDRSLT) : starred))
    {
        // Noting the depth makes the reader skip from here to the end of this group. A field or
        // its result is only passed over, and its text is read on as plain text.
        if (!w || opensDestination(w->id))
            rr->rrFlatSkip = rr->rrFlatDepth;
        return 0;
    }
    if (!w)
    {
        // An unknown destination marked ignorable goes with its group.
        if (starred)
            return newDestination(rr, RTFdestSKIP);
        // Words the reader knows but does not act on pass silently; a word
        // found nowhere is logged once. A group led by such a word is still
        // read: newer writers lead text groups with words of their own.
        if (rr->rrState.rgsDestination != RTFdestSKIP && !docRtfLookupPropertyWord(rr->rrWord) &&
            rr->rrStrangeWords.size() < 100 && rr->rrStrangeWords.insert(rr->rrWord).second)
            APP_LOG(rr->rrCurrentLine, rr->rrWord);
        // An unknown word is no failure. The log takes at most 100 different ones, each once, so a
        // file full of foreign words does not flood it.
        return 0;
    }
    // The bytes of binary data are skipped with the group they are in.
    if (st->rgsDestination == RTFdestSKIP && w->id != W_BIN)
        return 0;

    // Text attributes change what the next text is written with.
    switch (w->id)
    {
    // The text waiting was written with the old attributes, so it has to be stored before the
    // handler changes them. In plain\b bold the first word would otherwise turn bold too.
    case W_PLAIN: case W_FS: case W_B: case W_I: case W_UL: case W_ULNONE: case W_STRIKE:
    case W_SCAPS: case W_CAPS: case W_SUPER: case W_SUB: case W_NOSUPERSUB: case W_CF:
    case W_ASSOCIATED: case W_HIDDEN: case W_DELETED:
        if (readingBody(rr) && docRtfFlushText(rr))
            return -1;
        break;
    case W_F:
        // In the font table \f starts a font and changes no attribute, so nothing is flushed here.
        // Elsewhere it is, whatever the destination.
        if (st->rgsDestination != RTFdestFONTTBL && docRtfFlushText(rr))
            return -1;
        break;
    default:
        break;
    }
    // A style remembers which text properties it sets.
    if (st->rgsDestination == RTFdestSTYLE && textPropertyOfWord(w->id) >= 0)
        propMaskAdd(&rr->rrStyle.dsTextMask, textPropertyOfWord(w->id));
    // So does a list level for its number.
    if (st->rgsDestination == RTFdestLISTLEVEL && textPropertyOfWord(w->id) >= 0)
        propMaskAdd(&rr->rrLevel.dllTextAttributeMask, textPropertyOfWord(w->id));
    // The word's family does the rest.
    return wordHandlers[w->id](rr, w);
}

