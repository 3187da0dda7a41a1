// WinInet in the shape of its own steps: a session, an HTTP connection to one
// host and port, and a request on it that is sent and read in chunks. Every
// failure of the internet layer is an InternetException with its error code.
#pragma once

#include <windows.h>
#include <wininet.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "base/text.h"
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
  // InternetOpen with the system's preconfigured proxy settings.
  InternetSession(TextView agent, DWORD_PTR context);
  HINTERNET get() const { return handle_.get(); }
  // The connect, send and receive timeouts of the limits.
  void SetTimeouts(const TransferLimits& limits);
  // Status notifications go to a callback that does nothing.
  void EnableStatusCallback();
  void Close() { handle_.reset(); }

 private:
  InternetHandle handle_;
  DWORD_PTR context_;
};

class HttpConnection {
 public:
  // No user name or password.
  HttpConnection(InternetSession& session, TextView host, INTERNET_PORT port, DWORD_PTR context);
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
  HttpRequest(HttpConnection& connection, TextView verb, TextView object, DWORD flags,
              DWORD_PTR context);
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
  void Close() { handle_.reset(); }

 private:
  InternetHandle handle_;
};

}  // namespace zeva
