// zeva-demo-service --port N --data DIR [--updates DIR] [--announce-version V]
//
// The whole service on 127.0.0.1 for the demo and the tests. Prints
// "listening http://127.0.0.1:PORT" as its first line, then one line per
// request, and stops cleanly on SIGINT, SIGTERM or the control's shutdown.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iostream>
#include <string>

#include "tools/demo-service/demo_service.h"

namespace {

int Usage() {
  std::cerr << "usage: zeva-demo-service --port N --data DIR [--updates DIR]"
               " [--announce-version V]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  zeva::demo::ServiceOptions options;
  bool have_port = false;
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
    } else {
      return Usage();
    }
  }
  if (!have_port || options.data_dir.empty()) return Usage();
  options.request_log = &std::cout;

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

  const timespec tick{0, 200 * 1000 * 1000};
  while (!service.StopRequested()) {
    const int sig = sigtimedwait(&signals, nullptr, &tick);
    if (sig == SIGINT || sig == SIGTERM) break;
  }
  service.Stop();
  std::cout << "stopped" << std::endl;
  return 0;
}
