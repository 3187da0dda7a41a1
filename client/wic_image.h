// Pictures decoded with the Windows Imaging Component into 32-bit pixels.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "base/text.h"

namespace zeva {

// Top-down BGRA pixels, as a 32-bit DIB wants them.
struct DecodedImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  bool empty() const { return width <= 0 || height <= 0; }
};

// JPEG, PNG or any format WIC knows, from memory or from a file. The calling
// thread must have COM initialised. Empty on any failure.
DecodedImage DecodeImage(std::string_view bytes);
DecodedImage DecodeImageFile(TextView path);

// Draws the image stretched over `target` (halftone), or copies it when
// `target` has its size.
void DrawImage(HDC dc, const DecodedImage& image, const RECT& target);

}  // namespace zeva
