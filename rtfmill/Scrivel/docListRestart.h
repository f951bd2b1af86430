// Lists that start again where the labels read say so.
#pragma once

#include "Scrivel/docBuf.h"

// Gives a list of its own to the body list paragraphs from each one whose
// label, as read, starts the first level again where the list had counted
// on. 0 or -1.
int docListRestartWhereLabelsSay(DocBuffer* bd);
