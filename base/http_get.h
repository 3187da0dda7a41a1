// One HTTP GET exchange, as the portable request code sees it. Windows
// implements it with WinInet (framework/inet); tests script it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "base/text.h"

namespace zeva {

// A transport failure: host not found, no connection, connection broken.
class HttpError : public std::runtime_error {
 public:
  explicit HttpError(const std::string& what, uint32_t code = 0)
      : std::runtime_error(what), code_(code) {}
  uint32_t code() const { return code_; }

 private:
  uint32_t code_;
};

class HttpGet {
 public:
  virtual ~HttpGet() = default;

  // Opens the URL. False when the platform gives no response object (a URL it
  // cannot classify); throws HttpError for a transport failure.
  virtual bool Open(const Text& url) = 0;
  // The answer may be large and take long (the catalogue): it is held to a
  // minimum rate instead of the deadline of a small request. Before Open.
  virtual void ExpectLargeBody() {}
  // Reads at most n bytes of the body as they arrive; 0 at its end. Throws
  // HttpError, also when the exchange outlasts its limits.
  virtual size_t Read(char* buffer, size_t n) = 0;
  // Closes the response and the session; harmless when nothing is open.
  virtual void Close() = 0;

  // HTTP status of the open response; 0 when unknown.
  virtual int Status() const = 0;
  // The length the server announced for the body, or -1 when it gave none.
  virtual int64_t ContentLength() const = 0;
};

using HttpGetFactory = std::function<std::unique_ptr<HttpGet>()>;

}  // namespace zeva
