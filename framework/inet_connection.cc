#include "framework/inet_connection.h"

namespace zeva {
namespace {

[[noreturn]] void ThrowLast() { throw InternetException(GetLastError()); }

void CALLBACK IgnoreStatus(HINTERNET, DWORD_PTR, DWORD, LPVOID, DWORD) {}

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
  parts->host = Text(FromWin(std::wstring_view(c.lpszHostName ? c.lpszHostName : L"",
                                               c.dwHostNameLength)));
  parts->port = c.nPort;
  parts->object = Text(FromWin(std::wstring_view(c.lpszUrlPath ? c.lpszUrlPath : L"",
                                                 c.dwUrlPathLength))) +
                  Text(FromWin(std::wstring_view(c.lpszExtraInfo ? c.lpszExtraInfo : L"",
                                                 c.dwExtraInfoLength)));
  if (parts->object.empty()) parts->object = u"/";
  return !parts->host.empty();
}

InternetSession::InternetSession(TextView agent, DWORD_PTR context) : context_(context) {
  const Text a(agent);
  handle_.reset(InternetOpenW(WinStr(a), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (!handle_) ThrowLast();
}

void InternetSession::SetTimeouts(const TransferLimits& limits) {
  zeva::SetTimeouts(handle_.get(), limits);
}

void InternetSession::EnableStatusCallback() {
  InternetSetStatusCallbackW(handle_.get(), &IgnoreStatus);
}

HttpConnection::HttpConnection(InternetSession& session, TextView host, INTERNET_PORT port,
                               DWORD_PTR context) {
  const Text h(host);
  handle_.reset(InternetConnectW(session.get(), WinStr(h), port, nullptr, nullptr,
                                 INTERNET_SERVICE_HTTP, 0, context));
  if (!handle_) ThrowLast();
}

HttpRequest::HttpRequest(HttpConnection& connection, TextView verb, TextView object, DWORD flags,
                         DWORD_PTR context) {
  const Text v(verb), o(object);
  handle_.reset(HttpOpenRequestW(connection.get(), WinStr(v), WinStr(o), nullptr, nullptr,
                                 nullptr, flags, context));
  if (!handle_) ThrowLast();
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
  if (!SendRequest(handle_.get(), limits)) ThrowLast();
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
  size_t read = 0;
  if (!ReadAvailable(handle_.get(), buffer, size, wait_ms, &read)) ThrowLast();
  return DWORD(read);
}

}  // namespace zeva
