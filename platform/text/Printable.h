// Text from outside (an archive's entry names, a console tool's output, a
// site's reply) as a message may show it: the one way control characters are
// made visible, so that none of them moves the cursor, rings, or shows as a box.
//
// Thread rules: pure functions; any thread.
#pragma once

#include <string>
#include <string_view>

namespace plat
{

// `text` with every control character (C0, DEL and C1) written as "\x" and two
// upper-case hex digits: ESC becomes "\x1B", a line feed "\x0A".
std::wstring PrintableText(std::wstring_view text);

// What a terminal shows of one output line of a console tool that redraws its
// progress in place: a backspace steps back over the character before it, a
// carriage return goes back to the start, and what follows overwrites; the
// blanks that cleared the old text at the end are dropped, and what control
// characters remain are made printable.
std::wstring ShownConsoleLine(std::wstring_view line);

} // namespace plat
