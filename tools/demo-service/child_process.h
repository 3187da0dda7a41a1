// A program the service runs for a while (the live encoders): its own
// process group, killed with the service on every way out, never left behind.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zeva::demo {

class ChildProcess {
 public:
  enum class Output { kDiscard, kPipe };

  ChildProcess() = default;
  ~ChildProcess();  // Stop()
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Starts argv[0] (looked up in PATH). Its standard input is /dev/null; its
  // standard output goes to a pipe read through output_fd() or is discarded;
  // its standard error goes to `error_file` (appended) or is discarded. It
  // dies with the thread that starts it (PR_SET_PDEATHSIG), so start it from a
  // thread that lives as long as the process is wanted. False with a reason
  // when it cannot be started.
  bool Start(const std::vector<std::string>& argv, Output output,
             const std::filesystem::path& error_file, std::string* error);
  // Ends the whole process group (SIGTERM, SIGKILL after a short grace) and
  // reaps it. Idempotent.
  void Stop();
  // True once the process has ended on its own (reaps it then).
  bool Exited();

  pid_t pid() const { return pid_; }
  int output_fd() const { return output_fd_; }

 private:
  pid_t pid_ = -1;
  int output_fd_ = -1;
};

}  // namespace zeva::demo
