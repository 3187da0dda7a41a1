#include "adpopup/graphics_library.h"

// The GDI+ headers need the COM property types that WIN32_LEAN_AND_MEAN leaves out.
// clang-format off
#include <objidl.h>
#include <gdiplus.h>
// clang-format on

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
