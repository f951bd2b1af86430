// Which pictures a UMD book takes as its cover. The wizard refuses a cover by
// this rule where it is chosen, and the make checks it again before packing,
// since the cover may have been set elsewhere (or the file changed since).
#pragma once

#include <string>

namespace makers
{

enum class UmdCoverFit
{
    Fits,
    // The path has no dot after its first character.
    NoExtension,
    NotGifOrJpeg,
};

// A GIF or JPEG file by its extension ("gif", "jpg", "jpeg"; letter case and
// blanks around it aside) and, when the file can be read, by its first bytes
// too: the UMD maker goes by the extension, a reader by the bytes, so a
// mismatch makes a book whose cover no reader shows. A file that cannot be
// read is left to the packer, which says so itself.
UmdCoverFit CheckUmdCover(const std::wstring& path);

} // namespace makers
