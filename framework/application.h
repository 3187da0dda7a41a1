// The process's application object: the program directory, the start-up
// routine and the main window.
#pragma once

#include <windows.h>

#include "base/text.h"

namespace zeva {

class Application {
 public:
  Application();
  virtual ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The one application object of the process.
  static Application* Current();

  // The start-up routine. Its result tells whether a message loop should run
  // afterwards; the programs of this suite run their own modal windows and
  // return false.
  virtual bool InitInstance() = 0;

  // Runs InitInstance (and a message loop if it asks for one); the exit code.
  int Run();

  // Directory of the running executable, without a trailing separator.
  const Text& ProgramDirectory() const { return program_directory_; }
  // Base name of the executable ("ZEVA" for ZEVA.exe): message box caption
  // and agent name of the program's HTTP requests.
  const Text& AppName() const { return app_name_; }
  HINSTANCE Instance() const { return instance_; }

  HWND MainWindow() const { return main_window_; }
  void SetMainWindow(HWND window) { main_window_ = window; }

 private:
  Text program_directory_;
  Text app_name_;
  HINSTANCE instance_;
  HWND main_window_ = nullptr;
};

// The executable's path cut before its last backslash, from a buffer of 260
// characters as the programs have always read it.
Text ProgramDirectoryOf(HINSTANCE instance);
Text AppNameOf(HINSTANCE instance);

}  // namespace zeva
