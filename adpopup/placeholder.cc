/*
 * Draws the placeholder straight onto the caller's DC: a body fill, then the dark top band, then
 * an outlined frame holding a filled sun and a hill polygon.
 */
#include "adpopup/placeholder.h"

#include <iterator>

#include "framework/gdi.h"

namespace zeva {

void DrawPlaceholder(HDC dc, const RECT& area) {
  SaveDCScope saved(dc);
  FillSolidRect(dc, area, kPlaceholderBody);
  RECT band = area;
  band.bottom = band.top + kPlaceholderBandHeight;
  FillSolidRect(dc, band, kPlaceholderBand);

  // An empty picture frame with a hill and a sun, centred below the band.
  constexpr int kWidth = 96;
  constexpr int kHeight = 72;
  // Centred horizontally; for an area of 0..700 this gives left = (0 + 700 - 96) / 2 = 302.
  const int left = (area.left + area.right - kWidth) / 2;
  // Centred in the part below the band; for 0..450 with a 25-pixel band, top = (0 + 25 + 450 - 72)
  // / 2 = 201.
  const int top = (area.top + kPlaceholderBandHeight + area.bottom - kHeight) / 2;
  Pen pen = MakePen(PS_SOLID, 3, kPlaceholderMark);
  Brush mark = MakeSolidBrush(kPlaceholderMark);
  SelectScope with_pen(dc, pen.Get());
  {
    // The frame is drawn with the hollow stock brush so only its outline shows; this inner scope
    // ends before the filled brush is selected for the sun and hills.
    SelectScope hollow(dc, ::GetStockObject(NULL_BRUSH));
    ::RoundRect(dc, left, top, left + kWidth, top + kHeight, 10, 10);
  }
  SelectScope with_brush(dc, mark.Get());
  ::Ellipse(dc, left + 62, top + 14, left + 78, top + 30);
  const POINT hills[] = {{left + 10, top + 60},
                         {left + 36, top + 30},
                         {left + 54, top + 48},
                         {left + 64, top + 40},
                         {left + 86, top + 60}};
  ::Polygon(dc, hills, static_cast<int>(std::size(hills)));
}

}  // namespace zeva
