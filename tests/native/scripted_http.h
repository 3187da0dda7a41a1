// An HttpGet that plays back a script: the body in the chunk sizes a real
// connection would deliver, then an optional transport failure. It exists for
// the cases a real server cannot produce on demand (a marker split at exactly
// byte 1024 of the reader's chunks); everything else is tested against the
// demo service.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/http_get.h"

namespace zeva::testing {

struct HttpScript {
  bool opens = true;           // false: the platform returns no response object
  bool open_throws = false;    // a transport failure while opening
  std::string body;
  bool fails_after_body = false;  // the connection breaks once the body is read
  int status = 200;
  size_t max_read = SIZE_MAX;  // the most one read delivers: what has arrived

  // What the client did.
  std::vector<Text> urls;
  int closes = 0;
};

class ScriptedHttp : public HttpGet {
 public:
  explicit ScriptedHttp(HttpScript* script) : script_(script) {}
  bool Open(const Text& url) override {
    script_->urls.push_back(url);
    if (script_->open_throws) throw HttpError("connection refused", 12029);
    pos_ = 0;
    return script_->opens;
  }
  size_t Read(char* buffer, size_t n) override {
    const size_t left = script_->body.size() - pos_;
    if (left == 0 && script_->fails_after_body) throw HttpError("connection reset", 12030);
    const size_t k = std::min({left, n, script_->max_read});
    script_->body.copy(buffer, k, pos_);
    pos_ += k;
    return k;
  }
  void Close() override { ++script_->closes; }
  int Status() const override { return script_->status; }
  int64_t ContentLength() const override { return int64_t(script_->body.size()); }

 private:
  HttpScript* script_;
  size_t pos_ = 0;
};

inline HttpGetFactory ScriptedFactory(HttpScript* script) {
  return [script] { return std::make_unique<ScriptedHttp>(script); };
}

}  // namespace zeva::testing
