/*
 * Builds the process's application object, which records itself as the current one and takes the
 * program directory and base name from the executable's path. Run calls InitInstance and pumps
 * messages only when it returns true.
 */
#include "framework/application.h"

namespace zeva {
namespace {

Application* g_current = nullptr;

Text ModulePath(HINSTANCE instance) {
  wchar_t buffer[MAX_PATH] = {};
  DWORD n = GetModuleFileNameW(instance, buffer, MAX_PATH);
  // A path that does not fit makes the call return MAX_PATH, and n is then held one below that.
  if (n >= MAX_PATH) n = MAX_PATH - 1;
  return Text(FromWin(std::wstring_view(buffer, n)));
}

}  // namespace

Text ProgramDirectoryOf(HINSTANCE instance) {
  Text path = ModulePath(instance);
  const size_t slash = path.rfind(u'\\');
  if (slash != Text::npos) path.resize(slash);
  return path;
}

Text AppNameOf(HINSTANCE instance) {
  Text path = ModulePath(instance);
  const size_t slash = path.rfind(u'\\');
  // "C:\Apps\ZEVA.exe" becomes "ZEVA.exe", then "ZEVA" once the extension is cut.
  if (slash != Text::npos) path.erase(0, slash + 1);
  const size_t dot = path.rfind(u'.');
  if (dot != Text::npos) path.resize(dot);
  return path;
}

Application::Application() : instance_(GetModuleHandleW(nullptr)) {
  g_current = this;
  program_directory_ = ProgramDirectoryOf(instance_);
  app_name_ = AppNameOf(instance_);
}

Application::~Application() {
  if (g_current == this) g_current = nullptr;
}

Application* Application::Current() { return g_current; }

int Application::Run() {
  bool loop = false;
  try {
    loop = InitInstance();
  } catch (...) {
    return 1;
  }
  if (!loop) return 0;
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  // GetMessageW returns 0 on WM_QUIT, whose wParam carries the exit code. It returns -1 on error,
  // which also ends the loop.
  return int(msg.wParam);
}

}  // namespace zeva
