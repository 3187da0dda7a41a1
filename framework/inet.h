// WinInet behind the portable HttpGet: one Internet session and one opened
// URL per exchange.
#pragma once

#include <windows.h>
#include <wininet.h>

#include <memory>

#include "base/http_get.h"

namespace zeva {

struct InternetHandleCloser {
  void operator()(HINTERNET h) const {
    if (h) InternetCloseHandle(h);
  }
};
using InternetHandle = std::unique_ptr<void, InternetHandleCloser>;

class WinInetHttpGet : public HttpGet {
 public:
  explicit WinInetHttpGet(Text agent) : agent_(std::move(agent)) {}
  ~WinInetHttpGet() override { Close(); }

  // Session with the system's pre-configured access and context 1; the URL
  // opened as a GET with the transfer-as-ASCII flag and no extra headers.
  bool Open(const Text& url) override;
  size_t Read(char* buffer, size_t n) override;
  void Close() override;
  int Status() const override;
  int64_t ContentLength() const override;

 private:
  Text agent_;
  InternetHandle session_;
  InternetHandle url_;
};

// Requests named after the running program ("ZEVA" for ZEVA.exe).
HttpGetFactory WinInetFactory();

// The WinInet error text for a code, e.g. for a log line.
std::string InternetErrorText(DWORD code);

}  // namespace zeva
