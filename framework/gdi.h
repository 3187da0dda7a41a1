// Owners of GDI objects and device contexts. Whatever is selected into a DC is
// selected out again by the scope that put it there.
#pragma once

#include <windows.h>

#include <utility>

#include "framework/handle.h"

namespace zeva {

template <typename T>
struct GdiObjectTraits {
  using Type = T;
  static Type Invalid() { return nullptr; }
  static void Close(Type h) { ::DeleteObject(h); }
};

using Bitmap = UniqueHandle<GdiObjectTraits<HBITMAP>>;
using Font = UniqueHandle<GdiObjectTraits<HFONT>>;
using Pen = UniqueHandle<GdiObjectTraits<HPEN>>;
using Brush = UniqueHandle<GdiObjectTraits<HBRUSH>>;
using Region = UniqueHandle<GdiObjectTraits<HRGN>>;

// Selects an object into a DC for the life of the scope.
class SelectScope {
 public:
  SelectScope(HDC dc, HGDIOBJ object)
      : dc_(dc), old_(object ? ::SelectObject(dc, object) : nullptr) {}
  SelectScope(const SelectScope&) = delete;
  SelectScope& operator=(const SelectScope&) = delete;
  ~SelectScope() {
    if (old_) ::SelectObject(dc_, old_);
  }

 private:
  HDC dc_;
  HGDIOBJ old_;
};

// Saves the whole state of a DC (colours, modes, selections, clipping) and
// restores it at the end of the scope: for DCs that belong to someone else.
class SaveDCScope {
 public:
  explicit SaveDCScope(HDC dc) : dc_(dc), saved_(::SaveDC(dc)) {}
  SaveDCScope(const SaveDCScope&) = delete;
  SaveDCScope& operator=(const SaveDCScope&) = delete;
  ~SaveDCScope() {
    if (saved_) ::RestoreDC(dc_, saved_);
  }

 private:
  HDC dc_;
  int saved_;
};

// GetDC / ReleaseDC of a window's client area.
class ClientDC {
 public:
  explicit ClientDC(HWND hwnd) : hwnd_(hwnd), dc_(::GetDC(hwnd)) {}
  ClientDC(const ClientDC&) = delete;
  ClientDC& operator=(const ClientDC&) = delete;
  ~ClientDC() {
    if (dc_) ::ReleaseDC(hwnd_, dc_);
  }
  HDC Get() const { return dc_; }
  operator HDC() const { return dc_; }

 private:
  HWND hwnd_;
  HDC dc_;
};

// GetWindowDC / ReleaseDC: the whole window, frame included.
class WindowDC {
 public:
  explicit WindowDC(HWND hwnd) : hwnd_(hwnd), dc_(::GetWindowDC(hwnd)) {}
  WindowDC(const WindowDC&) = delete;
  WindowDC& operator=(const WindowDC&) = delete;
  ~WindowDC() {
    if (dc_) ::ReleaseDC(hwnd_, dc_);
  }
  HDC Get() const { return dc_; }
  operator HDC() const { return dc_; }

 private:
  HWND hwnd_;
  HDC dc_;
};

// BeginPaint / EndPaint, for WM_PAINT only.
class PaintDC {
 public:
  explicit PaintDC(HWND hwnd) : hwnd_(hwnd), dc_(::BeginPaint(hwnd, &ps_)) {}
  PaintDC(const PaintDC&) = delete;
  PaintDC& operator=(const PaintDC&) = delete;
  ~PaintDC() { ::EndPaint(hwnd_, &ps_); }
  HDC Get() const { return dc_; }
  operator HDC() const { return dc_; }
  const PAINTSTRUCT& paint_struct() const { return ps_; }

 private:
  HWND hwnd_;
  PAINTSTRUCT ps_{};
  HDC dc_;
};

// A DC compatible with another one (or with the screen), deleted at the end.
class CompatibleDC {
 public:
  explicit CompatibleDC(HDC reference = nullptr) : dc_(::CreateCompatibleDC(reference)) {}
  CompatibleDC(const CompatibleDC&) = delete;
  CompatibleDC& operator=(const CompatibleDC&) = delete;
  ~CompatibleDC() {
    if (dc_) ::DeleteDC(dc_);
  }
  HDC Get() const { return dc_; }
  operator HDC() const { return dc_; }

 private:
  HDC dc_;
};

// An off-screen surface: a 32-bit top-down DIB section selected into its own
// DC. Painting goes there first and is copied to the window in one blit; tests
// read the pixels back.
class MemoryDC {
 public:
  MemoryDC(HDC reference, int width, int height);
  MemoryDC(const MemoryDC&) = delete;
  MemoryDC& operator=(const MemoryDC&) = delete;
  ~MemoryDC();

  bool IsValid() const { return dc_ && bitmap_; }
  HDC Get() const { return dc_; }
  operator HDC() const { return dc_; }
  int width() const { return width_; }
  int height() const { return height_; }

  // Copies the whole surface to (x, y) of another DC.
  bool BlitTo(HDC target, int x = 0, int y = 0) const;
  // The colour of one pixel, or CLR_INVALID outside the surface.
  COLORREF Pixel(int x, int y) const;
  void Fill(COLORREF colour);

 private:
  HDC dc_ = nullptr;
  Bitmap bitmap_;
  HGDIOBJ old_bitmap_ = nullptr;
  const DWORD* bits_ = nullptr;
  int width_ = 0;
  int height_ = 0;
};

Pen MakePen(int style, int width, COLORREF colour);
Brush MakeSolidBrush(COLORREF colour);
void FillSolidRect(HDC dc, const RECT& rect, COLORREF colour);

}  // namespace zeva
