/*
 * MemoryDC draws into a 32-bit top-down DIB section selected into its own compatible DC. BlitTo
 * copies the whole surface out in one BitBlt, and Pixel reads single pixels straight from the
 * section's memory. The free helpers make a pen or a solid brush owned by a handle, and fill a
 * rectangle with a brush that lives only for that call.
 */
#include "framework/gdi.h"

namespace zeva {

MemoryDC::MemoryDC(HDC reference, int width, int height) : width_(width), height_(height) {
  // A surface of zero or negative size stays invalid: dc_ and bitmap_ stay null, so IsValid is
  // false and the destructor has nothing to release.
  if (width <= 0 || height <= 0) return;
  dc_ = ::CreateCompatibleDC(reference);
  if (!dc_) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;  // top-down: row 0 first
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  bitmap_.Reset(::CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap_) return;
  bits_ = static_cast<const DWORD*>(bits);
  // The previous bitmap is kept so the destructor can select it back before deleting the DC;
  // bitmap_ deletes the DIB only after the destructor body has run.
  old_bitmap_ = ::SelectObject(dc_, bitmap_.Get());
}

MemoryDC::~MemoryDC() {
  if (old_bitmap_) ::SelectObject(dc_, old_bitmap_);
  if (dc_) ::DeleteDC(dc_);
}

bool MemoryDC::BlitTo(HDC target, int x, int y) const {
  return IsValid() && ::BitBlt(target, x, y, width_, height_, dc_, 0, 0, SRCCOPY);
}

COLORREF MemoryDC::Pixel(int x, int y) const {
  if (!IsValid() || x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
  ::GdiFlush();  // GDI may batch drawing calls; the DIB's memory is read directly
  // Rows are top-down, so row y starts y * width_ pixels in. Each DWORD holds 0x00RRGGBB:
  // 0x00FF8000, for example, becomes RGB(255, 128, 0).
  DWORD bgr = bits_[static_cast<size_t>(y) * width_ + x];
  return RGB((bgr >> 16) & 0xFF, (bgr >> 8) & 0xFF, bgr & 0xFF);
}

void MemoryDC::Fill(COLORREF colour) {
  RECT all{0, 0, width_, height_};
  FillSolidRect(dc_, all, colour);
}

Pen MakePen(int style, int width, COLORREF colour) {
  return Pen(::CreatePen(style, width, colour));
}

Brush MakeSolidBrush(COLORREF colour) { return Brush(::CreateSolidBrush(colour)); }

void FillSolidRect(HDC dc, const RECT& rect, COLORREF colour) {
  Brush brush = MakeSolidBrush(colour);
  ::FillRect(dc, &rect, brush.Get());
}

}  // namespace zeva
