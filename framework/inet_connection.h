// WinInet in the shape of its own steps: a session, an HTTP connection to one
// host and port, and a request on it that is sent and read in chunks. Every
// failure of the internet layer is an InternetException with its error code.
//
// The session is asynchronous. A blocking read returns only once its buffer
// is full, so it cannot take "what has come" in one call, and Wine hands out
// what has come through a buffer of 8 KB: every read would cost a round of
// the internet layer per 8 KB. An asynchronous read without waiting takes
// everything that has come, up to the buffer's size, and only when nothing
// has come waits (as long as the caller allows) for the next bytes.
#pragma once

#include <windows.h>
#include <wininet.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "base/text.h"
#include "framework/handle.h"
#include "framework/inet.h"

namespace zeva {

class InternetException : public std::runtime_error {
 public:
  explicit InternetException(DWORD code);
  DWORD code() const { return code_; }

 private:
  DWORD code_;
};

struct CrackedUrl {
  INTERNET_SCHEME scheme = INTERNET_SCHEME_UNKNOWN;
  Text host;
  INTERNET_PORT port = 0;  // the scheme's default when the URL names none
  Text object;             // path and query, "/" when empty
};

// False when WinInet cannot split the URL.
bool CrackUrl(TextView url, CrackedUrl* parts);

class InternetSession {
 public:
  // InternetOpen with the system's preconfigured proxy settings,
  // asynchronous, its status notifications going to the requests made in it.
  explicit InternetSession(TextView agent);
  HINTERNET get() const { return handle_.get(); }
  // The connect, send and receive timeouts of the limits.
  void SetTimeouts(const TransferLimits& limits);
  void Close() { handle_.reset(); }

 private:
  InternetHandle handle_;
};

class HttpConnection {
 public:
  // No user name or password.
  HttpConnection(InternetSession& session, TextView host, INTERNET_PORT port);
  HINTERNET get() const { return handle_.get(); }
  // The timeouts of the limits; its requests take them over.
  void SetTimeouts(const TransferLimits& limits) { zeva::SetTimeouts(handle_.get(), limits); }
  void Close() { handle_.reset(); }

 private:
  InternetHandle handle_;
};

class HttpRequest {
 public:
  // A request with the default HTTP version, no referrer and no accept types.
  HttpRequest(HttpConnection& connection, TextView verb, TextView object, DWORD flags);
  // Closes the handle and waits until WinInet is done with it: an operation
  // still under way reports its end to this request.
  ~HttpRequest() { Close(); }
  HttpRequest(const HttpRequest&) = delete;
  HttpRequest& operator=(const HttpRequest&) = delete;
  // HttpAddRequestHeaders with HTTP_ADDREQ_FLAG_ADD_IF_NEW.
  void AddHeadersIfNew(TextView headers);
  void SetTimeouts(const TransferLimits& limits) { zeva::SetTimeouts(handle_.get(), limits); }
  // A silent server fails it with ERROR_INTERNET_TIMEOUT after the limits
  // it was given.
  void Send(const TransferLimits& limits);
  DWORD StatusCode();
  // The announced length of the body, -1 when none was sent.
  int64_t ContentLength() const { return QueryContentLength(handle_.get()); }
  // Up to `size` bytes of the body, whatever has come after at most
  // `wait_ms`; 0 at its end.
  DWORD Read(void* buffer, DWORD size, uint32_t wait_ms);
  void Close();

  // What the session's status callback tells the request (its context).
  struct Completion {
    ScopedHandle done{CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    ScopedHandle closed{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    DWORD error = 0;
  };

 private:
  // Waits for the end of the operation under way, at most `wait_ms`; false
  // with the last error set when it failed or did not end in time.
  bool WaitForCompletion(DWORD wait_ms);

  std::unique_ptr<Completion> completion_ = std::make_unique<Completion>();
  InternetHandle handle_;
  uint32_t receive_timeout_ms_ = 0;  // as last set on the handle
};

}  // namespace zeva
