#include "updater/install.h"

#include <windows.h>
#include <shellapi.h>

#include "framework/handle.h"
#include "framework/process.h"
#include "framework/process_list.h"
#include "updater/log_text.h"

namespace zeva {
namespace {

bool OpensForReading(const Text& path) {
  ScopedFile file(CreateFileW(WinStr(path), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  return file.IsValid();
}

// The errors of a replace that found the old file in use.
bool InUse(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
         error == ERROR_LOCK_VIOLATION || error == ERROR_USER_MAPPED_FILE;
}

}  // namespace

int64_t StopClient() { return TerminateFirstProcessNamed(u"ZEVA.exe"); }

void CompleteFileJob(const CInetFile& job, const LogFunction& log) {
  // The job has removed the ".update" file of a failed run; its length and
  // digest were checked as it arrived.
  if (job.error_code() != kJobOk) {
    log(Format(log_text::kFileFailed, job.display_name, job.error_code()), job.error_code());
    return;
  }
  InstallFile(job, log);
}

void InstallFile(const CInetFile& job, const LogFunction& log) {
  const Text& target = job.local_path;
  const Text update = job.DataPath();
  // One step: a reader finds the old file or the new one, never none. A
  // failed step leaves both files as they were.
  if (OpensForReading(target)) {
    if (!MoveFileExW(WinStr(update), WinStr(target), MOVEFILE_REPLACE_EXISTING)) {
      const DWORD error = GetLastError();
      log(Format(InUse(error) ? log_text::kDeleteFailed : log_text::kRenameFailed,
                 job.display_name),
          0);
      // The next update fetches the file again; a stale copy beside the
      // old one would only be mistaken for it.
      DeleteFileW(WinStr(update));
      return;
    }
  } else if (!MoveFileExW(WinStr(update), WinStr(target), 0)) {
    log(Format(log_text::kRenameFailed, job.display_name), 0);
    DeleteFileW(WinStr(update));
    return;
  }
  log(Format(log_text::kFileInstalled, job.display_name), 0);
  if (job.execute) {
    ShellExecuteW(nullptr, nullptr, WinStr(target),
                  job.execute_parameters.empty() ? nullptr : WinStr(job.execute_parameters),
                  nullptr, SW_SHOWNORMAL);
  }
  if (job.register_file) {
    const Text parameters = u"/s " + target;
    ShellExecuteW(nullptr, nullptr, L"regsvr32", WinStr(parameters), nullptr, SW_SHOWNORMAL);
  }
}

void StartClient(TextView program_directory) {
  StartProgram(Text(program_directory) + u"\\ZEVA.exe");
}

}  // namespace zeva
