// Splits a multipart/x-mixed-replace body (live MJPEG) into its pictures as
// the bytes arrive:
//
//   --BOUNDARY\r\n
//   Content-Type: image/jpeg\r\n
//   Content-Length: N\r\n          (optional: without it the part runs to
//   \r\n                            the next boundary line)
//   <N bytes>\r\n
//   --BOUNDARY ...
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zeva {

// The boundary parameter of a Content-Type value, quotes removed; nothing
// unless the type is multipart/x-mixed-replace with a boundary.
std::optional<std::string> MultipartBoundary(std::string_view content_type);

class MjpegParts {
 public:
  // A part larger than this, or headers longer than 8 KiB, is a broken
  // stream rather than a picture.
  static constexpr size_t kMaxPartBytes = 16 * 1024 * 1024;

  explicit MjpegParts(std::string boundary);

  // Adds received bytes. False once the stream cannot be a multipart body.
  bool Append(std::string_view bytes);
  // The next complete part's body, if one is there.
  std::optional<std::string> Next();
  bool broken() const { return broken_; }

 private:
  std::string delimiter_;  // "--" + boundary
  std::string buffer_;
  size_t start_ = 0;  // bytes of buffer_ already consumed
  bool broken_ = false;
};

}  // namespace zeva
