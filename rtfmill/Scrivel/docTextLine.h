// A laid-out line of a paragraph.
#pragma once

#include "Scrivel/docPosition.h"

struct TextLine
{
    int tlStroff; // the line's first byte
    int tlFirstParticule;
    int tlStrlen;
    int tlParticuleCount;
    int tlWordCount;
    PagePosition tlTopPosition;
    int tlLineAscentTwips;
    int tlLineHeightTwips;
    int tlLineStride;
    int tlHasPageBreak;
    int tlHasInkInside; // the line shows something
    // Kept by the paragraph layout; the last two are the horizontal extent of
    // the frame the line was laid out for.
    int tlLayoutValues[2];
    int tlFrameX0Twips, tlFrameX1Twips;
};

void textLineInit(TextLine* tl);
