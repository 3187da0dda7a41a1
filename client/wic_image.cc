/*
 * Decodes a picture with WIC from memory or from a file, always through its first frame converted
 * to 32-bit BGRA, and draws the result as a top-down DIB. Both decode entry points make their own
 * imaging factory and share FromDecoder, so the conversion and size limits are the same whichever
 * source is used. Each failure returns an empty image rather than reporting the cause.
 */
#include "client/wic_image.h"

#include <wincodec.h>

#include <string>

#include "framework/handle.h"

namespace zeva {
namespace {

DecodedImage FromDecoder(IWICImagingFactory* factory, IWICBitmapDecoder* decoder) {
  DecodedImage image;
  ComPtr<IWICBitmapFrameDecode> frame;
  // Only the first frame is read, so an animated or multi-page picture gives its first image.
  if (FAILED(decoder->GetFrame(0, frame.Receive()))) return image;
  ComPtr<IWICFormatConverter> converter;
  if (FAILED(factory->CreateFormatConverter(converter.Receive()))) return image;
  if (FAILED(converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGRA,
                                   WICBitmapDitherTypeNone, nullptr, 0.0,
                                   WICBitmapPaletteTypeCustom))) {
    return image;
  }
  UINT width = 0, height = 0;
  // Sides above 8192 are refused, which bounds the pixel buffer at 8192 × 8192 × 4 = 256 MiB and
  // keeps the byte count passed to CopyPixels within a UINT.
  if (FAILED(converter->GetSize(&width, &height)) || width == 0 || height == 0 || width > 8192 ||
      height > 8192) {
    return image;
  }
  std::vector<uint32_t> pixels(size_t(width) * height);
  // A null rectangle copies the whole image. The stride is width × 4 bytes with no padding, for
  // example 1200 bytes per row for a 300-pixel-wide picture.
  if (FAILED(converter->CopyPixels(nullptr, width * 4, UINT(pixels.size() * 4),
                                   reinterpret_cast<BYTE*>(pixels.data())))) {
    return image;
  }
  image.width = int(width);
  image.height = int(height);
  image.pixels = std::move(pixels);
  return image;
}

ComPtr<IWICImagingFactory> Factory() {
  ComPtr<IWICImagingFactory> factory;
  ::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                     factory.ReceiveVoid());
  return factory;
}

}  // namespace

DecodedImage DecodeImage(std::string_view bytes) {
  // The stream takes a DWORD length, so sizes above 2^31 - 1 are refused before the cast. The
  // decode ends before this function returns.
  if (bytes.empty() || bytes.size() > 0x7fffffff) return {};
  ComPtr<IWICImagingFactory> factory = Factory();
  if (!factory) return {};
  ComPtr<IWICStream> stream;
  if (FAILED(factory->CreateStream(stream.Receive())) ||
      FAILED(stream->InitializeFromMemory(reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data())),
                                          DWORD(bytes.size())))) {
    return {};
  }
  ComPtr<IWICBitmapDecoder> decoder;
  if (FAILED(factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                              decoder.Receive()))) {
    return {};
  }
  return FromDecoder(factory.Get(), decoder.Get());
}

DecodedImage DecodeImageFile(TextView path) {
  ComPtr<IWICImagingFactory> factory = Factory();
  if (!factory) return {};
  const std::wstring name(WinView(path));
  ComPtr<IWICBitmapDecoder> decoder;
  if (FAILED(factory->CreateDecoderFromFilename(name.c_str(), nullptr, GENERIC_READ,
                                                WICDecodeMetadataCacheOnDemand,
                                                decoder.Receive()))) {
    return {};
  }
  return FromDecoder(factory.Get(), decoder.Get());
}

void DrawImage(HDC dc, const DecodedImage& image, const RECT& target) {
  if (image.empty()) return;
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = image.width;
  info.bmiHeader.biHeight = -image.height;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  if (target.right - target.left == image.width && target.bottom - target.top == image.height) {
    // Already at its size (the player scales its pictures itself): a copy.
    ::SetDIBitsToDevice(dc, target.left, target.top, image.width, image.height, 0, 0, 0,
                        image.height, image.pixels.data(), &info, DIB_RGB_COLORS);
    return;
  }
  // Halftone stretching needs the brush origin set after the mode is chosen. The previous mode is
  // put back so the caller's device context is left as it was.
  const int old_mode = ::SetStretchBltMode(dc, HALFTONE);
  ::SetBrushOrgEx(dc, 0, 0, nullptr);
  ::StretchDIBits(dc, target.left, target.top, target.right - target.left,
                  target.bottom - target.top, 0, 0, image.width, image.height, image.pixels.data(),
                  &info, DIB_RGB_COLORS, SRCCOPY);
  ::SetStretchBltMode(dc, old_mode);
}

}  // namespace zeva
