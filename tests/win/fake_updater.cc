// Stands in for Patchkin.exe in the start-up tests: records that it was
// started, and with which command line, in "updater-started.txt" beside it.
#include <windows.h>

#include <string>

int wmain() {
  wchar_t path[MAX_PATH] = {};
  ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring marker(path);
  marker = marker.substr(0, marker.rfind(L'\\')) + L"\\updater-started.txt";
  HANDLE file = ::CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  const std::wstring line = ::GetCommandLineW();
  DWORD written = 0;
  ::WriteFile(file, line.data(), DWORD(line.size() * sizeof(wchar_t)), &written, nullptr);
  ::CloseHandle(file);
  return 0;
}
