// Cutting a console program's output into lines.
//
// Line ends stay in the lines, so that the lines joined in order give back
// exactly the bytes the program wrote:
//   - LF ends a line, and so does CR LF; the line keeps its LF or CR LF;
//   - a CR that no LF follows ends the line before it and starts a new line
//     with that CR. Progress meters (curl, wget) rewrite their line with
//     "\r 45 ...", so each update arrives as a line of its own that starts
//     with its carriage return, which is what the progress parsers look for.
//   - what follows the last line end is a line of its own, handed on by
//     Finish().
// A CR at the end of one chunk is held until the next chunk (or Finish) shows
// whether an LF follows it.
//
// Thread rules: one object is fed by one thread at a time.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace plat
{

class LineSplitter
{
public:
    using LineFn = std::function<void(std::string&& line)>;

    // Hands every line completed by `bytes` to `emit`.
    void Feed(std::string_view bytes, const LineFn& emit);
    // Hands on the unfinished rest, when there is any; the splitter is then empty.
    void Finish(const LineFn& emit);

private:
    void Flush(const LineFn& emit);

    std::string m_line;
    bool m_pendingCr = false; // m_line's last byte is a CR whose follower is unknown
};

} // namespace plat
