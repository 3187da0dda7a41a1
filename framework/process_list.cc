/*
 * Walks a process snapshot, comparing each entry's executable name without its folder to the name
 * in any letter case, and ends the first match.
 */
#include "framework/process_list.h"

#include <tlhelp32.h>

#include "framework/handle.h"

namespace zeva {

std::vector<DWORD> FindProcessesByName(TextView name) {
  std::vector<DWORD> ids;
  ScopedFile snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
  if (!snapshot) return ids;
  PROCESSENTRY32W entry = {};
  entry.dwSize = sizeof entry;
  for (BOOL more = Process32FirstW(snapshot.Get(), &entry); more;
       more = Process32NextW(snapshot.Get(), &entry)) {
    TextView exe = FromWin(entry.szExeFile);
    const size_t slash = exe.find_last_of(u"\\/");
    // Strips a folder if the entry carries one: for "C:\x\app.exe" only "app.exe" is compared.
    if (slash != TextView::npos) exe.remove_prefix(slash + 1);
    if (EqualsFolded(exe, name)) ids.push_back(entry.th32ProcessID);
  }
  return ids;
}

int64_t TerminateFirstProcessNamed(TextView name) {
  const std::vector<DWORD> ids = FindProcessesByName(name);
  if (ids.empty()) return -1;
  ScopedHandle process(OpenProcess(PROCESS_TERMINATE, FALSE, ids.front()));
  if (process) TerminateProcess(process.Get(), 0);
  // The id is returned even when opening or terminating the process failed.
  return ids.front();
}

}  // namespace zeva
