// How deep the elements of an XML text go, read before the text is parsed.
// The XML library parses and frees nested elements recursively, so a file
// from outside with elements nested many thousands deep would exhaust the
// stack; such a file is refused before it is parsed.
//
// Thread rules: none (a pure function).
#pragma once

#include <string_view>

// Whether no element of the XML text lies deeper than `limit`. Quoted
// attribute values, comments, CDATA and declarations are skipped.
bool NestingWithin(std::string_view text, int limit);
// The same for the one node the text starts with (at its "<"): the scan ends
// where that node ends, so a reader that parses a document node by node pays
// once for the whole text.
bool NodeNestingWithin(std::string_view text, int limit);
