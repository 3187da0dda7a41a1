// zeva-demo-service as a library: the HTTP server with every role of the
// service (actions, catalogue, usage report, version query, web pages,
// update files, live channels, test control), for the program and the tests.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace zeva::demo {

struct ServiceOptions {
  int port = 0;  // 0: any free port
  std::filesystem::path data_dir;
  std::optional<std::filesystem::path> updates_dir;
  std::optional<std::string> announced_version;  // replaces the stored one at start
  std::ostream* request_log = nullptr;           // one line per request; none when null
  // A live HLS channel's encoder ends after this long without a request.
  std::chrono::milliseconds live_idle_stop{30000};
};

class DemoService {
 public:
  explicit DemoService(ServiceOptions options);
  ~DemoService();  // stops
  DemoService(const DemoService&) = delete;
  DemoService& operator=(const DemoService&) = delete;

  // Opens the state, binds 127.0.0.1 and serves on threads of its own.
  // False with a reason when the state or the port cannot be had.
  bool Start(std::string* error);
  // Ends every request and stream and joins all threads. Idempotent.
  void Stop();
  // True once a client asked the control to shut the service down; the
  // program then stops as on SIGTERM.
  bool StopRequested() const;

  int port() const { return port_; }
  // The value every /control/ request must carry (as token=... or in the
  // header X-Control-Token), so that a web page or another local program
  // cannot stop the service or script its answers. Made anew at each start
  // and written to "control-token" in the data folder.
  const std::string& control_token() const;
  std::string url() const;  // http://127.0.0.1:PORT

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
};

}  // namespace zeva::demo
