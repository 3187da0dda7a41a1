// Drawing helpers shared by the gallery's windows.
#pragma once

#include <windows.h>

#include "base/text.h"
#include "framework/gdi.h"

namespace zeva::gallery {

// NanumGothic carries both the Latin letters and the Hangul of the suite.
Font MakeFont(int height, int weight, const wchar_t* face = L"NanumGothic");
void DrawTextAt(HDC dc, int x, int y, TextView text, HFONT font, COLORREF colour);
void DrawTextCentred(HDC dc, const RECT& box, TextView text, HFONT font, COLORREF colour);
void DrawLine(HDC dc, int x1, int y1, int x2, int y2, int width, COLORREF colour);
// The rounded window shape of the suite's skinned windows (corner ellipse 5 × 5).
void SetRoundedShape(HWND hwnd);

}  // namespace zeva::gallery
