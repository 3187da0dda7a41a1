// What the popup shows instead of the ad picture when the file is missing,
// empty or not a picture: a quiet dark surface with the band the window is
// dragged by, and an empty-picture mark in the middle. No text: the window
// has nothing to tell the user.
#pragma once

#include <windows.h>

namespace zeva {

// Colours of the placeholder. The band is the close button's own background,
// so the button sits on it as it sits on the picture's dark top band.
inline constexpr COLORREF kPlaceholderBand = RGB(16, 20, 30);
inline constexpr COLORREF kPlaceholderBody = RGB(34, 40, 54);
inline constexpr COLORREF kPlaceholderMark = RGB(86, 96, 118);
inline constexpr int kPlaceholderBandHeight = 25;

void DrawPlaceholder(HDC dc, const RECT& area);

}  // namespace zeva
