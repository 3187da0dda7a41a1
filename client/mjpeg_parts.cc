/*
 * Splits a multipart/x-mixed-replace body as bytes arrive. Append adds bytes to one buffer, and
 * Next returns each complete part's body and moves start_ past it. A part ends after its
 * Content-Length bytes, or just before the next CR LF and delimiter when there is no length. Size
 * limits on headers, preamble and parts set broken_, and after that both calls give up for good.
 * MultipartBoundary extracts the boundary text that the constructor turns into the delimiter.
 */
#include "client/mjpeg_parts.h"

#include <cctype>
#include <cstdlib>

namespace zeva {
namespace {

// Headers, and any preamble before the first delimiter, may grow to this size before the stream
// counts as broken.
constexpr size_t kMaxHeaderBytes = 8 * 1024;

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) {
    text.remove_suffix(1);
  }
  return text;
}

// The Content-Length of a header block, -1 when there is none or it is not a number.
long long ContentLength(std::string_view headers) {
  const std::string lower = Lower(headers);
  size_t line = 0;
  while (line < lower.size()) {
    size_t end = lower.find('\n', line);
    if (end == std::string::npos) end = lower.size();
    std::string_view text = std::string_view(lower).substr(line, end - line);
    // Only a line that starts with the name matches; blanks before the colon do not.
    if (text.substr(0, 15) == "content-length:") {
      std::string_view value = TrimBlanks(text.substr(15));
      // Longer than nine digits counts as no length, so n stays below 10^9 and cannot overflow.
      if (value.empty() || value.size() > 9) return -1;
      long long n = 0;
      for (char c : value) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
      }
      return n;
    }
    line = end + 1;
  }
  return -1;
}

}  // namespace

std::optional<std::string> MultipartBoundary(std::string_view content_type) {
  const std::string lower = Lower(content_type);
  if (TrimBlanks(std::string_view(lower).substr(0, lower.find(';'))) !=
      "multipart/x-mixed-replace") {
    return std::nullopt;
  }
  const size_t at = lower.find("boundary=");
  if (at == std::string::npos) return std::nullopt;
  // The value is cut from the original text, so the boundary keeps its case; the positions match
  // because tolower keeps the length.
  std::string_view value = std::string_view(content_type).substr(at + 9);
  value = value.substr(0, value.find(';'));
  value = TrimBlanks(value);
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
    value = value.substr(1, value.size() - 2);
  }
  // Some servers write the leading dashes into the parameter as well.
  if (value.substr(0, 2) == "--") value.remove_prefix(2);
  if (value.empty()) return std::nullopt;
  return std::string(value);
}

MjpegParts::MjpegParts(std::string boundary) : delimiter_("--" + std::move(boundary)) {}

bool MjpegParts::Append(std::string_view bytes) {
  if (broken_) return false;
  // Consumed bytes are dropped only once they make up at least half the buffer, which keeps
  // erasing rare.
  if (start_ > 0 && start_ >= buffer_.size() / 2) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  buffer_.append(bytes);
  // Unconsumed data beyond 16 MiB plus 8 KiB cannot hold a valid part with its headers.
  if (buffer_.size() - start_ > kMaxPartBytes + kMaxHeaderBytes) broken_ = true;
  return !broken_;
}

std::optional<std::string> MjpegParts::Next() {
  if (broken_) return std::nullopt;
  std::string_view data = std::string_view(buffer_).substr(start_);
  const size_t delimiter = data.find(delimiter_);
  if (delimiter == std::string::npos) {
    // Nothing but preamble (or garbage) so far.
    if (data.size() > kMaxHeaderBytes) broken_ = true;
    return std::nullopt;
  }
  // Headers begin on the line after the delimiter; until that newline arrives, Next waits.
  const size_t headers_begin = data.find('\n', delimiter);
  if (headers_begin == std::string::npos) return std::nullopt;
  // The header block ends with an empty line (CR LF CR LF, or LF LF).
  size_t headers_end = data.find("\r\n\r\n", headers_begin);
  size_t body_begin = headers_end == std::string::npos ? std::string::npos : headers_end + 4;
  if (headers_end == std::string::npos) {
    headers_end = data.find("\n\n", headers_begin);
    if (headers_end != std::string::npos) body_begin = headers_end + 2;
  }
  if (headers_end == std::string::npos) {
    if (data.size() - headers_begin > kMaxHeaderBytes) broken_ = true;
    return std::nullopt;
  }
  // An empty part list: the boundary line directly followed by the blank line.
  const std::string_view headers = data.substr(headers_begin + 1, headers_end - headers_begin);
  const long long length = ContentLength(headers);
  if (length > static_cast<long long>(kMaxPartBytes)) {
    broken_ = true;
    return std::nullopt;
  }
  size_t body_end;
  size_t next;
  if (length >= 0) {
    // Waits until all Content-Length bytes are in; for example, a length of 5 needs five bytes
    // after the blank line.
    if (data.size() - body_begin < size_t(length)) return std::nullopt;
    body_end = body_begin + size_t(length);
    // The CR LF after the body is not skipped here; the next call's delimiter search passes over
    // it.
    next = body_end;
  } else {
    const size_t following = data.find("\r\n" + delimiter_, body_begin);
    if (following == std::string::npos) return std::nullopt;
    body_end = following;
    // Skipping the CR LF leaves the following delimiter at the front for the next call.
    next = following + 2;
  }
  std::string body(data.substr(body_begin, body_end - body_begin));
  // start_ stops before the next delimiter, so each part is returned once and its successor is
  // found from there.
  start_ += next;
  return body;
}

}  // namespace zeva
