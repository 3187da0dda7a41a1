/*
 * Runs WinInet GET exchanges for WinInetHttpGet under the transfer limits in use. Open makes a
 * TransferWatch and then takes one of three paths: large HTTP(S) bodies go to the asynchronous
 * session, connection and request chain; other HTTP(S) requests get synchronous handles with
 * timeouts on each before sending; anything else goes through InternetOpenUrl. Read refills one
 * block from whichever path is open, asks the watch how long to wait and whether enough arrived,
 * and hands the block out in the caller's chunks. WinInet failures become an HttpError that
 * carries the error code and its message text.
 */
#include "framework/inet.h"

#include <algorithm>

#include "framework/application.h"
#include "framework/inet_connection.h"

namespace zeva {
namespace {

constexpr DWORD_PTR kContext = 1;

// Must run right after the failing call, since the code is read from GetLastError before anything
// else can overwrite it.
[[noreturn]] void ThrowLastError(const char* what) {
  const DWORD code = GetLastError();
  throw HttpError(std::string(what) + ": " + InternetErrorText(code), code);
}

// The kinds of URL WinInet can open; anything else gives no response object.
bool Classifiable(const Text& url) {
  URL_COMPONENTSW parts = {};
  parts.dwStructSize = sizeof parts;
  // Nonzero lengths with no buffers ask InternetCrackUrl only to locate the scheme and host, so
  // nothing is copied and a URL without a host is refused.
  parts.dwSchemeLength = 1;
  parts.dwHostNameLength = 1;
  if (!InternetCrackUrlW(WinStr(url), DWORD(url.size()), 0, &parts)) return false;
  switch (parts.nScheme) {
    case INTERNET_SCHEME_HTTP:
    case INTERNET_SCHEME_HTTPS:
    case INTERNET_SCHEME_FTP:
      return parts.dwHostNameLength > 0;
    default:
      return false;
  }
}

// Milliseconds from the 64-bit tick count, which does not wrap the way GetTickCount does.
uint64_t NowMs() { return GetTickCount64(); }

}  // namespace

void SetTimeouts(HINTERNET handle, const TransferLimits& limits) {
  const struct {
    DWORD option;
    DWORD value;
  } options[] = {{INTERNET_OPTION_CONNECT_TIMEOUT, limits.connect_ms},
                 {INTERNET_OPTION_SEND_TIMEOUT, limits.send_ms},
                 {INTERNET_OPTION_RECEIVE_TIMEOUT, limits.receive_ms}};
  // A handle that does not keep one of them refuses it; the others still count.
  for (auto [option, value] : options) InternetSetOptionW(handle, option, &value, sizeof value);
}

void NameTimeout(uint64_t started_ms, uint32_t wait_ms) {
  const DWORD error = GetLastError();
  // Wine reports a receive timeout as an aborted connection.
  if ((error == ERROR_INTERNET_CONNECTION_ABORTED || error == ERROR_INTERNET_TIMEOUT) &&
      GetTickCount64() - started_ms + 50 >= wait_ms) {
    // Allows 50 ms of slack. A failure after 9960 ms of a 10000 ms wait gives 9960 + 50 >= 10000,
    // so it is named a timeout; a failure after 2000 ms keeps its own error.
    SetLastError(ERROR_INTERNET_TIMEOUT);
  }
}

bool SendRequest(HINTERNET request, const TransferLimits& limits) {
  const uint64_t started = GetTickCount64();
  if (HttpSendRequestW(request, nullptr, 0, nullptr, 0)) return true;
  // The send covers both connecting and waiting for the answer, so the shorter limit decides. With
  // connect 15000 and receive 30000, the wait is 15000.
  NameTimeout(started, std::min(limits.receive_ms, limits.connect_ms));
  return false;
}

bool ReadAvailable(HINTERNET request, void* buffer, size_t n, uint32_t wait_ms, size_t* read) {
  *read = 0;
  // No time left on the watch fails at once as a timeout, without touching the handle.
  if (wait_ms == 0) {
    SetLastError(ERROR_INTERNET_TIMEOUT);
    return false;
  }
  DWORD wait = wait_ms;
  // The receive timeout is set again on each call, so the availability query waits only as long as
  // the watch still allows.
  InternetSetOptionW(request, INTERNET_OPTION_RECEIVE_TIMEOUT, &wait, sizeof wait);
  DWORD available = 0;
  const uint64_t started = GetTickCount64();
  if (!InternetQueryDataAvailable(request, &available, 0, 0)) {
    NameTimeout(started, wait_ms);
    return false;
  }
  if (available == 0) return true;  // the end of the body
  DWORD got = 0;
  // Reading no more than is available returns without waiting for more bytes; on failure,
  // WinInet's own error stays set.
  if (!InternetReadFile(request, buffer, DWORD(std::min<size_t>(n, available)), &got)) return false;
  *read = got;
  return true;
}

int64_t QueryContentLength(HINTERNET request) {
  wchar_t text[32] = {};
  DWORD size = sizeof text;
  if (!HttpQueryInfoW(request, HTTP_QUERY_CONTENT_LENGTH, text, &size, nullptr)) return -1;
  int64_t value = 0;
  // Only plain digits count. For example, "1024" gives 1024 and "12a" gives -1; an empty header
  // gives 0.
  for (const wchar_t* p = text; *p; ++p) {
    if (*p < L'0' || *p > L'9') return -1;
    value = value * 10 + (*p - L'0');
  }
  return value;
}

std::string InternetErrorText(DWORD code) {
  wchar_t buffer[512] = {};
  // WinInet's own codes are in wininet.dll's message table, so that module is asked first and the
  // system table second.
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS,
                           GetModuleHandleW(L"wininet.dll"), code, 0, buffer, 512, nullptr);
  if (n == 0) {
    n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                       buffer, 512, nullptr);
  }
  while (n > 0 && (buffer[n - 1] == L'\r' || buffer[n - 1] == L'\n' || buffer[n - 1] == L' ')) --n;
  // Trailing CR, LF and spaces are trimmed; when no text is found at all, the result is "error
  // <code>".
  std::string text = Utf16ToUtf8(FromWin(std::wstring_view(buffer, n)));
  return text.empty() ? "error " + std::to_string(code) : text;
}

bool WinInetHttpGet::Open(const Text& url) {
  // Closes any earlier exchange so the object can be reused. The watch is made even when the URL
  // is then refused.
  Close();
  const TransferLimits limits = TransferLimitsInUse();
  watch_ = std::make_unique<TransferWatch>(limits, kind_, NowMs());
  // A URL WinInet cannot use gives false without throwing and leaves no handle open, so Read
  // returns 0.
  if (!Classifiable(url)) return false;
  CrackedUrl parts;
  const bool http = CrackUrl(url, &parts) &&
                    (parts.scheme == INTERNET_SCHEME_HTTP || parts.scheme == INTERNET_SCHEME_HTTPS);
  const DWORD flags = INTERNET_FLAG_TRANSFER_ASCII |
                      (parts.scheme == INTERNET_SCHEME_HTTPS ? INTERNET_FLAG_SECURE : 0);
  // Only an HTTP(S) URL after ExpectLargeBody takes the asynchronous path; FTP always goes through
  // InternetOpenUrl.
  if (http && kind_ == TransferKind::kBulk) {
    OpenBulk(parts, flags, limits);
    return true;
  }
  session_.reset(InternetOpenW(WinStr(agent_), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (!session_) ThrowLastError("InternetOpen");
  SetTimeouts(session_.get(), limits);
  if (!http) {
    // Non-HTTP URLs are opened by the URL opener in one step, with only the session's timeouts.
    url_.reset(InternetOpenUrlW(session_.get(), WinStr(url), nullptr, 0,
                                INTERNET_FLAG_TRANSFER_ASCII, kContext));
    if (!url_) ThrowLastError("InternetOpenUrl");
    return true;
  }
  // An HTTP URL is opened in its steps, as the URL opener would, so the
  // timeouts are on the connection before anything is sent: WinInet does
  // not hand the session's send and receive timeouts to the connections the
  // URL opener makes.
  connection_.reset(InternetConnectW(session_.get(), WinStr(parts.host), parts.port, nullptr,
                                     nullptr, INTERNET_SERVICE_HTTP, 0, kContext));
  if (!connection_) ThrowLastError("InternetConnect");
  SetTimeouts(connection_.get(), limits);
  url_.reset(HttpOpenRequestW(connection_.get(), L"GET", WinStr(parts.object), nullptr, nullptr,
                              nullptr, flags, kContext));
  if (!url_) ThrowLastError("HttpOpenRequest");
  SetTimeouts(url_.get(), limits);
  // Throws with the error that SendRequest named, which is ERROR_INTERNET_TIMEOUT when the server
  // kept silent past the limits.
  if (!SendRequest(url_.get(), limits)) ThrowLastError("HttpSendRequest");
  return true;
}

void WinInetHttpGet::OpenBulk(const CrackedUrl& parts, DWORD flags, const TransferLimits& limits) {
  try {
    bulk_session_ = std::make_unique<InternetSession>(agent_);
    bulk_session_->SetTimeouts(limits);
    bulk_connection_ = std::make_unique<HttpConnection>(*bulk_session_, parts.host, parts.port);
    bulk_connection_->SetTimeouts(limits);
    bulk_request_ = std::make_unique<HttpRequest>(*bulk_connection_, u"GET", parts.object, flags);
    bulk_request_->SetTimeouts(limits);
    bulk_request_->Send(limits);
  } catch (const InternetException& e) {
    // The code is put back as the last error so that ThrowLastError builds the same HttpError as
    // the synchronous path; every failure in these steps is reported as HttpSendRequest.
    SetLastError(e.code());
    ThrowLastError("HttpSendRequest");
  }
}

WinInetHttpGet::WinInetHttpGet(Text agent) : agent_(std::move(agent)) {}

WinInetHttpGet::~WinInetHttpGet() { Close(); }

size_t WinInetHttpGet::Read(char* buffer, size_t n) {
  // With nothing open (a refused URL, or after Close), a read reports the end of the body.
  if (!url_ && !bulk_request_) return 0;
  // Each call into WinInet costs the same whatever its size, so what has
  // come is taken in one piece and handed out in the caller's chunks.
  if (taken_ == block_.size()) {
    block_.resize(kBlockSize);
    size_t read = 0;
    const uint32_t wait_ms = watch_->NextWaitMs(NowMs());
    if (bulk_request_) {
      try {
        read = bulk_request_->Read(block_.data(), DWORD(block_.size()), wait_ms);
      } catch (const InternetException& e) {
        SetLastError(e.code());
        ThrowLastError("InternetReadFile");
      }
    } else if (!ReadAvailable(url_.get(), block_.data(), block_.size(), wait_ms, &read)) {
      ThrowLastError("InternetReadFile");
    }
    block_.resize(read);
    taken_ = 0;
    // Arrived records the bytes; false with bytes read means the limits were missed. A read of 0
    // is the body's end and is returned as such.
    if (!watch_->Arrived(NowMs(), read) && read != 0) {
      throw HttpError("the server answers too slowly", ERROR_INTERNET_TIMEOUT);
    }
  }
  const size_t count = std::min(n, block_.size() - taken_);
  std::copy_n(block_.data() + taken_, count, buffer);
  taken_ += count;
  return count;
}

void WinInetHttpGet::Close() {
  block_.clear();
  taken_ = 0;
  // Both paths close in reverse order of opening: request, then connection, then session.
  bulk_request_.reset();
  bulk_connection_.reset();
  bulk_session_.reset();
  url_.reset();
  connection_.reset();
  session_.reset();
}

// 0 means no status: nothing is open, or the query failed.
int WinInetHttpGet::Status() const {
  if (bulk_request_) {
    try {
      return int(bulk_request_->StatusCode());
    } catch (const InternetException&) {
      return 0;
    }
  }
  if (!url_) return 0;
  DWORD status = 0, size = sizeof status;
  if (!HttpQueryInfoW(url_.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                      nullptr)) {
    return 0;
  }
  return int(status);
}

int64_t WinInetHttpGet::ContentLength() const {
  if (bulk_request_) return bulk_request_->ContentLength();
  return url_ ? QueryContentLength(url_.get()) : -1;
}

HttpGetFactory WinInetFactory() {
  Application* app = Application::Current();
  Text agent = app ? app->AppName() : AppNameOf(nullptr);
  // The name is fetched once and copied into the factory; each call makes a new, unopened
  // WinInetHttpGet with that agent.
  return [agent] { return std::make_unique<WinInetHttpGet>(agent); };
}

}  // namespace zeva
