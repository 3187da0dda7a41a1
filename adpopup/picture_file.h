// The ad picture: a file read whole into memory, loaded by the OLE picture
// loader (bitmap, JPEG, GIF, icon, metafile, whatever the extension says) and
// drawn stretched over a rectangle. Nothing is kept between two draws.
#pragma once

#include <windows.h>

#include <cstddef>

#include "base/text.h"

namespace zeva {

// Files above this size are not read: the picture is read again at every
// paint, and a runaway file must not stall the window.
inline constexpr std::uintmax_t kMaxPictureFileBytes = 32u * 1024 * 1024;

// Draws the picture in the file `path` upright over `target`, stretched to its
// size whatever the picture's own size or aspect ratio. False, with nothing
// drawn, when the file is missing, empty, too big or not a picture.
bool DrawPictureFile(HDC dc, TextView path, const RECT& target);

}  // namespace zeva
