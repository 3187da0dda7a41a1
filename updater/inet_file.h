// CInetFile: one download job. Fetches one URL over HTTP into one local file
// on a worker thread, posting WM_INETFILE_PROGRESS for what it has written as
// fast as the window takes it, and WM_INETFILE_DONE once at the end of every
// run. A file job is good only complete: as long as the server announced and
// the manifest says, with the manifest's digest; a file job that ends
// otherwise leaves no ".update" file. CInetFileQueue: the jobs in the order
// they were made.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "base/text.h"
#include "base/transfer_limits.h"
#include "framework/thread_job.h"
#include "updater/job_errors.h"

namespace zeva {

// wParam: kind << 16 | bytes written since the previous one; lParam: the job.
inline constexpr UINT WM_INETFILE_PROGRESS = WM_USER + 100;
// wParam: kind << 16 | error code; lParam: the job.
inline constexpr UINT WM_INETFILE_DONE = WM_USER + 101;

// JOB_SIGNATURE fetches the manifest's signature (its URL + ".sig") after it.
enum JobKind : uint32_t { JOB_SERVER_LIST = 0, JOB_MANIFEST = 1, JOB_FILE = 2, JOB_SIGNATURE = 3 };

// What one read of the internet layer asks for at most, written as it came.
inline constexpr DWORD kInetReadSize = 256 * 1024;
// Blocks between the reads and the writes: a read goes on while up to this
// many wait to be digested and written.
inline constexpr size_t kPipelineBlocks = 4;
// Bytes written and not yet reported that make a progress message even
// while the window has not handled the previous one: all a message carries.
inline constexpr uint32_t kMaxProgressBytes = 0xFFFF;
// Progress messages posted and not yet handled, at most. A worker that read
// faster than the window handles its messages would bury the window's own
// messages (a close, a click) under them.
inline constexpr uint32_t kMaxPendingProgress = 256;

class CInetFile : public CThreadJob {
 public:
  class CInetFileException : public std::exception {
   public:
    explicit CInetFileException(uint32_t code) : code_(code) {}
    uint32_t code() const { return code_; }
    const char* what() const noexcept override { return "download job failed"; }

   private:
    uint32_t code_;
  };

  CInetFile();
  // Asks a running job to stop, waits for it, then lets everything go.
  ~CInetFile() override;

  // The scheduler's start: counts the run, waits for a previous one, clears
  // the cancel flag and starts the worker.
  bool Start();
  // Ends a run that never got a thread as a run ends: code, text and its
  // WM_INETFILE_DONE.
  void EndWithoutThread(uint32_t code);

  void Cancel() { cancel_.store(true); }
  // The window has handled one WM_INETFILE_PROGRESS of this job.
  void ProgressHandled();
  bool cancelled() const { return cancel_.load(); }
  uint32_t received() const { return received_.load(); }
  uint32_t run_count() const { return run_count_; }
  uint32_t error_code() const { return error_code_.load(); }
  const Text& error_text() const { return error_text_; }
  // The file the data go to: the local path, with ".update" for a file job.
  Text DataPath() const;

  // Filled by the creator before the job is queued.
  uint32_t kind = JOB_FILE;
  Text local_path;
  Text display_name;
  Text url;
  HWND notify_window = nullptr;
  Text server_name;
  uint32_t expected_length = 0;
  bool register_file = false;
  bool zip_file = false;
  bool force_overwrite = false;
  bool execute = false;
  Text execute_parameters;
  Text sha256;  // expected digest of the data, empty for none
  // What the job may take: a server list or a manifest is small, a file may
  // be large.
  TransferKind transfer_kind() const {
    return kind == JOB_FILE ? TransferKind::kBulk : TransferKind::kSmall;
  }

 protected:
  void Run() override;

 private:
  [[noreturn]] void Fail(uint32_t code);
  void Download();
  // Reports the bytes written and not yet reported: at once when the window
  // has handled the previous message, else in messages of kMaxProgressBytes
  // (`all`: the rest as well, at the end of a run).
  void ReportProgress(bool all);
  void PostDone();

  Text error_text_ = JobInitialErrorText();
  std::atomic<bool> cancel_{false};
  uint32_t run_count_ = 0;
  std::atomic<uint32_t> received_{0};
  std::atomic<uint32_t> pending_progress_{0};
  uint32_t unreported_ = 0;  // the pipeline's thread, then the worker's
  HANDLE progress_room_;     // auto reset: set when half the pending messages are handled
  std::atomic<uint32_t> error_code_{0};
};

class CInetFileQueue {
 public:
  ~CInetFileQueue() { Destroy(); }
  void Append(std::unique_ptr<CInetFile> job);
  // The first job, still in the queue; nullptr when empty.
  CInetFile* Front() const;
  bool Contains(const CInetFile* job) const;
  // Removes the job and deletes it (which waits for its worker).
  void Remove(CInetFile* job);
  size_t Count() const;
  // Deletes every job; a running one is cancelled and waited for.
  void Destroy();

 private:
  mutable std::mutex lock_;
  std::vector<std::unique_ptr<CInetFile>> jobs_;
};

}  // namespace zeva
