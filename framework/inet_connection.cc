#include "framework/inet_connection.h"

#include <algorithm>

namespace zeva {
namespace {

[[noreturn]] void ThrowLast() { throw InternetException(GetLastError()); }

// Runs on WinInet's threads as well as the caller's. Only a request has a
// context (WinInet calls back for no handle whose context is 0): its
// completion.
void CALLBACK OnStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info, DWORD) {
  if (!context) return;
  auto* completion = reinterpret_cast<HttpRequest::Completion*>(context);
  if (status == INTERNET_STATUS_REQUEST_COMPLETE) {
    completion->error = static_cast<const INTERNET_ASYNC_RESULT*>(info)->dwError;
    SetEvent(completion->done.Get());
  } else if (status == INTERNET_STATUS_HANDLE_CLOSING) {
    // The last notification of the handle.
    SetEvent(completion->closed.Get());
  }
}

}  // namespace

InternetException::InternetException(DWORD code)
    : std::runtime_error(InternetErrorText(code)), code_(code) {}

bool CrackUrl(TextView url, CrackedUrl* parts) {
  const Text u(url);
  URL_COMPONENTSW c = {};
  c.dwStructSize = sizeof c;
  c.dwSchemeLength = 1;
  c.dwHostNameLength = 1;
  c.dwUrlPathLength = 1;
  c.dwExtraInfoLength = 1;
  if (u.empty() || !InternetCrackUrlW(WinStr(u), DWORD(u.size()), 0, &c)) return false;
  parts->scheme = c.nScheme;
  parts->host =
      Text(FromWin(std::wstring_view(c.lpszHostName ? c.lpszHostName : L"", c.dwHostNameLength)));
  parts->port = c.nPort;
  parts->object =
      Text(FromWin(std::wstring_view(c.lpszUrlPath ? c.lpszUrlPath : L"", c.dwUrlPathLength))) +
      Text(
          FromWin(std::wstring_view(c.lpszExtraInfo ? c.lpszExtraInfo : L"", c.dwExtraInfoLength)));
  if (parts->object.empty()) parts->object = u"/";
  return !parts->host.empty();
}

InternetSession::InternetSession(TextView agent) {
  const Text a(agent);
  handle_.reset(InternetOpenW(WinStr(a), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr,
                              INTERNET_FLAG_ASYNC));
  if (!handle_) ThrowLast();
  // Before any handle is made in it: they take the callback over. Without
  // it no asynchronous step would ever report its end.
  if (InternetSetStatusCallbackW(handle_.get(), &OnStatus) == INTERNET_INVALID_STATUS_CALLBACK) {
    ThrowLast();
  }
}

void InternetSession::SetTimeouts(const TransferLimits& limits) {
  zeva::SetTimeouts(handle_.get(), limits);
}

HttpConnection::HttpConnection(InternetSession& session, TextView host, INTERNET_PORT port) {
  const Text h(host);
  handle_.reset(InternetConnectW(session.get(), WinStr(h), port, nullptr, nullptr,
                                 INTERNET_SERVICE_HTTP, 0, 0));
  if (!handle_) ThrowLast();
}

HttpRequest::HttpRequest(HttpConnection& connection, TextView verb, TextView object, DWORD flags) {
  const Text v(verb), o(object);
  handle_.reset(HttpOpenRequestW(connection.get(), WinStr(v), WinStr(o), nullptr, nullptr, nullptr,
                                 flags, reinterpret_cast<DWORD_PTR>(completion_.get())));
  if (!handle_) ThrowLast();
}

void HttpRequest::Close() {
  if (!handle_) return;
  InternetCloseHandle(handle_.release());
  // Until then a read or send under way may still report to the completion.
  WaitForSingleObject(completion_->closed.Get(), INFINITE);
}

bool HttpRequest::WaitForCompletion(DWORD wait_ms) {
  if (WaitForSingleObject(completion_->done.Get(), wait_ms) != WAIT_OBJECT_0) {
    SetLastError(ERROR_INTERNET_TIMEOUT);
    return false;
  }
  SetLastError(completion_->error);
  return completion_->error == ERROR_SUCCESS;
}

void HttpRequest::AddHeadersIfNew(TextView headers) {
  const Text h(headers);
  if (!HttpAddRequestHeadersW(handle_.get(), WinStr(h), DWORD(h.size()),
                              HTTP_ADDREQ_FLAG_ADD_IF_NEW)) {
    // A header that is there already is no failure of the request.
    if (GetLastError() != ERROR_HTTP_HEADER_ALREADY_EXISTS) ThrowLast();
  }
}

void HttpRequest::Send(const TransferLimits& limits) {
  const uint64_t started = GetTickCount64();
  ResetEvent(completion_->done.Get());
  // WinInet's own connect, send and receive timeouts end a send under way.
  const bool sent = HttpSendRequestW(handle_.get(), nullptr, 0, nullptr, 0) ||
                    (GetLastError() == ERROR_IO_PENDING && WaitForCompletion(INFINITE));
  if (sent) return;
  NameTimeout(started, std::min(limits.receive_ms, limits.connect_ms));
  ThrowLast();
}

DWORD HttpRequest::StatusCode() {
  DWORD status = 0, size = sizeof status;
  if (!HttpQueryInfoW(handle_.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status,
                      &size, nullptr)) {
    ThrowLast();
  }
  return status;
}

DWORD HttpRequest::Read(void* buffer, DWORD size, uint32_t wait_ms) {
  if (wait_ms == 0) throw InternetException(ERROR_INTERNET_TIMEOUT);
  // WinInet's own wait for bytes ends no later than the caller's; set only
  // when it changes, as setting it costs a round of the socket layer.
  if (wait_ms != receive_timeout_ms_) {
    DWORD wait = wait_ms;
    InternetSetOptionW(handle_.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &wait, sizeof wait);
    receive_timeout_ms_ = wait_ms;
  }
  const uint64_t started = GetTickCount64();
  for (;;) {
    INTERNET_BUFFERSW buffers = {};
    buffers.dwStructSize = sizeof buffers;
    buffers.lpvBuffer = buffer;
    buffers.dwBufferLength = size;
    ResetEvent(completion_->done.Get());
    if (InternetReadFileExW(handle_.get(), &buffers, IRF_ASYNC | IRF_NO_WAIT,
                            reinterpret_cast<DWORD_PTR>(completion_.get()))) {
      return buffers.dwBufferLength;  // 0: the end of the body
    }
    if (GetLastError() != ERROR_IO_PENDING) ThrowLast();
    // Nothing had come. Once the wait ends, the bytes wait in WinInet.
    const uint64_t waited = GetTickCount64() - started;
    if (waited >= wait_ms) throw InternetException(ERROR_INTERNET_TIMEOUT);
    if (!WaitForCompletion(DWORD(wait_ms - waited))) {
      NameTimeout(started, wait_ms);
      ThrowLast();
    }
  }
}

}  // namespace zeva
