// The process's string table: the numbered texts that a string id stands
// for. On this platform they are the user interface's language texts, which
// the program hands over once it has loaded its language file; without one
// no id has a text.
//
// Thread rules: set on the UI thread while no other thread reads texts (the
// language is loaded at start and when the user changes it); read from any
// thread.
#pragma once

#include "kiln/StringBase.h"

class CLang;

// The language texts that ids are looked up in (null: none). The object must
// outlive its use here; the caller keeps it.
void SetStringTable(const CLang* lang);

// The text of `id`; false (text unchanged) when the table has none.
bool LoadStringTableText(unsigned int id, CStringBase<wchar_t>& text);
