// EPS pictures in the lines of a paragraph: the program is included between
// BeginEPSF and EndEPSF (its own save level and dictionary, showpage doing
// nothing), scaled so that its bounding box fills the object.
#include "docPs/docPsPrint.h"

#include "appUtil/appLog.h"

#include <algorithm>
#include <cmath>
#include <string>

// A line that ends the program's own file: one its bytes do not hold, and a
// comment for an interpreter that reads the program in line. After the
// longest run of X that follows the word in the bytes, one X more; one pass.
static std::string docPsEpsEndMarker(const std::vector<unsigned char>& b)
{
    static const std::string word = "%RtfmillEpsEnd";
    size_t longest = 0;
    bool found = false;
    for (auto at = b.begin();
         (at = std::search(at, b.end(), word.begin(), word.end())) != b.end();)
    {
        found = true;
        at += word.size();
        size_t run = 0;
        for (; at != b.end() && *at == 'X'; ++at)
            run++;
        longest = std::max(longest, run);
    }
    return found ? word + std::string(longest + 1, 'X') : word;
}

int docPsDrawEpsObject(DocPsPrinter* dpp, const InsertedObject* io, int x, int y)
{
    if (io->ioKind != DOCokEPS || io->ioTwipsWide <= 0 || io->ioTwipsHigh <= 0)
    {
        APP_LOG(io->ioKind, io->ioTwipsWide, io->ioTwipsHigh);
        return -1;
    }
    PrintingState* ps = &dpp->dppState;
    SioOutputStream* sos = ps->psOutput;
    double sx = io->ioScaleXUsed / 100.0, sy = io->ioScaleYUsed / 100.0;
    // The box's lower left corner lands on the object's: the page spot of
    // the program's origin lies that far off.
    int originX = x - static_cast<int>(lround(20 * sx * io->ioEpsX0));
    int originY = y + static_cast<int>(lround(20 * sy * io->ioEpsY0));
    int llx = 20 * io->ioEpsX0, lly = 20 * io->ioEpsY0;
    psBeginEpsf(ps, originX, originY, sx, sy, llx, lly, llx + io->ioTwipsWide,
                lly + io->ioTwipsHigh,
                io->ioObjectName.empty() ? nullptr : io->ioObjectName.c_str());
    // Where the interpreter can, the program runs from a file of its own
    // that ends at the marker, under stopped: a program that fails, or
    // leaves a string or procedure open, ends at its marker and the page
    // goes on after it.
    const std::vector<unsigned char>& b = io->ioData;
    std::string marker = docPsEpsEndMarker(b);
    sioOutputPutString("/languagelevel where { pop languagelevel 2 ge } { false } ifelse {\n"
                       "  currentfile 2 dict dup /EODCount 0 put dup /EODString (",
                       sos);
    sioOutputPutString(marker.c_str(), sos);
    sioOutputPutString(") put /SubFileDecode filter\n"
                       "  userdict /RtfmillEpsFile 2 index put\n"
                       "  cvx stopped { $error /newerror false put } if\n"
                       "  userdict /RtfmillEpsFile get flushfile\n"
                       "} if\n",
                       sos);
    // Comments and empty lines stay out: a DSC comment of the included
    // program (%%EOF, %%Page:, %%Trailer) would otherwise speak for the
    // document around it.
    size_t at = 0;
    while (at < b.size())
    {
        size_t end = at;
        while (end < b.size() && b[end] != '\n' && b[end] != '\r')
            end++;
        size_t first = at;
        while (first < end && (b[first] == ' ' || b[first] == '\t' || b[first] == '\f'))
            first++;
        if (first < end && b[first] != '%')
        {
            sioOutputWriteBytes(sos, b.data() + at, static_cast<int>(end - at));
            sioOutputPutString("\n", sos);
        }
        if (end < b.size() && b[end] == '\r' && end + 1 < b.size() && b[end + 1] == '\n')
            end++;
        at = end + 1;
    }
    sioOutputPutString(marker.c_str(), sos);
    sioOutputPutString("\n", sos);
    psEndEpsf(ps);
    dpp->dppState.psLastPageMarked = dpp->dppState.psPagesPrinted;
    return 0;
}
