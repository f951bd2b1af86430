// EPS pictures in the lines of a paragraph: the program is included between
// BeginEPSF and EndEPSF (its own save level and dictionary, showpage doing
// nothing), scaled so that its bounding box fills the object.
#include "docPs/docPsPrint.h"

#include "appUtil/appLog.h"

#include <cmath>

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
                lly + io->ioTwipsHigh, io->ioObjectName.empty() ? nullptr : io->ioObjectName.c_str());
    // Comments and empty lines stay out: a DSC comment of the included
    // program (%%EOF, %%Page:, %%Trailer) would otherwise speak for the
    // document around it.
    const std::vector<unsigned char>& b = io->ioData;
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
    psEndEpsf(ps);
    dpp->dppState.psLastPageMarked = dpp->dppState.psPagesPrinted;
    return 0;
}
