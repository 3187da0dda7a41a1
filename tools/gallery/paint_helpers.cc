/*
 * Thin wrappers over GDI drawing. The text and line helpers keep their font, colour and pen
 * changes inside a scope, so the caller's device context comes back as it was. SetRoundedShape
 * clips a window to rounded corners.
 */
#include "tools/gallery/paint_helpers.h"

namespace zeva::gallery {

Font MakeFont(int height, int weight, const wchar_t* face) {
  // A negative height asks GDI for the character height rather than the cell height, so 12 gives
  // 12-pixel glyphs.
  return Font(::CreateFontW(-height, 0, 0, 0, weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                            OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY,
                            DEFAULT_PITCH | FF_SWISS, face));
}

void DrawTextAt(HDC dc, int x, int y, TextView text, HFONT font, COLORREF colour) {
  SaveDCScope saved(dc);
  ::SelectObject(dc, font);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, colour);
  std::wstring value(WinView(text));
  ::TextOutW(dc, x, y, value.c_str(), static_cast<int>(value.size()));
}

void DrawTextCentred(HDC dc, const RECT& box, TextView text, HFONT font, COLORREF colour) {
  SaveDCScope saved(dc);
  ::SelectObject(dc, font);
  ::SetBkMode(dc, TRANSPARENT);
  ::SetTextColor(dc, colour);
  std::wstring value(WinView(text));
  RECT r = box;
  ::DrawTextW(dc, value.c_str(), static_cast<int>(value.size()), &r,
              DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

void DrawLine(HDC dc, int x1, int y1, int x2, int y2, int width, COLORREF colour) {
  Pen pen = MakePen(PS_SOLID, width, colour);
  SelectScope select(dc, pen.Get());
  ::MoveToEx(dc, x1, y1, nullptr);
  ::LineTo(dc, x2, y2);
}

void SetRoundedShape(HWND hwnd) {
  // Region coordinates are relative to the window's own top-left corner, so only the width and
  // height of the screen rectangle are used.
  RECT r{};
  ::GetWindowRect(hwnd, &r);
  // The system owns the region once it is set.
  ::SetWindowRgn(hwnd, ::CreateRoundRectRgn(0, 0, r.right - r.left, r.bottom - r.top, 5, 5), TRUE);
}

}  // namespace zeva::gallery
