// Metafile pictures as PostScript: the play that writes each drawing record
// as PostScript operators inside the picture's frame, the faces a metafile's
// text needs, the procedure set the prolog carries, and the path and pattern
// writers that shapes use too.
#pragma once

#include "appUtil/sioGeneral.h"
#include "appUtil/utilPs.h"
#include "appUtil/utilPsFontFamily.h"
#include "bitmap/bitmap.h"

// Plays the metafile in the frame of goalWide x goalHigh twips; the window is
// the metafile's own size (in its units). 0, also for an empty stream, or -1.
int wmfPlayToPostScript(PrintingState* ps, SioInputStream* sis, const PostScriptFontList* psfl,
                        int useFilters, int indexedImages, int mapMode, int xWinExt, int yWinExt,
                        int goalWide, int goalHigh);
// Adds the faces of the metafile's fonts to the face list (not used yet).
int wmfListFonts(PostScriptTypefaceList* pstl, SioInputStream* sis, const PostScriptFontList* psfl,
                 const char* prefix, int mapMode, int xWinExt, int yWinExt, int goalWide,
                 int goalHigh);
int wmfWriteProcSet(SioOutputStream* sos);

// Path writers (points and sizes in output units).
void appMetaPsPointPath(PrintingState* ps, const int* xy, int count, const char* closing);
void appMetaPsRectanglePath(PrintingState* ps, int x0, int y0, int x1, int y1);
void appMetaPsRoundRectanglePath(PrintingState* ps, int left, int top, int right, int bottom,
                                 int cornerWide, int cornerHigh, const char* closing);
// Defines fill-data, fill-wide, fill-high and fill-cell from a pattern bitmap.
int appMetaPsPatternProcedure(PrintingState* ps, const BitmapLayout* bd,
                              const unsigned char* buffer);
