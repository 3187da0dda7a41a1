/*
 * Keeps the test control's state behind one mutex: a queue of scripted answers for each last path
 * segment, the last body served for each segment, and a newline-delimited JSON log of requests.
 * Push appends to a queue and Take pops its front, so answers for one target are used first in,
 * first out. Take and RememberServed cut a full path down to its last segment, so
 * "/tv/auth.action" meets answers pushed for "auth.action". Reset empties all three together.
 */
#include "tools/demo-service/control.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace zeva::demo {
namespace {

// Without a slash the whole string comes back; a path ending in a slash gives an empty segment.
std::string LastSegment(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string NowUtcMillis() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t t = std::chrono::system_clock::to_time_t(now);
  // The remainder of the epoch milliseconds by 1000 is the fraction of the current second, e.g.
  // 1234 ms past the epoch gives ".234Z".
  const auto ms =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm tm{};
  gmtime_r(&t, &tm);
  char buffer[40];
  const size_t n = std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%S", &tm);
  std::snprintf(buffer + n, sizeof buffer - n, ".%03dZ", int(ms));
  return buffer;
}

}  // namespace

std::optional<std::string> PadBeforeMarker(const std::string& body, const std::string& marker,
                                           size_t offset) {
  const size_t at = body.find(marker);
  // An empty marker is refused outright. Since `at` is never above `offset` after this check,
  // `offset - at` cannot wrap; e.g. a marker at byte 10 with offset 1000 gets 990 spaces and then
  // begins at byte 1000.
  if (marker.empty() || at == std::string::npos || at > offset) return std::nullopt;
  std::string padded = body.substr(0, at);
  padded.append(offset - at, ' ');
  padded += body.substr(at);
  return padded;
}

std::string JsonString(const std::string& bytes) {
  std::string out = "\"";
  for (const char ch : bytes) {
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else {
          out += ch;
        }
    }
  }
  return out + "\"";
}

void Control::Push(const std::string& target, ScriptedAnswer answer) {
  std::lock_guard lock(mutex_);
  scripts_[target].push_back(std::move(answer));
}

std::optional<ScriptedAnswer> Control::Take(const std::string& path) {
  std::lock_guard lock(mutex_);
  const auto it = scripts_.find(LastSegment(path));
  // A queue that has been used up stays in the map as an empty deque and counts as no script.
  if (it == scripts_.end() || it->second.empty()) return std::nullopt;
  ScriptedAnswer answer = std::move(it->second.front());
  it->second.pop_front();
  return answer;
}

void Control::RememberServed(const std::string& path, const std::string& body) {
  std::lock_guard lock(mutex_);
  served_[LastSegment(path)] = body;
}

std::optional<std::string> Control::LastServed(const std::string& target) {
  std::lock_guard lock(mutex_);
  const auto it = served_.find(target);
  if (it == served_.end()) return std::nullopt;
  return it->second;
}

void Control::Record(const std::string& method, const std::string& path, const std::string& query) {
  // The line is formatted before the lock is taken, so other threads do not wait on the
  // formatting.
  std::string line = "{\"time\":" + JsonString(NowUtcMillis()) +
                     ",\"method\":" + JsonString(method) + ",\"path\":" + JsonString(path) +
                     ",\"query\":" + JsonString(query) + "}\n";
  std::lock_guard lock(mutex_);
  log_ += line;
}

std::string Control::LogLines() {
  std::lock_guard lock(mutex_);
  return log_;
}

void Control::Reset() {
  std::lock_guard lock(mutex_);
  scripts_.clear();
  served_.clear();
  log_.clear();
}

}  // namespace zeva::demo
