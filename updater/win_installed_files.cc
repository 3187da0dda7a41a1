/*
 * Answers the update decision's file queries through Win32 calls and finds the Windows and system
 * directories. Exists opens with read sharing only. ReadInstalled opens with all three sharing
 * modes for size and time, asks FindFirstFileW for the name as stored, and asks the version API
 * for the fixed record.
 */
#include "updater/win_installed_files.h"

#include <windows.h>

#include <vector>

#include "framework/handle.h"

namespace zeva {

bool WinInstalledFiles::Exists(TextView path) {
  const Text p(path);
  // Only FILE_SHARE_READ is granted, so a file another process holds open for writing fails this
  // open and counts as missing.
  ScopedFile file(CreateFileW(WinStr(p), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  return file.IsValid();
}

bool WinInstalledFiles::ReadInstalled(TextView path, CUpdateFile* installed) {
  const Text p(path);
  // Wider sharing lets the size and time of a file in use still be read.
  ScopedFile file(CreateFileW(WinStr(p), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (file) {
    LARGE_INTEGER size = {};
    if (GetFileSizeEx(file.Get(), &size)) installed->length = size.QuadPart;
  }
  WIN32_FIND_DATAW found = {};
  HANDLE find = FindFirstFileW(WinStr(p), &found);
  if (find != INVALID_HANDLE_VALUE) {
    // The name comes back as the directory stores it, so its letter case can differ from the
    // path's.
    installed->file_name = Text(FromWin(found.cFileName));
    FindClose(find);
  }

  bool read = false;
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(WinStr(p), &ignored);
  if (size > 0) {
    std::vector<BYTE> block(size);
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixed_size = 0;
    if (GetFileVersionInfoW(WinStr(p), 0, size, block.data()) &&
        VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixed_size) &&
        fixed && fixed_size >= sizeof(VS_FIXEDFILEINFO)) {
      const DWORD* words = reinterpret_cast<const DWORD*>(fixed);
      for (size_t i = 0; i < installed->fixed_info.size(); ++i) installed->fixed_info[i] = words[i];
      installed->file_version = VersionText(fixed->dwFileVersionMS, fixed->dwFileVersionLS);
      installed->product_version =
          VersionText(fixed->dwProductVersionMS, fixed->dwProductVersionLS);
      read = true;
    }
  }
  FILETIME written = {};
  // The time comes from the handle opened above, so when that open failed only the version can
  // make the result true.
  if (file && GetFileTime(file.Get(), nullptr, nullptr, &written)) {
    installed->file_time_low = written.dwLowDateTime;
    installed->file_time_high = written.dwHighDateTime;
    read = true;
  }
  return read;
}

void WinInstalledFiles::CreateFolder(TextView path) {
  const Text p(path);
  // Failure, for example on a folder that already exists, is ignored.
  CreateDirectoryW(WinStr(p), nullptr);
}

InstallDirectories CurrentInstallDirectories(TextView program_directory) {
  wchar_t windows[MAX_PATH] = {}, system[MAX_PATH] = {};
  UINT n = GetWindowsDirectoryW(windows, MAX_PATH - 1);
  UINT m = GetSystemDirectoryW(system, MAX_PATH - 1);
  // A result at or above the buffer size is the size that was needed, so the text is left empty,
  // as it is when the call fails and returns 0.
  if (n >= MAX_PATH) n = 0;
  if (m >= MAX_PATH) m = 0;
  return InstallDirectories{Text(program_directory), Text(FromWin(std::wstring_view(windows, n))),
                            Text(FromWin(std::wstring_view(system, m)))};
}

}  // namespace zeva
