// WinInet behind the portable HttpGet: one Internet session and one opened
// URL per exchange.
#pragma once

#include <windows.h>
#include <wininet.h>

#include <memory>
#include <vector>

#include "base/http_get.h"
#include "base/transfer_limits.h"

namespace zeva {

struct InternetHandleCloser {
  void operator()(HINTERNET h) const {
    if (h) InternetCloseHandle(h);
  }
};
using InternetHandle = std::unique_ptr<void, InternetHandleCloser>;

// Connect, send and receive timeouts of the limits on a handle. WinInet
// keeps the send and receive timeouts of a connection or a request only
// (under Wine a session ignores them), so they are set on each.
void SetTimeouts(HINTERNET handle, const TransferLimits& limits);

// After a failed wait for the server that began at `started_ms`: names the
// last error ERROR_INTERNET_TIMEOUT when the wait lasted its `wait_ms` (Wine
// reports a receive timeout as an aborted connection).
void NameTimeout(uint64_t started_ms, uint32_t wait_ms);

// Sends a GET without body; false with the last error set, and
// ERROR_INTERNET_TIMEOUT when the server kept silent past the limits.
bool SendRequest(HINTERNET request, const TransferLimits& limits);

// Waits at most `wait_ms` for bytes of the body, then reads what has come,
// at most `n`; 0 at the body's end. False with the last error set on a
// failure, ERROR_INTERNET_TIMEOUT when nothing came in time. A plain read
// would wait until its whole buffer is full, so a server that trickles
// would hold it without end.
bool ReadAvailable(HINTERNET request, void* buffer, size_t n, uint32_t wait_ms, size_t* read);

// The length the server announced for the body; -1 when it gave none.
int64_t QueryContentLength(HINTERNET request);

class InternetSession;
class HttpConnection;
class HttpRequest;
struct CrackedUrl;

class WinInetHttpGet : public HttpGet {
 public:
  explicit WinInetHttpGet(Text agent);
  ~WinInetHttpGet() override;

  // Session with the system's pre-configured access and context 1; the URL
  // opened as a GET with the transfer-as-ASCII flag and no extra headers.
  // The whole exchange keeps the limits in use: a small request fails at its
  // deadline, a large one when it falls under the minimum rate. A large body
  // over HTTP(S) goes through an asynchronous session, whose reads take all
  // that has come at once (see inet_connection.h).
  bool Open(const Text& url) override;
  void ExpectLargeBody() override { kind_ = TransferKind::kBulk; }
  size_t Read(char* buffer, size_t n) override;
  void Close() override;
  int Status() const override;
  int64_t ContentLength() const override;

 private:
  void OpenBulk(const CrackedUrl& parts, DWORD flags, const TransferLimits& limits);

  Text agent_;
  TransferKind kind_ = TransferKind::kSmall;
  std::unique_ptr<TransferWatch> watch_;
  static constexpr size_t kBlockSize = 256 * 1024;
  std::vector<char> block_;  // read from WinInet, not yet handed out
  size_t taken_ = 0;
  InternetHandle session_;
  InternetHandle connection_;
  InternetHandle url_;
  // A large body: the asynchronous steps instead of the handles above.
  std::unique_ptr<InternetSession> bulk_session_;
  std::unique_ptr<HttpConnection> bulk_connection_;
  std::unique_ptr<HttpRequest> bulk_request_;
};

// Requests named after the running program ("ZEVA" for ZEVA.exe).
HttpGetFactory WinInetFactory();

// The WinInet error text for a code, e.g. for a log line.
std::string InternetErrorText(DWORD code);

}  // namespace zeva
