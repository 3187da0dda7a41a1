// Loading bitmaps and copying them pixel for pixel.
#pragma once

#include <windows.h>

#include "base/text.h"
#include "framework/gdi.h"

namespace zeva {

// Bitmap resource `id` of the program's resources; empty when there is none.
Bitmap LoadBitmapResource(UINT id);
Bitmap LoadBitmapResource(HINSTANCE instance, UINT id);

// A .bmp file, loaded as a device-independent bitmap at its natural size; empty
// when the file is missing or not a bitmap. Relative paths follow the current
// directory.
Bitmap LoadBitmapFile(TextView path);

// Width and height of a bitmap; 0 × 0 for none.
SIZE BitmapSize(HBITMAP bitmap);

// Copies a width × height block of `bitmap`, starting at (src_x, src_y), to
// (x, y) of `dc`: no stretching, no transparent colour.
bool CopyBitmap(HDC dc, int x, int y, int width, int height, HBITMAP bitmap, int src_x = 0,
                int src_y = 0);
// Copies the whole bitmap at its own size.
bool CopyBitmap(HDC dc, int x, int y, HBITMAP bitmap);
// Stretches a src_width × src_height block from the bitmap's origin over `target`.
bool StretchBitmap(HDC dc, const RECT& target, HBITMAP bitmap, int src_width, int src_height);

}  // namespace zeva
