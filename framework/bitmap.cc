/*
 * Loads bitmaps as DIB sections, either from the resource module or from a file, and draws them
 * onto a device context. For drawing, the bitmap is selected into a memory DC compatible with the
 * target, and BitBlt or StretchBlt copies from it. A failed load gives a Bitmap built from a null
 * handle, and the drawing functions return false for a null handle.
 */
#include "framework/bitmap.h"

#include "framework/resources.h"

namespace zeva {

Bitmap LoadBitmapResource(UINT id) { return LoadBitmapResource(ResourceInstance(), id); }

Bitmap LoadBitmapResource(HINSTANCE instance, UINT id) {
  return Bitmap(static_cast<HBITMAP>(
      ::LoadImageW(instance, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
}

Bitmap LoadBitmapFile(TextView path) {
  std::wstring name(WinView(path));
  return Bitmap(static_cast<HBITMAP>(::LoadImageW(nullptr, name.c_str(), IMAGE_BITMAP, 0, 0,
                                                  LR_LOADFROMFILE | LR_CREATEDIBSECTION)));
}

SIZE BitmapSize(HBITMAP bitmap) {
  BITMAP info{};
  if (!bitmap || !::GetObjectW(bitmap, sizeof(info), &info)) return {0, 0};
  // Top-down DIBs report a negative height, so a bmHeight of -200 gives 200.
  return {info.bmWidth, info.bmHeight < 0 ? -info.bmHeight : info.bmHeight};
}

bool CopyBitmap(HDC dc, int x, int y, int width, int height, HBITMAP bitmap, int src_x, int src_y) {
  // A failed BitmapSize yields 0 by 0, so the four-argument CopyBitmap also returns false here.
  if (!bitmap || width <= 0 || height <= 0) return false;
  CompatibleDC source(dc);
  SelectScope select(source, bitmap);
  return ::BitBlt(dc, x, y, width, height, source, src_x, src_y, SRCCOPY) != FALSE;
}

bool CopyBitmap(HDC dc, int x, int y, HBITMAP bitmap) {
  SIZE size = BitmapSize(bitmap);
  return CopyBitmap(dc, x, y, size.cx, size.cy, bitmap);
}

// The whole source area from 0,0, src_width by src_height, is scaled to fit the target rectangle.
bool StretchBitmap(HDC dc, const RECT& target, HBITMAP bitmap, int src_width, int src_height) {
  if (!bitmap) return false;
  CompatibleDC source(dc);
  SelectScope select(source, bitmap);
  // COLORONCOLOR drops the eliminated rows and columns instead of blending them. The old mode is
  // put back so the caller's DC is left as it was found.
  int old_mode = ::SetStretchBltMode(dc, COLORONCOLOR);
  BOOL done =
      ::StretchBlt(dc, target.left, target.top, target.right - target.left,
                   target.bottom - target.top, source, 0, 0, src_width, src_height, SRCCOPY);
  ::SetStretchBltMode(dc, old_mode);
  return done != FALSE;
}

}  // namespace zeva
