// zeva-demo-service --port N --data DIR [--updates DIR] [--announce-version V]
//                   [--port-file FILE] [--log FILE] [--while-locked FILE]
// The control token is written to DIR/control-token and, with --port-file,
// to control-token beside it.
//
// The whole service on 127.0.0.1 for the demo and the tests. Prints
// "listening http://127.0.0.1:PORT" as its first line, then one line per
// request, and stops cleanly on SIGINT, SIGTERM or the control's shutdown.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "tools/demo-service/demo_service.h"

namespace {

int Usage() {
  std::cerr << "usage: zeva-demo-service --port N --data DIR [--updates DIR]"
               " [--announce-version V]\n"
               "                         [--port-file FILE] [--log FILE] [--while-locked FILE]\n";
  return 2;
}

// Whether some process holds a lock on the file. A test program under Wine
// cannot hand us a process to watch (we are started detached), but the lock
// it takes with LockFileEx is a POSIX lock that ends with its process, on
// every way out.
bool LockHeld(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock query = {};
  query.l_type = F_WRLCK;
  query.l_whence = SEEK_SET;
  const bool held = fcntl(fd, F_GETLK, &query) == 0 && query.l_type != F_UNLCK;
  close(fd);
  return held;
}

// Written whole or not at all: a reader polling for it never sees half a number.
bool WritePortFile(const std::string& path, int port) {
  const std::string temporary = path + ".tmp";
  {
    std::ofstream out(temporary, std::ios::trunc);
    out << port << "\n";
    if (!out.flush()) return false;
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  return !ec;
}

}  // namespace

int main(int argc, char** argv) {
  zeva::demo::ServiceOptions options;
  bool have_port = false;
  std::string port_file, log_file, lock_file;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return Usage();
    const std::string value = argv[++i];
    if (arg == "--port") {
      char* end = nullptr;
      const long port = std::strtol(value.c_str(), &end, 10);
      if (*end || port < 0 || port > 65535) return Usage();
      options.port = int(port);
      have_port = true;
    } else if (arg == "--data") {
      options.data_dir = value;
    } else if (arg == "--updates") {
      options.updates_dir = value;
    } else if (arg == "--announce-version") {
      options.announced_version = value;
    } else if (arg == "--port-file") {
      port_file = value;
    } else if (arg == "--log") {
      log_file = value;
    } else if (arg == "--while-locked") {
      lock_file = value;
    } else {
      return Usage();
    }
  }
  if (!have_port || options.data_dir.empty()) return Usage();
  std::ofstream log;
  if (!log_file.empty()) {
    log.open(log_file, std::ios::app);
    if (!log) {
      std::cerr << "zeva-demo-service: cannot write " << log_file << "\n";
      return 1;
    }
  }
  options.request_log = log_file.empty() ? &std::cout : &log;
  if (!lock_file.empty() && !LockHeld(lock_file)) {
    std::cerr << "zeva-demo-service: nobody holds a lock on " << lock_file << "\n";
    return 1;
  }

  // The signals are taken by sigtimedwait below, never by a handler, so
  // every thread the server starts inherits the blocked mask.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  // A viewer that goes away mid-stream must not end the service.
  signal(SIGPIPE, SIG_IGN);

  zeva::demo::DemoService service(options);
  std::string error;
  if (!service.Start(&error)) {
    std::cerr << "zeva-demo-service: " << error << "\n";
    return 1;
  }
  std::cout << "listening " << service.url() << std::endl;
  // Beside the port file, and before it: whoever waits for the port finds
  // the control token there.
  if (!port_file.empty()) {
    const std::filesystem::path token_file =
        std::filesystem::absolute(port_file).parent_path() / "control-token";
    std::ofstream(token_file, std::ios::trunc) << service.control_token() << "\n";
    std::error_code ignored;
    std::filesystem::permissions(
        token_file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
        ignored);
  }
  if (!port_file.empty() && !WritePortFile(port_file, service.port())) {
    std::cerr << "zeva-demo-service: cannot write " << port_file << "\n";
    service.Stop();
    return 1;
  }

  const timespec tick{0, 200 * 1000 * 1000};
  while (!service.StopRequested() && (lock_file.empty() || LockHeld(lock_file))) {
    const int sig = sigtimedwait(&signals, nullptr, &tick);
    if (sig == SIGINT || sig == SIGTERM) break;
  }
  service.Stop();
  // Gone with the service, so a waiting test knows it has ended.
  if (!port_file.empty()) std::filesystem::remove(port_file);
  std::cout << "stopped" << std::endl;
  return 0;
}
