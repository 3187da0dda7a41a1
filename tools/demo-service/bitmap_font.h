// A 5 x 7 pixel font for the test card: digits, upper-case letters and a few
// signs, drawn scaled up into an RGB picture.
#pragma once

#include <cstdint>
#include <string_view>

namespace zeva::demo {

struct Rgb {
  uint8_t r, g, b;
};

// An RGB picture, 3 bytes a pixel, rows top to bottom.
struct Picture {
  int width, height;
  uint8_t* pixels;

  void Fill(int x, int y, int w, int h, Rgb colour);
};

inline constexpr int kGlyphWidth = 5, kGlyphHeight = 7;

// Width in pixels of the text at that scale, one glyph column of space between glyphs.
int TextWidth(std::string_view text, int scale);
// Draws the text with its top left corner at (x, y); unknown characters are blank.
void DrawText(Picture& picture, int x, int y, std::string_view text, int scale, Rgb colour);

}  // namespace zeva::demo
