// Every control word the RTF reader knows, in one table, with the kind of
// property each one sets. The reader acts on the words of its own tables and
// accepts the others; a word found nowhere is unknown. The table is found
// through a minimal perfect hash that the build generates from its words; the
// first lookup checks it against every row, and when that fails the lookup
// searches the table row by row.
#include "Scrivel/docRtfTab.h"

#include "appUtil/appLog.h"
#include "Scrivel/docRtfTagHash.h"

#include <cstring>

// Maps an RTF control word to its row, and so to the kind of property it sets. The number a word
// hashes to is used directly as an index here, so row order is part of the contract with
// docRtfTagIndex: words and order may change only together with the generated hash.
// docRtfLookupPropertyWord turns a word into a candidate row and then compares the spelling, while
// docRtfCheckWordHash runs every counted row through the same step and reports those that don't
// come back to themselves. The table is constant and no other state is kept, so lookups need no
// set-up call and don't affect each other.
const RtfPropertyWord docRtfPropertyWords[] = {
    // text attributes
    {"plain", RTFwcTEXT}, {"f", RTFwcTEXT}, {"fs", RTFwcTEXT}, {"cf", RTFwcTEXT},
    {"cs", RTFwcTEXT}, {"b", RTFwcTEXT}, {"i", RTFwcTEXT}, {"ul", RTFwcTEXT},
    {"sub", RTFwcTEXT}, {"super", RTFwcTEXT}, {"nosupersub", RTFwcTEXT}, {"caps", RTFwcTEXT},
    {"scaps", RTFwcTEXT}, {"strike", RTFwcTEXT},
    // numbering text attributes
    {"pnf", RTFwcPN_TEXT}, {"pnfs", RTFwcPN_TEXT}, {"pncf", RTFwcPN_TEXT},
    {"pnb", RTFwcPN_TEXT}, {"pni", RTFwcPN_TEXT}, {"pnul", RTFwcPN_TEXT},
    {"pncaps", RTFwcPN_TEXT}, {"pnscaps", RTFwcPN_TEXT}, {"pnstrike", RTFwcPN_TEXT},
    // old paragraph numbering
    {"pnstart", RTFwcPN}, {"pndec", RTFwcPN}, {"pnucrm", RTFwcPN}, {"pnlcrm", RTFwcPN},
    {"pnucltr", RTFwcPN}, {"pnlcltr", RTFwcPN}, {"pnord", RTFwcPN}, {"pncard", RTFwcPN},
    {"pnordt", RTFwcPN}, {"pndbnum", RTFwcPN}, {"pndbnumd", RTFwcPN}, {"pnaiu", RTFwcPN},
    {"pniroha", RTFwcPN}, {"pndbnuml", RTFwcPN}, {"pndbnumt", RTFwcPN}, {"pndbnumk", RTFwcPN},
    {"pncnum", RTFwcPN}, {"pndecd", RTFwcPN}, {"pnaiud", RTFwcPN}, {"pnirohad", RTFwcPN},
    {"pnganada", RTFwcPN}, {"pngbnum", RTFwcPN}, {"pngbnumd", RTFwcPN}, {"pngbnuml", RTFwcPN},
    {"pngbnumk", RTFwcPN}, {"pnzodiac", RTFwcPN}, {"pnzodiacd", RTFwcPN},
    {"pnzodiacl", RTFwcPN}, {"pnchosung", RTFwcPN}, {"pnaiueo", RTFwcPN},
    {"pnaiueod", RTFwcPN}, {"pnbidia", RTFwcPN}, {"pnbidib", RTFwcPN}, {"pnql", RTFwcPN},
    {"pnqc", RTFwcPN}, {"pnqr", RTFwcPN}, {"pnindent", RTFwcPN}, {"pnsp", RTFwcPN},
    {"pnprev", RTFwcPN},
    // read by the reader itself
    {"lang", RTFwcREADER}, {"noproof", RTFwcREADER}, {"ulnone", RTFwcREADER},
    {"up", RTFwcREADER}, {"cgrid", RTFwcREADER}, {"cb", RTFwcREADER}, {"cchs", RTFwcREADER},
    {"deleted", RTFwcREADER}, {"dn", RTFwcREADER}, {"outl", RTFwcREADER},
    {"revauth", RTFwcREADER}, {"crauth", RTFwcREADER}, {"crdate", RTFwcREADER},
    {"revauthdel", RTFwcREADER}, {"revdttm", RTFwcREADER}, {"revdttmdel", RTFwcREADER},
    {"revised", RTFwcREADER}, {"rtlch", RTFwcREADER}, {"ltrch", RTFwcREADER},
    {"shad", RTFwcREADER}, {"fcs", RTFwcREADER}, {"uld", RTFwcREADER}, {"uldb", RTFwcREADER},
    {"ulw", RTFwcREADER}, {"v", RTFwcREADER}, {"webhidden", RTFwcREADER},
    {"kerning", RTFwcREADER}, {"expnd", RTFwcREADER}, {"expndtw", RTFwcREADER},
    {"charscalex", RTFwcREADER}, {"highlight", RTFwcREADER},
    // character shading
    {"chbghoriz", RTFwcCHAR_SHADING}, {"chbgvert", RTFwcCHAR_SHADING},
    {"chbgfdiag", RTFwcCHAR_SHADING}, {"chbgbdiag", RTFwcCHAR_SHADING},
    {"chbgcross", RTFwcCHAR_SHADING}, {"chbgdcross", RTFwcCHAR_SHADING},
    {"chbgdkhoriz", RTFwcCHAR_SHADING}, {"chbgdkvert", RTFwcCHAR_SHADING},
    {"chbgdkfdiag", RTFwcCHAR_SHADING}, {"chbgdkbdiag", RTFwcCHAR_SHADING},
    {"chbgdkcross", RTFwcCHAR_SHADING}, {"chbgdkdcross", RTFwcCHAR_SHADING},
    // read by the reader itself
    {"chbrdr", RTFwcREADER}, {"chcbpat", RTFwcREADER}, {"chcfpat", RTFwcREADER},
    {"chshdng", RTFwcREADER}, {"faauto", RTFwcREADER}, {"fahang", RTFwcREADER},
    {"facenter", RTFwcREADER}, {"faroman", RTFwcREADER}, {"favar", RTFwcREADER},
    {"fafixed", RTFwcREADER},
    // paragraph properties
    {"pard", RTFwcPARA}, {"s", RTFwcPARA}, {"ls", RTFwcPARA}, {"li", RTFwcPARA},
    {"fi", RTFwcPARA}, {"ri", RTFwcPARA}, {"ql", RTFwcPARA}, {"qr", RTFwcPARA},
    {"qj", RTFwcPARA}, {"qc", RTFwcPARA}, {"pagebb", RTFwcPARA}, {"nowidctlpar", RTFwcPARA},
    {"widctlpar", RTFwcPARA}, {"keep", RTFwcPARA}, {"keepn", RTFwcPARA}, {"sb", RTFwcPARA},
    {"sa", RTFwcPARA}, {"sl", RTFwcPARA}, {"slmult", RTFwcPARA}, {"outlinelevel", RTFwcPARA},
    {"ilvl", RTFwcPARA}, {"hyphpar", RTFwcPARA}, {"intbl", RTFwcPARA}, {"shading", RTFwcPARA},
    {"bgbdiag", RTFwcPARA}, {"bgcross", RTFwcPARA}, {"bgdcross", RTFwcPARA},
    {"bgdkbdiag", RTFwcPARA}, {"bgdkcross", RTFwcPARA}, {"bgdkdcross", RTFwcPARA},
    {"bgdkfdiag", RTFwcPARA}, {"bgdkhoriz", RTFwcPARA}, {"bgdkvert", RTFwcPARA},
    {"bgfdiag", RTFwcPARA}, {"bghoriz", RTFwcPARA}, {"bgvert", RTFwcPARA},
    {"cfpat", RTFwcPARA}, {"cbpat", RTFwcPARA}, {"brdrt", RTFwcPARA}, {"brdrb", RTFwcPARA},
    {"brdrl", RTFwcPARA}, {"brdrr", RTFwcPARA}, {"box", RTFwcPARA}, {"brdrbtw", RTFwcPARA},
    {"brdrbar", RTFwcPARA},
    // read by the reader itself
    {"adjustright", RTFwcREADER}, {"adjustleft", RTFwcREADER}, {"sbauto", RTFwcREADER},
    {"saauto", RTFwcREADER}, {"nooverflow", RTFwcREADER}, {"aspalpha", RTFwcREADER},
    {"aspnum", RTFwcREADER},
    // frames and old drawing objects, accepted and ignored
    {"tabsnoovrlp", RTFwcIGNORED}, {"tphmrg", RTFwcIGNORED}, {"tphpg", RTFwcIGNORED},
    {"tphcol", RTFwcIGNORED}, {"tposx", RTFwcIGNORED}, {"tposnegx", RTFwcIGNORED},
    {"tposxl", RTFwcIGNORED}, {"tposxr", RTFwcIGNORED}, {"tposxc", RTFwcIGNORED},
    {"tposxi", RTFwcIGNORED}, {"tposxo", RTFwcIGNORED}, {"tpvmrg", RTFwcIGNORED},
    {"tpvpara", RTFwcIGNORED}, {"tpvpg", RTFwcIGNORED}, {"tposy", RTFwcIGNORED},
    {"tposnegy", RTFwcIGNORED}, {"tposyb", RTFwcIGNORED}, {"tposyc", RTFwcIGNORED},
    {"tposyil", RTFwcIGNORED}, {"tposyin", RTFwcIGNORED}, {"tposyout", RTFwcIGNORED},
    {"tposyt", RTFwcIGNORED}, {"tdfrmtxtLeft", RTFwcIGNORED}, {"tdfrmtxtRight", RTFwcIGNORED},
    {"tdfrmtxtTop", RTFwcIGNORED}, {"tdfrmtxtBottom", RTFwcIGNORED}, {"absw", RTFwcIGNORED},
    {"absh", RTFwcIGNORED}, {"abslock", RTFwcIGNORED}, {"nowrap", RTFwcIGNORED},
    {"overlay", RTFwcIGNORED}, {"absnoovrlp", RTFwcIGNORED}, {"phmrg", RTFwcIGNORED},
    {"phpg", RTFwcIGNORED}, {"phcol", RTFwcIGNORED}, {"posx", RTFwcIGNORED},
    {"posnegx", RTFwcIGNORED}, {"posxl", RTFwcIGNORED}, {"posxr", RTFwcIGNORED},
    {"posxc", RTFwcIGNORED}, {"posxi", RTFwcIGNORED}, {"posxo", RTFwcIGNORED},
    {"pvmrg", RTFwcIGNORED}, {"pvpara", RTFwcIGNORED}, {"pvpg", RTFwcIGNORED},
    {"posy", RTFwcIGNORED}, {"posnegy", RTFwcIGNORED}, {"posyb", RTFwcIGNORED},
    {"posyc", RTFwcIGNORED}, {"posyil", RTFwcIGNORED}, {"posyin", RTFwcIGNORED},
    {"posyout", RTFwcIGNORED}, {"posyt", RTFwcIGNORED}, {"dxfrtext", RTFwcIGNORED},
    {"dfrmtxtx", RTFwcIGNORED}, {"dfrmtxty", RTFwcIGNORED},
    // read by the reader itself
    {"dropcapli", RTFwcREADER}, {"dropcapt", RTFwcREADER}, {"pnrauth", RTFwcREADER},
    {"pnrdate", RTFwcREADER}, {"pnrnot", RTFwcREADER}, {"pnrnfc", RTFwcREADER},
    {"pnrpnbr", RTFwcREADER}, {"pnrrgb", RTFwcREADER}, {"pnrstart", RTFwcREADER},
    {"pnrstop", RTFwcREADER}, {"pnrxst", RTFwcREADER}, {"tx", RTFwcREADER},
    {"tb", RTFwcREADER}, {"ab", RTFwcREADER}, {"acaps", RTFwcREADER}, {"acf", RTFwcREADER},
    {"adn", RTFwcREADER}, {"aexpnd", RTFwcREADER}, {"af", RTFwcREADER}, {"afs", RTFwcREADER},
    {"ai", RTFwcREADER}, {"alang", RTFwcREADER}, {"aoutl", RTFwcREADER},
    {"ascaps", RTFwcREADER}, {"ashad", RTFwcREADER}, {"astrike", RTFwcREADER},
    {"aul", RTFwcREADER}, {"auld", RTFwcREADER}, {"auldb", RTFwcREADER},
    {"aulnone", RTFwcREADER}, {"aulw", RTFwcREADER}, {"aup", RTFwcREADER},
    {"loch", RTFwcREADER}, {"hich", RTFwcREADER}, {"dbch", RTFwcREADER},
    {"ltrrow", RTFwcREADER}, {"rtlrow", RTFwcREADER}, {"cellx", RTFwcREADER},
    // cells
    {"celld", RTFwcCELL}, {"clbrdrt", RTFwcCELL}, {"clbrdrb", RTFwcCELL},
    {"clbrdrl", RTFwcCELL}, {"clbrdrr", RTFwcCELL}, {"clbgbdiag", RTFwcCELL},
    {"clbgcross", RTFwcCELL}, {"clbgdcross", RTFwcCELL}, {"clbgdkbdiag", RTFwcCELL},
    {"clbgdkcross", RTFwcCELL}, {"clbgdkdcross", RTFwcCELL}, {"clbgdkfdiag", RTFwcCELL},
    {"clbgdkhor", RTFwcCELL}, {"clbgdkvert", RTFwcCELL}, {"clbgfdiag", RTFwcCELL},
    {"clbghoriz", RTFwcCELL}, {"clbgvert", RTFwcCELL}, {"clcfpat", RTFwcCELL},
    {"clcbpat", RTFwcCELL}, {"clshdng", RTFwcCELL}, {"clcfpatraw", RTFwcCELL},
    {"clcbpatraw", RTFwcCELL}, {"clshdngraw", RTFwcCELL}, {"clvertalt", RTFwcCELL},
    {"clvertalc", RTFwcCELL}, {"clvertalb", RTFwcCELL}, {"cltxlrtb", RTFwcCELL},
    {"cltxtbrl", RTFwcCELL}, {"cltxbtlr", RTFwcCELL}, {"cltxlrtbv", RTFwcCELL},
    {"cltxtbrlv", RTFwcCELL}, {"clmgf", RTFwcCELL}, {"clmrg", RTFwcCELL},
    {"clvmgf", RTFwcCELL}, {"clvmrg", RTFwcCELL}, {"clNoWrap", RTFwcCELL},
    {"clshdrawnil", RTFwcCELL}, {"clwWidth", RTFwcCELL}, {"clftsWidth", RTFwcCELL},
    {"clpadt", RTFwcCELL}, {"clpadb", RTFwcCELL}, {"clpadl", RTFwcCELL}, {"clpadr", RTFwcCELL},
    {"clpadft", RTFwcCELL}, {"clpadfb", RTFwcCELL}, {"clpadfl", RTFwcCELL},
    {"clpadfr", RTFwcCELL},
    // rows
    {"trowd", RTFwcROW}, {"trgaph", RTFwcROW}, {"trleft", RTFwcROW}, {"trrh", RTFwcROW},
    {"trhdr", RTFwcROW}, {"trkeep", RTFwcROW}, {"trkeepfollow", RTFwcROW},
    {"trautofit", RTFwcROW}, {"trql", RTFwcROW}, {"trqr", RTFwcROW}, {"trqc", RTFwcROW},
    {"trbrdrt", RTFwcROW}, {"trbrdrb", RTFwcROW}, {"trbrdrl", RTFwcROW}, {"trbrdrr", RTFwcROW},
    {"trbrdrh", RTFwcROW}, {"trbrdrv", RTFwcROW}, {"trwWidth", RTFwcROW},
    {"trftsWidth", RTFwcROW}, {"trspdl", RTFwcROW}, {"trspdr", RTFwcROW}, {"trspdt", RTFwcROW},
    {"trspdb", RTFwcROW}, {"trspdfl", RTFwcROW}, {"trspdfr", RTFwcROW}, {"trspdft", RTFwcROW},
    {"trspdfb", RTFwcROW}, {"trpaddl", RTFwcROW}, {"trpaddr", RTFwcROW}, {"trpaddt", RTFwcROW},
    {"trpaddb", RTFwcROW}, {"trpaddfl", RTFwcROW}, {"trpaddfr", RTFwcROW},
    {"trpaddft", RTFwcROW}, {"trpaddfb", RTFwcROW}, {"trwWidthB", RTFwcROW},
    {"trwWidthA", RTFwcROW}, {"trftsWidthB", RTFwcROW}, {"trftsWidthA", RTFwcROW},
    {"trbgbdiag", RTFwcROW}, {"trbgcross", RTFwcROW}, {"trbgdcross", RTFwcROW},
    {"trbgdkbdiag", RTFwcROW}, {"trbgdkcross", RTFwcROW}, {"trbgdkdcross", RTFwcROW},
    {"trbgdkfdiag", RTFwcROW}, {"trbgdkhor", RTFwcROW}, {"trbgdkvert", RTFwcROW},
    {"trbgfdiag", RTFwcROW}, {"trbghoriz", RTFwcROW}, {"trbgvert", RTFwcROW},
    {"trcfpat", RTFwcROW}, {"trcbpat", RTFwcROW}, {"trshdng", RTFwcROW},
    {"tbllkborder", RTFwcROW}, {"tbllkshading", RTFwcROW}, {"tbllkfont", RTFwcROW},
    {"tbllkcolor", RTFwcROW}, {"tbllkbestfit", RTFwcROW}, {"tbllkhdrrows", RTFwcROW},
    {"tbllklastrow", RTFwcROW}, {"tbllkhdrcols", RTFwcROW}, {"tbllklastcol", RTFwcROW},
    {"irow", RTFwcROW}, {"irowband", RTFwcROW}, {"ts", RTFwcROW}, {"lastrow", RTFwcROW},
    {"trauth", RTFwcROW},
    // document properties
    {"margl", RTFwcDOCUMENT}, {"margr", RTFwcDOCUMENT}, {"margt", RTFwcDOCUMENT},
    {"margb", RTFwcDOCUMENT}, {"paperh", RTFwcDOCUMENT}, {"paperw", RTFwcDOCUMENT},
    {"gutter", RTFwcDOCUMENT}, {"facingp", RTFwcDOCUMENT}, {"widowctrl", RTFwcDOCUMENT},
    {"twoonone", RTFwcDOCUMENT}, {"doctemp", RTFwcDOCUMENT},
    // read by the reader itself
    {"psz", RTFwcREADER}, {"jcompress", RTFwcREADER}, {"jexpand", RTFwcREADER},
    {"horzdoc", RTFwcREADER}, {"dghspace", RTFwcREADER}, {"dgvspace", RTFwcREADER},
    {"dghorigin", RTFwcREADER}, {"dgvorigin", RTFwcREADER}, {"dghshow", RTFwcREADER},
    {"dgvshow", RTFwcREADER}, {"dgmargin", RTFwcREADER},
    // document properties
    {"pgnstart", RTFwcDOCUMENT}, {"deftab", RTFwcDOCUMENT}, {"deff", RTFwcDOCUMENT},
    {"stshfdbch", RTFwcDOCUMENT}, {"stshfloch", RTFwcDOCUMENT}, {"stshfhich", RTFwcDOCUMENT},
    {"stshfbi", RTFwcDOCUMENT}, {"pgbrdrt", RTFwcDOCUMENT}, {"pgbrdrb", RTFwcDOCUMENT},
    {"pgbrdrl", RTFwcDOCUMENT}, {"pgbrdrr", RTFwcDOCUMENT}, {"pgbrdrhead", RTFwcDOCUMENT},
    {"pgbrdrfoot", RTFwcDOCUMENT},
    // read by the reader itself
    {"truncex", RTFwcREADER}, {"nolead", RTFwcREADER}, {"msmcap", RTFwcREADER},
    {"splytwnine", RTFwcREADER}, {"ftnlytwnine", RTFwcREADER}, {"htmautsp", RTFwcREADER},
    {"useltbaln", RTFwcREADER}, {"alntblind", RTFwcREADER}, {"lytcalctblwd", RTFwcREADER},
    {"lyttblrtgr", RTFwcREADER}, {"lnbrkrule", RTFwcREADER}, {"bdrrlswsix", RTFwcREADER},
    {"oldas", RTFwcREADER},
    // document properties
    {"sprstsm", RTFwcDOCUMENT}, {"pgbrdropt", RTFwcDOCUMENT}, {"pgbrdrsnap", RTFwcDOCUMENT},
    {"allowfieldendsel", RTFwcDOCUMENT}, {"nobrkwrptbl", RTFwcDOCUMENT},
    {"snaptogridincell", RTFwcDOCUMENT}, {"wrppunct", RTFwcDOCUMENT},
    {"asianbrkrule", RTFwcDOCUMENT}, {"newtblstyruls", RTFwcDOCUMENT},
    {"nogrowautofit", RTFwcDOCUMENT}, {"rempersonalinfo", RTFwcDOCUMENT},
    {"nojkernpunct", RTFwcDOCUMENT}, {"doctype", RTFwcDOCUMENT},
    // read by the reader itself
    {"noxlattoyen", RTFwcREADER}, {"expshrtn", RTFwcREADER}, {"noultrlspc", RTFwcREADER},
    {"dntblnsbdb", RTFwcREADER}, {"nospaceforul", RTFwcREADER}, {"pnhang", RTFwcREADER},
    {"pnuld", RTFwcREADER}, {"pnuldb", RTFwcREADER}, {"pnulnone", RTFwcREADER},
    // sections
    {"sectd", RTFwcSECT}, {"headery", RTFwcSECT}, {"footery", RTFwcSECT},
    {"pgwsxn", RTFwcSECT}, {"pghsxn", RTFwcSECT}, {"marglsxn", RTFwcSECT},
    {"margtsxn", RTFwcSECT}, {"margrsxn", RTFwcSECT}, {"margbsxn", RTFwcSECT},
    {"guttersxn", RTFwcSECT}, {"ds", RTFwcSECT}, {"titlepg", RTFwcSECT},
    {"sbknone", RTFwcSECT}, {"sbkcol", RTFwcSECT}, {"sbkpage", RTFwcSECT},
    {"sbkeven", RTFwcSECT}, {"sbkodd", RTFwcSECT}, {"pgndec", RTFwcSECT},
    {"pgnucrm", RTFwcSECT}, {"pgnlcrm", RTFwcSECT}, {"pgnucltr", RTFwcSECT},
    {"pgnlcltr", RTFwcSECT}, {"pgncont", RTFwcSECT}, {"pgnrestart", RTFwcSECT},
    {"pgnstarts", RTFwcSECT}, {"cols", RTFwcSECT}, {"colsx", RTFwcSECT}, {"colw", RTFwcSECT},
    // read by the reader itself
    {"sectdefaultcl", RTFwcREADER}, {"pgnhn", RTFwcREADER}, {"pgnhnsh", RTFwcREADER},
    {"pgnhnsp", RTFwcREADER}, {"pgnhnsc", RTFwcREADER}, {"pgnhnsm", RTFwcREADER},
    {"pgnhnsn", RTFwcREADER}, {"pgnx", RTFwcREADER}, {"pgny", RTFwcREADER},
    {"linex", RTFwcREADER}, {"colno", RTFwcREADER}, {"colsr", RTFwcREADER},
    {"vertalb", RTFwcREADER}, {"vertalc", RTFwcREADER}, {"vertalj", RTFwcREADER},
    {"vertalt", RTFwcREADER}, {"sectlinegrid", RTFwcREADER},
    {"binfsxn", RTFwcREADER}, {"binsxn", RTFwcREADER}, {"linebetcol", RTFwcREADER},
    {"linecont", RTFwcREADER}, {"linemod", RTFwcREADER}, {"lineppage", RTFwcREADER},
    {"linerestart", RTFwcREADER}, {"linestarts", RTFwcREADER}, {"lndscpsxn", RTFwcREADER},
    {"ltrsect", RTFwcREADER}, {"rtlsect", RTFwcREADER}, {"sectunlocked", RTFwcREADER},
    // sections
    {"sftntj", RTFwcSECT}, {"sftnbj", RTFwcSECT}, {"sftnstart", RTFwcSECT},
    {"saftnstart", RTFwcSECT}, {"sftnrstpg", RTFwcSECT}, {"sftnrestart", RTFwcSECT},
    {"sftnrstcont", RTFwcSECT}, {"saftnrstcont", RTFwcSECT}, {"saftnrestart", RTFwcSECT},
    {"sftnnar", RTFwcSECT}, {"sftnnalc", RTFwcSECT}, {"sftnnauc", RTFwcSECT},
    {"sftnnrlc", RTFwcSECT}, {"sftnnruc", RTFwcSECT}, {"sftnnchi", RTFwcSECT},
    {"saftnnar", RTFwcSECT}, {"saftnnalc", RTFwcSECT}, {"saftnnauc", RTFwcSECT},
    {"saftnnrlc", RTFwcSECT}, {"saftnnruc", RTFwcSECT}, {"saftnnchi", RTFwcSECT},
    // document properties
    {"fet", RTFwcDOCUMENT}, {"endnotes", RTFwcDOCUMENT}, {"enddoc", RTFwcDOCUMENT},
    {"ftntj", RTFwcDOCUMENT}, {"ftnbj", RTFwcDOCUMENT}, {"aendnotes", RTFwcDOCUMENT},
    {"aenddoc", RTFwcDOCUMENT}, {"aftntj", RTFwcDOCUMENT}, {"aftnbj", RTFwcDOCUMENT},
    {"ftnstart", RTFwcDOCUMENT}, {"aftnstart", RTFwcDOCUMENT}, {"ftnrstpg", RTFwcDOCUMENT},
    {"ftnrestart", RTFwcDOCUMENT}, {"ftnrstcont", RTFwcDOCUMENT},
    {"aftnrstcont", RTFwcDOCUMENT}, {"aftnrestart", RTFwcDOCUMENT}, {"ftnnar", RTFwcDOCUMENT},
    {"ftnnalc", RTFwcDOCUMENT}, {"ftnnauc", RTFwcDOCUMENT}, {"ftnnrlc", RTFwcDOCUMENT},
    {"ftnnruc", RTFwcDOCUMENT}, {"ftnnchi", RTFwcDOCUMENT}, {"aftnnar", RTFwcDOCUMENT},
    {"aftnnalc", RTFwcDOCUMENT}, {"aftnnauc", RTFwcDOCUMENT}, {"aftnnrlc", RTFwcDOCUMENT},
    {"aftnnruc", RTFwcDOCUMENT}, {"aftnnchi", RTFwcDOCUMENT},
    // read by the reader itself
    {"ftnalt", RTFwcREADER},
    // styles
    {"additive", RTFwcSTYLE}, {"sbasedon", RTFwcSTYLE}, {"snext", RTFwcSTYLE},
    {"slink", RTFwcSTYLE}, {"sautoupd", RTFwcSTYLE}, {"shidden", RTFwcSTYLE},
    {"slocked", RTFwcSTYLE}, {"ssemihidden", RTFwcSTYLE}, {"spersonal", RTFwcSTYLE},
    // document properties
    {"ansi", RTFwcDOCUMENT}, {"mac", RTFwcDOCUMENT}, {"pc", RTFwcDOCUMENT},
    {"pca", RTFwcDOCUMENT}, {"ansicpg", RTFwcDOCUMENT},
    // read by the reader itself
    {"itap", RTFwcREADER}, {"lin", RTFwcREADER}, {"rin", RTFwcREADER}, {"langnp", RTFwcREADER},
    {"langfe", RTFwcREADER}, {"langfenp", RTFwcREADER}, {"nolnhtadjtbl", RTFwcREADER},
    {"allprot", RTFwcREADER}, {"annotprot", RTFwcREADER}, {"brkfrm", RTFwcREADER},
    {"cvmme", RTFwcREADER}, {"defformat", RTFwcREADER}, {"deflang", RTFwcREADER},
    {"adeflang", RTFwcREADER}, {"upr", RTFwcREADER},
    {"fldalt", RTFwcREADER}, {"formdisp", RTFwcREADER}, {"formprot", RTFwcREADER},
    {"formshade", RTFwcREADER}, {"fracwidth", RTFwcREADER}, {"hyphauto", RTFwcREADER},
    {"hyphcaps", RTFwcREADER}, {"hyphconsec", RTFwcREADER}, {"hyphhotz", RTFwcREADER},
    {"landscape", RTFwcREADER}, {"linestart", RTFwcREADER}, {"linkstyles", RTFwcREADER},
    {"ltrdoc", RTFwcREADER}, {"makebackup", RTFwcREADER}, {"margmirror", RTFwcREADER},
    {"gutterprl", RTFwcREADER},
    {"nocolbal", RTFwcREADER}, {"noextrasprl", RTFwcREADER}, {"notabind", RTFwcREADER},
    {"otblrul", RTFwcREADER}, {"prcolbl", RTFwcREADER}, {"printdata", RTFwcREADER},
    {"psover", RTFwcREADER}, {"revbar", RTFwcREADER}, {"revisions", RTFwcREADER},
    {"revprop", RTFwcREADER}, {"revprot", RTFwcREADER}, {"rtldoc", RTFwcREADER},
    {"sprslnsp", RTFwcREADER}, {"sprsspbf", RTFwcREADER}, {"sprstsp", RTFwcREADER},
    {"subfontbysize", RTFwcREADER}, {"swpbdr", RTFwcREADER}, {"transmf", RTFwcREADER},
    {"ight", RTFwcREADER}, {"wraptrsp", RTFwcREADER}, {"viewzk", RTFwcREADER},
    {"viewkind", RTFwcREADER}, {"viewscale", RTFwcREADER}, {"lytprtmet", RTFwcREADER},
    {"ogutter", RTFwcREADER}, {"rtlgutter", RTFwcREADER}, {"deflangfe", RTFwcREADER},
    {"uc", RTFwcREADER}, {"level", RTFwcREADER}, {"ltrpar", RTFwcREADER},
    {"noline", RTFwcREADER}, {"rtlpar", RTFwcREADER}, {"sbys", RTFwcREADER},
    {"subdocument", RTFwcREADER}, {"hr", RTFwcREADER}, {"min", RTFwcREADER},
    {"sec", RTFwcREADER}, {"dy", RTFwcREADER}, {"mo", RTFwcREADER}, {"yr", RTFwcREADER},
    {"insrsid", RTFwcREADER}, {"rsidroot", RTFwcREADER}, {"delrsid", RTFwcREADER},
    {"charrsid", RTFwcREADER}, {"sectrsid", RTFwcREADER}, {"pararsid", RTFwcREADER},
    {"tblrsid", RTFwcREADER}, {"styrsid", RTFwcREADER},
    // list levels
    {"levelstartat", RTFwcLIST_LEVEL}, {"levelnfcn", RTFwcLIST_LEVEL},
    {"levelnfc", RTFwcLIST_LEVEL}, {"leveljcn", RTFwcLIST_LEVEL}, {"leveljc", RTFwcLIST_LEVEL},
    {"levelfollow", RTFwcLIST_LEVEL}, {"levellegal", RTFwcLIST_LEVEL},
    {"levelnorestart", RTFwcLIST_LEVEL}, {"levelpicture", RTFwcLIST_LEVEL},
    {"fbias", RTFwcLIST_LEVEL}, {"leveltemplateid", RTFwcLIST_LEVEL},
    {"levelold", RTFwcLIST_LEVEL}, {"levelprev", RTFwcLIST_LEVEL},
    {"levelprevspace", RTFwcLIST_LEVEL}, {"levelindent", RTFwcLIST_LEVEL},
    {"levelspace", RTFwcLIST_LEVEL},
    // lists
    {"listid", RTFwcLIST}, {"listtemplateid", RTFwcLIST}, {"listsimple", RTFwcLIST},
    {"listhybrid", RTFwcLIST}, {"listrestarthdn", RTFwcLIST}, {"liststyleid", RTFwcLIST},
    // list overrides
    {"listoverridecount", RTFwcOVERRIDE},
    // override levels
    {"listoverridestartat", RTFwcOVERRIDE_LEVEL}, {"listoverrideformat", RTFwcOVERRIDE_LEVEL},
    // tab stops
    {"tql", RTFwcTAB_STOP}, {"tqr", RTFwcTAB_STOP}, {"tqc", RTFwcTAB_STOP},
    {"tqdec", RTFwcTAB_STOP}, {"tldot", RTFwcTAB_STOP}, {"tlul", RTFwcTAB_STOP},
    {"tlhyph", RTFwcTAB_STOP}, {"tlth", RTFwcTAB_STOP}, {"tleq", RTFwcTAB_STOP},
    {"jclisttab", RTFwcTAB_STOP},
    // fonts
    {"fnil", RTFwcFONT}, {"froman", RTFwcFONT}, {"fswiss", RTFwcFONT}, {"fmodern", RTFwcFONT},
    {"fscript", RTFwcFONT}, {"fdecor", RTFwcFONT}, {"ftech", RTFwcFONT},
    {"fcharset", RTFwcFONT}, {"cpg", RTFwcFONT}, {"fprq", RTFwcFONT},
    // pictures
    {"macpict", RTFwcPICTURE}, {"wmetafile", RTFwcPICTURE}, {"pngblip", RTFwcPICTURE},
    {"jpegblip", RTFwcPICTURE}, {"emfblip", RTFwcPICTURE}, {"dibitmap", RTFwcPICTURE},
    {"wbitmap", RTFwcPICTURE}, {"pmmetafile", RTFwcPICTURE}, {"wbmbitspixel", RTFwcPICTURE},
    {"wbmplanes", RTFwcPICTURE}, {"wbmwidthbytes", RTFwcPICTURE}, {"picw", RTFwcPICTURE},
    {"pich", RTFwcPICTURE}, {"picwgoal", RTFwcPICTURE}, {"pichgoal", RTFwcPICTURE},
    {"picscalex", RTFwcPICTURE}, {"picscaley", RTFwcPICTURE}, {"piccropt", RTFwcPICTURE},
    {"piccropb", RTFwcPICTURE}, {"piccropl", RTFwcPICTURE}, {"piccropr", RTFwcPICTURE},
    {"defshp", RTFwcPICTURE}, {"picscaled", RTFwcPICTURE}, {"bliptag", RTFwcPICTURE},
    {"picbmp", RTFwcPICTURE}, {"picbpp", RTFwcPICTURE}, {"blipupi", RTFwcPICTURE},
    // embedded objects
    {"rsltrtf", RTFwcOBJECT}, {"rslttxt", RTFwcOBJECT}, {"rsltpict", RTFwcOBJECT},
    {"rsltbmp", RTFwcOBJECT}, {"rslthtml", RTFwcOBJECT}, {"objemb", RTFwcOBJECT},
    {"objlink", RTFwcOBJECT}, {"objautlink", RTFwcOBJECT}, {"objsub", RTFwcOBJECT},
    {"objpub", RTFwcOBJECT}, {"objicemb", RTFwcOBJECT}, {"objhtml", RTFwcOBJECT},
    {"objocx", RTFwcOBJECT}, {"objw", RTFwcOBJECT}, {"objh", RTFwcOBJECT},
    {"objscalex", RTFwcOBJECT}, {"objscaley", RTFwcOBJECT}, {"objcropt", RTFwcOBJECT},
    {"objcropb", RTFwcOBJECT}, {"objcropl", RTFwcOBJECT}, {"objcropr", RTFwcOBJECT},
    {"objsetsize", RTFwcOBJECT}, {"rsltmerge", RTFwcOBJECT},
    // special characters
    {"bullet", RTFwcSPECIAL_CHARACTER}, {"chatn", RTFwcSPECIAL_CHARACTER},
    {"emdash", RTFwcSPECIAL_CHARACTER}, {"emspace", RTFwcSPECIAL_CHARACTER},
    {"endash", RTFwcSPECIAL_CHARACTER}, {"enspace", RTFwcSPECIAL_CHARACTER},
    {"ldblquote", RTFwcSPECIAL_CHARACTER}, {"lquote", RTFwcSPECIAL_CHARACTER},
    {"ltrmark", RTFwcSPECIAL_CHARACTER}, {"rdblquote", RTFwcSPECIAL_CHARACTER},
    {"rquote", RTFwcSPECIAL_CHARACTER}, {"rtlmark", RTFwcSPECIAL_CHARACTER},
    {"softcol", RTFwcSPECIAL_CHARACTER}, {"softlheight", RTFwcSPECIAL_CHARACTER},
    {"softline", RTFwcSPECIAL_CHARACTER}, {"softpage", RTFwcSPECIAL_CHARACTER},
    {"zwj", RTFwcSPECIAL_CHARACTER}, {"zwnj", RTFwcSPECIAL_CHARACTER},
    // tabs and breaks
    {"tab", RTFwcSPECIAL_PARTICULE}, {"line", RTFwcSPECIAL_PARTICULE},
    {"lbr", RTFwcSPECIAL_PARTICULE}, {"page", RTFwcSPECIAL_PARTICULE},
    {"column", RTFwcSPECIAL_PARTICULE}, {"chftnsep", RTFwcSPECIAL_PARTICULE},
    {"chftnsepc", RTFwcSPECIAL_PARTICULE},
    // words that make fields
    {"chdate", RTFwcFIELD}, {"chpgn", RTFwcFIELD}, {"chtime", RTFwcFIELD},
    {"chftn", RTFwcFIELD}, {"sectnum", RTFwcFIELD}, {"chdpa", RTFwcFIELD},
    {"chdpl", RTFwcFIELD},
    // frames and old drawing objects, accepted and ignored
    {"dolock", RTFwcIGNORED}, {"dobxpage", RTFwcIGNORED}, {"dobxcolumn", RTFwcIGNORED},
    {"dobxmargin", RTFwcIGNORED}, {"dobypage", RTFwcIGNORED}, {"dobypara", RTFwcIGNORED},
    {"dobymargin", RTFwcIGNORED}, {"dparc", RTFwcIGNORED}, {"dpcallout", RTFwcIGNORED},
    {"dpellipse", RTFwcIGNORED}, {"dpline", RTFwcIGNORED}, {"dppolygon", RTFwcIGNORED},
    {"dppolyline", RTFwcIGNORED}, {"dprect", RTFwcIGNORED}, {"dptxbx", RTFwcIGNORED},
    {"dplinesolid", RTFwcIGNORED}, {"dplinehollow", RTFwcIGNORED},
    {"dplinedash", RTFwcIGNORED}, {"dplinedot", RTFwcIGNORED}, {"dplinedado", RTFwcIGNORED},
    {"dplinedadodo", RTFwcIGNORED}, {"dpaendhol", RTFwcIGNORED}, {"dpaendsol", RTFwcIGNORED},
    {"dpastarthol", RTFwcIGNORED}, {"dpastartsol", RTFwcIGNORED}, {"dpaendl", RTFwcIGNORED},
    {"dpastartl", RTFwcIGNORED}, {"dpaendw", RTFwcIGNORED}, {"dpastartw", RTFwcIGNORED},
    {"dpfillpat", RTFwcIGNORED}, {"dparcflipx", RTFwcIGNORED}, {"dparcflipy", RTFwcIGNORED},
    {"dpx", RTFwcIGNORED}, {"dpy", RTFwcIGNORED}, {"dodhgt", RTFwcIGNORED},
    {"dpxsize", RTFwcIGNORED}, {"dpysize", RTFwcIGNORED}, {"dptxbxmar", RTFwcIGNORED},
    {"dplinew", RTFwcIGNORED}, {"dppolycount", RTFwcIGNORED}, {"dplinecor", RTFwcIGNORED},
    {"dplinecog", RTFwcIGNORED}, {"dplinecob", RTFwcIGNORED}, {"dplinegray", RTFwcIGNORED},
    {"dpfillfgcr", RTFwcIGNORED}, {"dpfillfgcg", RTFwcIGNORED}, {"dpfillfgcb", RTFwcIGNORED},
    {"dpfillfggray", RTFwcIGNORED}, {"dpfillbgcr", RTFwcIGNORED}, {"dpfillbgcg", RTFwcIGNORED},
    {"dpfillbgcb", RTFwcIGNORED}, {"dpfillbggray", RTFwcIGNORED}, {"dpptx", RTFwcIGNORED},
    {"dppty", RTFwcIGNORED},
    // shapes
    {"shpleft", RTFwcSHAPE}, {"shptop", RTFwcSHAPE}, {"shpbottom", RTFwcSHAPE},
    {"shpright", RTFwcSHAPE}, {"shplid", RTFwcSHAPE}, {"shpz", RTFwcSHAPE},
    {"shpfhdr", RTFwcSHAPE}, {"shpbxmargin", RTFwcSHAPE}, {"shpbxpage", RTFwcSHAPE},
    {"shpbxcolumn", RTFwcSHAPE}, {"shpbxignore", RTFwcSHAPE}, {"shpbymargin", RTFwcSHAPE},
    {"shpbypage", RTFwcSHAPE}, {"shpbypara", RTFwcSHAPE}, {"shpbyignore", RTFwcSHAPE},
    {"shpwr", RTFwcSHAPE}, {"shpwrk", RTFwcSHAPE}, {"shpfblwtxt", RTFwcSHAPE},
    {"shplockanchor", RTFwcSHAPE},
    {"", 0},
};

namespace
{
// Gives the row a word would have if it is in the table, or -1 when the hash number lies outside
// the counted rows. A result of 0 or more is only a candidate, because a word that isn't in the
// table can still hash to a valid row; the caller has to compare the spelling. Both the lookup and
// the check go through here, so they apply the same range rule. The length counts the bytes of the
// word without its terminating zero.
int docRtfRowOfWord(const char* word, int length)
{
    // The generated function takes unsigned bytes, and a char pointer doesn't convert to that type
    // by itself, hence the cast. It also keeps a byte above 127 from being read as a negative
    // number on platforms where char is signed. Only the view of the bytes changes; the word isn't
    // copied.
    int i = docRtfTagIndex(reinterpret_cast<const unsigned char*>(word), length);
    // Both ends of the range are tested because the hash promises nothing about words it wasn't
    // built from. Valid results run from 0 to RTF_PROPERTY_WORD_COUNT - 1; a negative number, the
    // count itself or anything larger becomes -1. Callers therefore have a single value to test
    // before they index the table, and without this line a stray word could make them read outside
    // it.
    return i >= 0 && i < RTF_PROPERTY_WORD_COUNT ? i : -1;
}
} // namespace

// Checks that the hash and the table agree, by looking up each row's own word and expecting that
// row's number back. Returns 0 when all rows agree and -1 when at least one doesn't. Success also
// proves that no word stands in two counted rows: the same spelling gives one number, which can't
// equal two different row numbers. docRtfLookupPropertyWord neither calls this nor depends on its
// result, so after a change to the words or their order it has to be run on its own.
int docRtfCheckWordHash()
{
    // Starts as success and can only change to -1. A row that agrees never sets it back, so one
    // bad row anywhere decides the result, even when all the rows after it are right.
    int res = 0;
    // The loop is bounded by the count and doesn't look for the empty word that closes the table.
    // This is the same bound docRtfRowOfWord uses, so the rows checked here are exactly those a
    // lookup can return.
    for (int i = 0; i < RTF_PROPERTY_WORD_COUNT; i++)
    {
        // This points into the constant table, so it stays valid for the log call below and
        // nothing has to be freed.
        const char* w = docRtfPropertyWords[i].rcwWord;
        // The word takes the same path as in a real lookup, range test included. For example, row
        // 5 holds "b", so the call gets "b" with length 1 and should give 5; row 10 holds
        // "nosupersub", so it gets length 10 and should give 10.
        int idx = docRtfRowOfWord(w, static_cast<int>(strlen(w)));
        // Comparing row numbers is stricter than comparing spellings, and it covers both ways to
        // fail. A word that hashes to another row gives a different number, and one that hashes
        // outside the table gives -1, which can't equal i because i starts at 0. If "b" and "i" in
        // rows 5 and 6 were swapped while the hash stayed the same, row 5 would hold "i" and get
        // 6, row 6 would hold "b" and get 5, and both would be reported.
        if (idx != i)
        {
            // The hash is worked out only for a row that has failed, since it serves the log
            // alone. It adds something idx can't show: docRtfRowOfWord turns every number outside
            // the table into -1, so several different failures look alike in idx.
            unsigned long hash = docRtfTagHash(reinterpret_cast<const unsigned char*>(w),
                                               static_cast<int>(strlen(w)));
            // The values go out as expected row, word, row found and hash. With "b" in row 5 but
            // hashing to 6, the first three would be 5, "b" and 6; had its number fallen outside
            // the table, the third would be -1.
            APP_LOG(i, w, idx, hash);
            // The loop goes on after a failure instead of returning here, so one run logs every
            // row that disagrees. That helps tell a single wrong word from a shifted table: a row
            // inserted near the top without a new hash moves all the rows below it, and each of
            // those is then reported.
            res = -1;
        }
    }
    // The result says only whether the table passed. Which rows failed, and how many, can be
    // learned from the log entries alone.
    return res;
}

// Finds the row of a control word, or gives nullptr when the table doesn't have it. The word must
// be a zero-terminated string and not null, as strlen reads it straight away. It has to be the
// bare name, without the backslash or the number that may follow it in RTF: "fs" is found in row
// 2, but "fs24" is not found. The result points into the constant table, so it stays valid while
// the program runs and the caller must not free it. The cost is one hash and at most one string
// comparison, however long the table grows.
const RtfPropertyWord* docRtfLookupPropertyWord(const char* word)
{
    // The hash is made from the table when the program is built (and a test
    // checks that it finds every row): no start-up checks it again.
    int idx = docRtfRowOfWord(word, static_cast<int>(strlen(word)));
    // The index test has to come first: && stops there on -1, so the table isn't read in front of
    // its first row. The comparison is what decides membership, because the hash gives some number
    // for any word at all. For "b" the index is 5, row 5 holds "b" and its address is returned,
    // carrying the kind RTFwcTEXT; an unlisted word that also landed on 5 would differ from "b"
    // and be refused. strcmp is case-sensitive, so "clNoWrap" is found and "clnowrap" is not.
    if (idx >= 0 && !strcmp(docRtfPropertyWords[idx].rcwWord, word))
        return &docRtfPropertyWords[idx];
    // Two cases end here, a number outside the table and a row with another spelling, and the
    // caller can't tell them apart. No other row is tried after a mismatch. A word that is in the
    // table but hashes to the wrong row would therefore be reported as unknown too, which is why
    // docRtfCheckWordHash must pass after each change to the table. Callers have to test for
    // nullptr before they read the kind.
    return nullptr;
}
