/*
 * Checks a cover path in two steps: the text after the last dot must name a GIF or JPEG, then the
 * first three bytes must match that same kind. A file named a.jpg that starts with "GIF" is
 * therefore NotGifOrJpeg.
 */
#include "folivo/engine/makers/UmdCover.h"

#include "platform/fs/Path.h"
#include "platform/text/TextParts.h"

#include <fstream>

namespace makers
{

UmdCoverFit CheckUmdCover(const std::wstring& path)
{
    const size_t dot = path.rfind(L'.');
    if (dot == std::wstring::npos || dot == 0)
        return UmdCoverFit::NoExtension;
    const std::wstring ext = plat::Lower(plat::Trim(path.substr(dot + 1)));
    const bool gifName = ext == L"gif";
    const bool jpegName = ext == L"jpg" || ext == L"jpeg";
    if (!gifName && !jpegName)
        return UmdCoverFit::NotGifOrJpeg;
    std::ifstream in(plat::ToFsPath(path), std::ios::binary);
    char head[3] = {};
    // A file shorter than three bytes fails this read as well, and so counts as Fits like one that
    // cannot be opened.
    if (!in.read(head, sizeof head))
        return UmdCoverFit::Fits;
    const bool gif = head[0] == 'G' && head[1] == 'I' && head[2] == 'F';
    const bool jpeg = head[0] == '\xFF' && head[1] == '\xD8' && head[2] == '\xFF';
    return (gifName && gif) || (jpegName && jpeg) ? UmdCoverFit::Fits : UmdCoverFit::NotGifOrJpeg;
}

} // namespace makers
