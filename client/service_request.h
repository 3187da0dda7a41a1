// One GET exchange with the service and the reading of its answer.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "base/http_get.h"
#include "base/text.h"

namespace zeva {

// Each request opens its own exchange and closes it on every way out,
// including an HttpError unwinding the caller.
class CServiceRequest {
 public:
  explicit CServiceRequest(const HttpGetFactory& factory);
  ~CServiceRequest();
  CServiceRequest(const CServiceRequest&) = delete;
  CServiceRequest& operator=(const CServiceRequest&) = delete;

  // The answer may be large (the catalogue): held to a minimum rate rather
  // than the deadline of a small request. Before Open.
  void ExpectLargeBody();
  bool Open(const Text& url);                // false: no response object
  size_t ReadChunk(char* buffer, size_t n);  // 0 at the end; throws HttpError
  void Close();

  int Status() const;             // HTTP status of the open response, 0 unknown
  int64_t ContentLength() const;  // announced body length, -1 when none

 private:
  std::unique_ptr<HttpGet> http_;
  bool open_ = false;
};

// server address + "/" + action; nothing is escaped.
Text MakeServiceUrl(TextView server_address, TextView action);

// The chunk's bytes in the thread's ANSI code page, up to the first zero byte.
Text ChunkToText(const char* bytes, size_t count);

// The marker anywhere in the text, compared exactly.
bool HasResult(TextView text, TextView marker);

// The text between the first opening tag and the first closing tag (with
// every occurrence of the opening tag removed), empty when the closing tag
// comes first, nothing when either is missing.
std::optional<Text> ExtractTagValue(TextView text, TextView open_tag, TextView close_tag);

// The millisecond tick count as the signed decimal the "tmp" argument carries.
Text FormatTickCount(uint32_t ticks);

}  // namespace zeva
