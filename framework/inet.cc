#include "framework/inet.h"

#include "framework/application.h"

namespace zeva {
namespace {

constexpr DWORD_PTR kContext = 1;

[[noreturn]] void ThrowLastError(const char* what) {
  const DWORD code = GetLastError();
  throw HttpError(std::string(what) + ": " + InternetErrorText(code), code);
}

// The kinds of URL WinInet can open; anything else gives no response object.
bool Classifiable(const Text& url) {
  URL_COMPONENTSW parts = {};
  parts.dwStructSize = sizeof parts;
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

}  // namespace

std::string InternetErrorText(DWORD code) {
  wchar_t buffer[512] = {};
  DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS,
                           GetModuleHandleW(L"wininet.dll"), code, 0, buffer, 512, nullptr);
  if (n == 0) {
    n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                       0, buffer, 512, nullptr);
  }
  while (n > 0 && (buffer[n - 1] == L'\r' || buffer[n - 1] == L'\n' || buffer[n - 1] == L' ')) --n;
  std::string text = Utf16ToUtf8(FromWin(std::wstring_view(buffer, n)));
  return text.empty() ? "error " + std::to_string(code) : text;
}

bool WinInetHttpGet::Open(const Text& url) {
  Close();
  session_.reset(InternetOpenW(WinStr(agent_), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
  if (!session_) ThrowLastError("InternetOpen");
  if (!Classifiable(url)) return false;
  url_.reset(InternetOpenUrlW(session_.get(), WinStr(url), nullptr, 0,
                              INTERNET_FLAG_TRANSFER_ASCII, kContext));
  if (!url_) ThrowLastError("InternetOpenUrl");
  return true;
}

size_t WinInetHttpGet::Read(char* buffer, size_t n) {
  if (!url_) return 0;
  DWORD read = 0;
  if (!InternetReadFile(url_.get(), buffer, DWORD(n), &read)) ThrowLastError("InternetReadFile");
  return read;
}

void WinInetHttpGet::Close() {
  url_.reset();
  session_.reset();
}

int WinInetHttpGet::Status() const {
  if (!url_) return 0;
  DWORD status = 0, size = sizeof status;
  if (!HttpQueryInfoW(url_.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                      nullptr)) {
    return 0;
  }
  return int(status);
}

int64_t WinInetHttpGet::ContentLength() const {
  if (!url_) return -1;
  wchar_t text[32] = {};
  DWORD size = sizeof text;
  if (!HttpQueryInfoW(url_.get(), HTTP_QUERY_CONTENT_LENGTH, text, &size, nullptr)) return -1;
  int64_t value = 0;
  for (const wchar_t* p = text; *p; ++p) {
    if (*p < L'0' || *p > L'9') return -1;
    value = value * 10 + (*p - L'0');
  }
  return value;
}

HttpGetFactory WinInetFactory() {
  Application* app = Application::Current();
  Text agent = app ? app->AppName() : AppNameOf(nullptr);
  return [agent] { return std::make_unique<WinInetHttpGet>(agent); };
}

}  // namespace zeva
