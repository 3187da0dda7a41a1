/*
 * Starts programs either directly as a new process or through the shell, reporting only whether
 * the start succeeded.
 */
#include "framework/process.h"

#include <shellapi.h>

#include <vector>

namespace zeva {

bool StartProgram(TextView path, TextView arguments) {
  // CreateProcess may write into the command line, so it gets its own copy.
  Text command = u"\"" + Text(path) + u"\"";
  // The path is quoted so that spaces in it keep it one argument; arguments are appended as given.
  if (!arguments.empty()) command += u" " + Text(arguments);
  std::vector<wchar_t> line(command.begin(), command.end());
  line.push_back(L'\0');
  const Text application(path);

  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION info = {};
  if (!CreateProcessW(WinStr(application), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &info)) {
    return false;
  }
  // Neither handle is kept: nothing waits for the process.
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
  return true;
}

bool ShellOpen(TextView target) {
  const Text t(target);
  auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", WinStr(t), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecute returns a value above 32 on success and an error code of 32 or less otherwise.
  return result > 32;
}

}  // namespace zeva
