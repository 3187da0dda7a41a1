/*
 * Wraps one HttpGet from the factory; every member returns false, 0 or -1 when the factory gave
 * none. open_ lets Close act once per Open, and the destructor calls it, so an exception thrown
 * out of ReadChunk still closes the exchange.
 */
#include "client/service_request.h"

#include <cstring>

#include "base/codepage.h"

namespace zeva {

CServiceRequest::CServiceRequest(const HttpGetFactory& factory) : http_(factory()) {}

CServiceRequest::~CServiceRequest() { Close(); }

void CServiceRequest::ExpectLargeBody() {
  if (http_) http_->ExpectLargeBody();
}

bool CServiceRequest::Open(const Text& url) {
  if (!http_) return false;
  open_ = true;  // the session is open even when no response object comes back
  return http_->Open(url);
}

size_t CServiceRequest::ReadChunk(char* buffer, size_t n) {
  if (!http_) return 0;
  return http_->Read(buffer, n);
}

void CServiceRequest::Close() {
  if (http_ && open_) {
    open_ = false;
    http_->Close();
  }
}

int CServiceRequest::Status() const { return http_ ? http_->Status() : 0; }

int64_t CServiceRequest::ContentLength() const { return http_ ? http_->ContentLength() : -1; }

Text MakeServiceUrl(TextView server_address, TextView action) {
  Text url(server_address);
  url += u'/';
  url += action;
  return url;
}

Text ChunkToText(const char* bytes, size_t count) {
  // A zero byte ends the text: "ab\0cd" with count 5 gives "ab".
  const void* zero = std::memchr(bytes, 0, count);
  if (zero) count = size_t(static_cast<const char*>(zero) - bytes);
  return AnsiToText(std::string_view(bytes, count), AnsiScope::kThread);
}

bool HasResult(TextView text, TextView marker) { return text.find(marker) != TextView::npos; }

std::optional<Text> ExtractTagValue(TextView text, TextView open_tag, TextView close_tag) {
  const size_t i = text.find(open_tag), j = text.find(close_tag);
  if (i == TextView::npos || j == TextView::npos) return std::nullopt;
  // A closing tag found first gives an empty value, not nothing, so a caller still overwrites what
  // it held.
  if (j < i) return Text();
  // The substring starts at the opening tag itself: "<a>v</a>" gives "<a>v", and the loop below
  // leaves "v".
  Text value(text.substr(i, j - i));
  // An empty opening tag would be found at every position without shrinking the value, and the
  // loop would never end.
  if (!open_tag.empty()) {
    for (size_t at = value.find(open_tag); at != Text::npos; at = value.find(open_tag, at)) {
      value.erase(at, open_tag.size());
    }
  }
  return value;
}

// Counts above 2147483647 print negative: 4294967295 gives "-1".
Text FormatTickCount(uint32_t ticks) { return Format(u"%d", int32_t(ticks)); }

}  // namespace zeva
