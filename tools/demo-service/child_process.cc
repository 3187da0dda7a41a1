#include "tools/demo-service/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace zeva::demo {
namespace {

constexpr auto kGrace = std::chrono::milliseconds(500);

// Between fork and exec only async-signal-safe calls: everything the child
// needs is prepared before the fork.
[[noreturn]] void ExecChild(char* const* argv, int in_fd, int out_fd, int err_fd, pid_t parent) {
  // The service blocks SIGINT/SIGTERM in every thread and ignores SIGPIPE;
  // both would outlive exec and make the encoder deaf to our SIGTERM and
  // blind to a reader that went away.
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  signal(SIGPIPE, SIG_DFL);
  setpgid(0, 0);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);  // the parent died before prctl took effect
  dup2(in_fd, 0);
  dup2(out_fd, 1);
  dup2(err_fd, 2);
  // The service's sockets must not live on in the encoder: a viewer's
  // connection would stay open after we closed it.
  if (syscall(SYS_close_range, 3u, ~0u, 0u) != 0) {
    for (int fd = 3; fd < 4096; ++fd) close(fd);
  }
  execvp(argv[0], argv);
  _exit(127);
}

// Whether the process has ended, leaving it unreaped: while its zombie
// stands, its id (and so its group's) cannot be given to another process.
bool HasEnded(pid_t pid) {
  siginfo_t info = {};
  return waitid(P_PID, id_t(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

}  // namespace

ChildProcess::~ChildProcess() { Stop(); }

bool ChildProcess::Start(const std::vector<std::string>& argv, Output output,
                         const std::filesystem::path& error_file, std::string* error) {
  Stop();
  std::vector<char*> pointers;
  for (const std::string& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
  pointers.push_back(nullptr);

  const int null_fd = open("/dev/null", O_RDWR | O_CLOEXEC);
  const int err_fd = error_file.empty() ? null_fd
                                        : open(error_file.c_str(),
                                               O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  int pipe_fds[2] = {-1, -1};
  if (null_fd < 0 || err_fd < 0 || (output == Output::kPipe && pipe2(pipe_fds, O_CLOEXEC) != 0)) {
    *error = std::string("cannot prepare the outputs of ") + argv[0] + ": " + std::strerror(errno);
    if (err_fd >= 0 && err_fd != null_fd) close(err_fd);
    if (null_fd >= 0) close(null_fd);
    return false;
  }
  const int out_fd = output == Output::kPipe ? pipe_fds[1] : null_fd;
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) ExecChild(pointers.data(), null_fd, out_fd, err_fd, parent);
  const int fork_errno = errno;
  if (err_fd != null_fd) close(err_fd);
  close(null_fd);
  if (pipe_fds[1] >= 0) close(pipe_fds[1]);
  if (pid < 0) {
    if (pipe_fds[0] >= 0) close(pipe_fds[0]);
    *error = std::string("cannot start ") + argv[0] + ": " + std::strerror(fork_errno);
    return false;
  }
  // Also here, so that a Stop() right after the fork finds the group.
  setpgid(pid, pid);
  pid_ = pid;
  output_fd_ = pipe_fds[0];
  return true;
}

bool ChildProcess::Exited() {
  if (pid_ <= 0) return true;
  if (!HasEnded(pid_)) return false;
  Stop();
  return true;
}

void ChildProcess::Stop() {
  if (pid_ > 0) {
    kill(-pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + kGrace;
    while (!HasEnded(pid_) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(-pid_, SIGKILL);  // anything of its group still there
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  if (output_fd_ >= 0) close(output_fd_);
  output_fd_ = -1;
}

}  // namespace zeva::demo
