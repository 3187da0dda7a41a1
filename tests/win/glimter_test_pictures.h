// Pictures for the ad popup tests, written with the imaging codecs: four
// coloured quadrants, so a drawing shows at once whether it is upright,
// mirrored, stretched or drawn at its own size.
#pragma once

#include <wincodec.h>
#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/handle.h"

namespace zeva::testing {

// COM for the codecs, for the life of the scope. The popup itself must do
// without the caller's COM, so tests hold it only while they write pictures.
class ComScope {
 public:
  // SUCCEEDED also covers S_FALSE, returned when COM is already initialised on this thread, which
  // still needs its own CoUninitialize. A failed call, such as a different apartment mode, leaves
  // nothing to undo.
  ComScope() : ok_(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  ~ComScope() {
    if (ok_) ::CoUninitialize();
  }

 private:
  bool ok_;
};

// Every pair of these colours differs by more than 80 in at least one channel, so a per-channel
// tolerance of 40 can never mistake one quadrant for another.
inline constexpr COLORREF kTopLeft = RGB(220, 40, 40);
inline constexpr COLORREF kTopRight = RGB(40, 200, 60);
inline constexpr COLORREF kBottomLeft = RGB(40, 60, 220);
inline constexpr COLORREF kBottomRight = RGB(230, 210, 40);

// Halves use integer division: for a width of 350, column 175 is the first on the right; for a
// width of 71, the left has 35 columns and the right 36.
inline COLORREF QuadrantColour(int x, int y, int width, int height) {
  const bool right = x >= width / 2;
  const bool bottom = y >= height / 2;
  return bottom ? (right ? kBottomRight : kBottomLeft) : (right ? kTopRight : kTopLeft);
}

// Writes a width × height picture in `container` (GUID_ContainerFormatBmp,
// GUID_ContainerFormatJpeg ...) whose pixels come from `colour(x, y)`; JPEG at
// its best quality.
template <typename ColourOf>
bool WritePicture(const std::wstring& path, const GUID& container, int width, int height,
                  ColourOf colour) {
  ComPtr<IWICImagingFactory> factory;
  if (FAILED(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_IWICImagingFactory, factory.ReceiveVoid()))) {
    return false;
  }
  ComPtr<IWICStream> stream;
  ComPtr<IWICBitmapEncoder> encoder;
  ComPtr<IWICBitmapFrameEncode> frame;
  ComPtr<IPropertyBag2> options;
  // The chain stops at the first failure. The stream is opened for writing by file name, so an
  // existing file is replaced.
  if (FAILED(factory->CreateStream(stream.Receive())) ||
      FAILED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) ||
      FAILED(factory->CreateEncoder(container, nullptr, encoder.Receive())) ||
      FAILED(encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache)) ||
      FAILED(encoder->CreateNewFrame(frame.Receive(), options.Receive()))) {
    return false;
  }
  // Only the JPEG encoder gets the option, set to 1.0, its highest quality.
  if (container == GUID_ContainerFormatJpeg && options) {
    PROPBAG2 option{};
    option.pstrName = const_cast<wchar_t*>(L"ImageQuality");
    VARIANT value;
    ::VariantInit(&value);
    value.vt = VT_R4;
    value.fltVal = 1.0f;
    options->Write(1, &option, &value);
  }
  // The encoder may change the requested format on return. Any other format is refused, because
  // the buffer below assumes three bytes per pixel in blue-green-red order.
  WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
  if (FAILED(frame->Initialize(options.Get())) ||
      FAILED(frame->SetSize(static_cast<UINT>(width), static_cast<UINT>(height))) ||
      FAILED(frame->SetPixelFormat(&format)) || format != GUID_WICPixelFormat24bppBGR) {
    return false;
  }
  // Rows are padded to a multiple of 4 bytes: width 70 gives 210 bytes, rounded to 212.
  const UINT stride = static_cast<UINT>((width * 3 + 3) & ~3);
  std::vector<BYTE> pixels(static_cast<size_t>(stride) * static_cast<size_t>(height), 0);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const COLORREF c = colour(x, y);
      BYTE* at = &pixels[static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 3];
      // COLORREF keeps red in its low byte, so the channels are stored in reverse for the BGR
      // layout.
      at[0] = GetBValue(c);
      at[1] = GetGValue(c);
      at[2] = GetRValue(c);
    }
  }
  // All rows go in one call. The frame must be committed before the encoder.
  return SUCCEEDED(frame->WritePixels(static_cast<UINT>(height), stride,
                                      static_cast<UINT>(pixels.size()), pixels.data())) &&
         SUCCEEDED(frame->Commit()) && SUCCEEDED(encoder->Commit());
}

// The lambda captures by reference, which is enough because WritePicture calls it only before
// returning.
inline bool WriteQuadrants(const std::wstring& path, const GUID& container, int width, int height) {
  return WritePicture(path, container, width, height,
                      [&](int x, int y) { return QuadrantColour(x, y, width, height); });
}

// CREATE_ALWAYS truncates an existing file. An empty string writes nothing and still succeeds.
inline bool WriteBytes(const std::wstring& path, const std::string& bytes) {
  ScopedFile file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  DWORD written = 0;
  return ::WriteFile(file.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                     nullptr) &&
         written == bytes.size();
}

// A file that cannot be opened gives an empty string, the same as an empty file.
inline std::string ReadBytes(const std::wstring& path) {
  ScopedFile file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr));
  std::string bytes;
  if (!file) return bytes;
  char buffer[65536];
  DWORD got = 0;
  // Reads 64 KiB at a time until a read returns 0 bytes or fails.
  while (::ReadFile(file.Get(), buffer, sizeof buffer, &got, nullptr) && got > 0) {
    bytes.append(buffer, got);
  }
  return bytes;
}

}  // namespace zeva::testing
