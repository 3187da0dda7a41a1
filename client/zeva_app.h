// The client's application object: start-up sequence and session state.
#pragma once

#include "client/config.h"
#include "client/session_state.h"
#include "framework/application.h"

namespace zeva {

class CZevaApp : public Application {
 public:
  CZevaApp();
  ~CZevaApp() override;

  bool InitInstance() override;

  SessionState& Session() { return session_; }

  Text ReadConfigValue(TextView section, TextView key, TextView file) const {
    return zeva::ReadConfigValue(ProgramDirectory(), section, key, file);
  }
  void WriteConfigValue(TextView section, TextView key, TextView value, TextView file) const {
    zeva::WriteConfigValue(ProgramDirectory(), section, key, value, file);
  }

 private:
  SessionState session_;
  HANDLE guard_ = nullptr;  // the single-instance semaphore, open for the process's life
  bool ole_initialized_ = false;
};

CZevaApp& TheApp();

}  // namespace zeva
