// The HTTP server under the demo service: cpp-httplib bound to 127.0.0.1,
// one thread per connection, and a stop that does not wait for idle clients.
#pragma once

#include <httplib.h>

namespace zeva::demo {

class LoopbackServer : public httplib::Server {
 public:
  LoopbackServer();

  // Binds 127.0.0.1:port (0: any free port). The bound port, or -1.
  int BindLoopback(int port);
  // After stop(): wakes the threads that wait on idle kept-alive
  // connections, so that the server's threads can be joined at once.
  void EndIdleConnections();

 private:
  int port_ = -1;
};

}  // namespace zeva::demo
