#include "adpopup/graphics_library.h"

// The GDI+ headers need the COM property types that WIN32_LEAN_AND_MEAN leaves out.
#include <gdiplus.h>
#include <objidl.h>

namespace zeva {

GraphicsLibrary::GraphicsLibrary() {
  Gdiplus::GdiplusStartupInput input(nullptr, FALSE, FALSE);
  ULONG_PTR token = 0;
  if (Gdiplus::GdiplusStartup(&token, &input, nullptr) == Gdiplus::Ok) token_ = token;
}

GraphicsLibrary::~GraphicsLibrary() {
  if (token_) Gdiplus::GdiplusShutdown(token_);
}

}  // namespace zeva
