// CPatchkinApp: the updater's application object. Program directory and
// server-list URL at construction; controls, COM and Windows Sockets, the
// command line, the window; and on every way out the client started again.
#pragma once

#include "framework/application.h"

namespace zeva {

class CPatchkinApp : public Application {
 public:
  explicit CPatchkinApp(TextView command_line);
  ~CPatchkinApp() override;

  bool InitInstance() override;

  const Text& server_list_url() const { return server_list_url_; }
  bool auto_update() const { return auto_update_; }

 private:
  Text command_line_;
  Text server_list_url_;
  bool auto_update_ = false;
};

}  // namespace zeva
