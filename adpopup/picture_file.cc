/*
 * Reads the picture file into memory after checking its size, copies it into an HGLOBAL-backed COM
 * stream and lets OleLoadPicture decode it. The resulting IPicture is rendered stretched into the
 * target rectangle. Each call does all of this afresh, and a failure at any step yields false with
 * nothing drawn.
 */
#include "adpopup/picture_file.h"

#include <objidl.h>
#include <ocidl.h>
#include <olectl.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "base/file.h"
#include "framework/handle.h"

namespace zeva {
namespace {

std::optional<std::string> ReadPictureBytes(TextView path) {
  std::error_code error;
  const std::filesystem::path file = ToFsPath(path);
  // Folders and missing files stop here. Checking the size before reading keeps an oversized file
  // from being read at all, and the check after reading covers a file that changed in between.
  if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
  const std::uintmax_t size = std::filesystem::file_size(file, error);
  if (error || size == 0 || size > kMaxPictureFileBytes) return std::nullopt;
  std::optional<std::string> bytes = ReadFileBytes(path);
  if (!bytes || bytes->empty() || bytes->size() > kMaxPictureFileBytes) return std::nullopt;
  return bytes;
}

// A stream over a movable global copy of the bytes; the stream frees the
// memory when it is released.
ComPtr<IStream> MemoryStream(const std::string& bytes) {
  ComPtr<IStream> stream;
  // A zero-byte allocation never happens here, because ReadPictureBytes rejects empty files before
  // LoadPicture is reached.
  HGLOBAL memory = ::GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (!memory) return stream;
  void* data = ::GlobalLock(memory);
  if (!data) {
    ::GlobalFree(memory);
    return stream;
  }
  std::memcpy(data, bytes.data(), bytes.size());
  ::GlobalUnlock(memory);
  // With fDeleteOnRelease set to TRUE, the stream owns the memory from here on; the memory is
  // freed by hand only when the stream could not be created.
  if (FAILED(::CreateStreamOnHGlobal(memory, TRUE, stream.Receive()))) {
    ::GlobalFree(memory);
    stream.Reset();
  }
  return stream;
}

ComPtr<IPicture> LoadPicture(const std::string& bytes) {
  ComPtr<IPicture> picture;
  ComPtr<IStream> stream = MemoryStream(bytes);
  if (!stream) return picture;
  // The size fits a LONG because kMaxPictureFileBytes caps it at 32 MiB.
  if (FAILED(::OleLoadPicture(stream.Get(), static_cast<LONG>(bytes.size()), FALSE, IID_IPicture,
                              picture.ReceiveVoid()))) {
    picture.Reset();
  }
  return picture;
}

}  // namespace

bool DrawPictureFile(HDC dc, TextView path, const RECT& target) {
  std::optional<std::string> bytes = ReadPictureBytes(path);
  if (!bytes) return false;
  ComPtr<IPicture> picture = LoadPicture(*bytes);
  if (!picture) return false;
  OLE_XSIZE_HIMETRIC width = 0;
  OLE_YSIZE_HIMETRIC height = 0;
  // A zero or negative extent would make the source rectangle of Render empty or inverted, so such
  // a picture counts as undrawable.
  if (FAILED(picture->get_Width(&width)) || FAILED(picture->get_Height(&height)) || width <= 0 ||
      height <= 0) {
    return false;
  }
  // HIMETRIC runs bottom up: starting at the bottom with a negative height
  // draws the picture upright.
  return SUCCEEDED(picture->Render(dc, target.left, target.top, target.right - target.left,
                                   target.bottom - target.top, 0, height, width, -height, nullptr));
}

}  // namespace zeva
