// The test control of the service: answers scripted ahead for the next
// requests of a path, and the log of every request that came in.
#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace zeva::demo {

struct ScriptedAnswer {
  int status = 200;
  std::string body;
  std::string content_type = "text/xml; charset=UTF-8";
  int delay_ms = 0;                  // before the answer starts
  std::optional<size_t> drop_after;  // the connection is cut after this many body bytes
  size_t rate = 0;                   // body bytes per second; 0 = as fast as it goes
};

// Filler inserted before the first `marker` of `body` so that the marker
// begins at byte `offset`. Nothing when the marker is missing or already
// begins after that byte.
std::optional<std::string> PadBeforeMarker(const std::string& body, const std::string& marker,
                                           size_t offset);

// A JSON string literal of the bytes (UTF-8 passes through, control bytes escaped).
std::string JsonString(const std::string& bytes);

class Control {
 public:
  // `target` names the last segment of a path: "auth.action", "program.action",
  // "serverlist.txt", "101.jpg". Answers of one target are used in order.
  void Push(const std::string& target, ScriptedAnswer answer);
  std::optional<ScriptedAnswer> Take(const std::string& path);

  // The body of the last scripted answer served for a last path segment,
  // so that its signature can be made when it is asked for.
  void RememberServed(const std::string& path, const std::string& body);
  std::optional<std::string> LastServed(const std::string& target);

  void Record(const std::string& method, const std::string& path, const std::string& query);
  std::string LogLines();

  void Reset();

 private:
  std::mutex mutex_;
  std::map<std::string, std::deque<ScriptedAnswer>> scripts_;
  std::map<std::string, std::string> served_;
  std::string log_;
};

}  // namespace zeva::demo
