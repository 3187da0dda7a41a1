#include "updater/inet_file.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "framework/handle.h"
#include "framework/inet_connection.h"
#include "updater/block_pipeline.h"
#include "updater/sha256.h"

namespace zeva {
namespace {

// A full queue must not lose the end of a run: the window would wait for it
// for ever. Progress messages may be dropped; the end is posted until it is
// taken or the window is gone.
void PostUntilTaken(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  while (!PostMessageW(window, message, wparam, lparam) && IsWindow(window)) Sleep(10);
}

}  // namespace

CInetFile::CInetFile() : progress_room_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}

CInetFile::~CInetFile() {
  Cancel();
  Wait();
  if (progress_room_) CloseHandle(progress_room_);
}

void CInetFile::ProgressHandled() {
  if (pending_progress_.fetch_sub(1) == kMaxPendingProgress / 2 + 1) SetEvent(progress_room_);
}

Text CInetFile::DataPath() const { return kind == JOB_FILE ? local_path + u".update" : local_path; }

bool CInetFile::Start() {
  ++run_count_;
  Wait();
  cancel_.store(false);
  return CThreadJob::Start();
}

void CInetFile::EndWithoutThread(uint32_t code) {
  error_code_.store(code);
  error_text_ = JobErrorText(code);
  PostDone();
}

void CInetFile::PostDone() {
  if (notify_window) {
    PostUntilTaken(notify_window, WM_INETFILE_DONE,
                   MAKEWPARAM(error_code_.load() & 0xFFFF, kind & 0xFFFF),
                   reinterpret_cast<LPARAM>(this));
  }
}

void CInetFile::Fail(uint32_t code) {
  error_text_ = JobErrorText(code);
  throw CInetFileException(code);
}

void CInetFile::Run() {
  error_code_.store(kJobOk);
  try {
    Download();
  } catch (const CInetFileException& e) {
    error_code_.store(e.code());
  } catch (const InternetException& e) {
    error_code_.store(e.code() == ERROR_INTERNET_TIMEOUT ? kJobTimedOut : kJobInternet);
    if (e.code() == ERROR_INTERNET_TIMEOUT) error_text_ = JobErrorText(kJobTimedOut);
  } catch (...) {
    error_code_.store(kJobInternet);
  }
  // Whatever was written is reported before the end, so the totals hold.
  ReportProgress(true);
  // Nothing resumes a download: what a failed or cancelled run wrote would
  // only be mistaken for the file later.
  if (kind == JOB_FILE && error_code_.load() != kJobOk) DeleteFileW(WinStr(DataPath()));
  PostDone();
}

void CInetFile::Download() {
  // They close in reverse order, request, connection, session, whatever way
  // the run leaves, before the end is posted.
  std::optional<InternetSession> session;
  std::optional<HttpConnection> connection;
  std::optional<HttpRequest> request;
  const TransferLimits limits = TransferLimitsInUse();
  TransferWatch watch(limits, transfer_kind(), GetTickCount64());
  session.emplace(u"Patchkin - MFC App");
  session->SetTimeouts(limits);
  CrackedUrl parts;
  if (!CrackUrl(url, &parts) || parts.scheme != INTERNET_SCHEME_HTTP) Fail(kJobBadUrl);
  connection.emplace(*session, parts.host, parts.port ? parts.port : INTERNET_DEFAULT_HTTP_PORT);
  connection->SetTimeouts(limits);
  request.emplace(*connection, u"GET", parts.object, INTERNET_FLAG_RELOAD);
  request->SetTimeouts(limits);
  request->AddHeadersIfNew(u"Accept: */*\r\nUser-Agent: Patchkin_Dorsa\r\n");
  request->Send(limits);
  if (request->StatusCode() != 200) Fail(kJobNotFound);

  const Text data_path = DataPath();
  ScopedFile file(CreateFileW(WinStr(data_path), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) Fail(kJobLocalFile);

  received_.store(0);
  unreported_ = 0;
  const int64_t announced = request->ContentLength();
  Sha256 digest;
  // Every read costs the internet layer about the same whatever its size
  // (under Wine about 70 µs), and the time between two reads sets the pace:
  // large reads on this thread, and the digest, the writes and the progress
  // messages (a round trip to the Wine server each) on the pipeline's.
  {
    BlockPipeline pipe(kInetReadSize, kPipelineBlocks, [&](const char* data, size_t size) {
      const DWORD n = DWORD(size);
      if (!sha256.empty()) digest.Update(data, n);
      DWORD written = 0;
      // A full disk: the data are not all there, so the run has failed.
      if (!WriteFile(file.Get(), data, n, &written, nullptr) || written != n) return false;
      received_.fetch_add(n);
      unreported_ += n;
      ReportProgress(false);
      return true;
    });
    for (;;) {
      char* block = pipe.Acquire();
      if (!block) break;  // a write failed
      const DWORD n =
          request->Read(block, DWORD(pipe.block_size()), watch.NextWaitMs(GetTickCount64()));
      if (!watch.Arrived(GetTickCount64(), n) && n != 0) Fail(kJobTimedOut);
      if (n == 0) break;
      pipe.Push(block, n);
      if (cancel_.load()) {
        error_code_.store(kJobCancelled);
        break;
      }
    }
    // The consumer fails only on a write.
    if (!pipe.Finish()) Fail(kJobWriteFailed);
  }
  // A write-back failure at close is the disk's, too.
  if (!CloseHandle(file.Release()) && error_code_.load() == kJobOk) Fail(kJobWriteFailed);
  if (error_code_.load() != kJobOk) return;
  // A connection that closed early ends the body as a complete one would.
  const uint32_t received = received_.load();
  if (announced >= 0 && uint64_t(announced) != received) Fail(kJobCutShort);
  if (kind == JOB_FILE && expected_length != 0 && expected_length != received) {
    Fail(kJobWrongLength);
  }
  // Computed here as the bytes came, so a large file costs the window nothing.
  if (!sha256.empty() && !DigestMatches(sha256, digest.FinishHex())) Fail(kJobBadDigest);
}

void CInetFile::ReportProgress(bool all) {
  if (!notify_window) return;
  while (unreported_ > 0 &&
         (all || unreported_ >= kMaxProgressBytes || pending_progress_.load() == 0)) {
    while (pending_progress_.load() >= kMaxPendingProgress && !cancel_.load() &&
           IsWindow(notify_window)) {
      WaitForSingleObject(progress_room_, 10);
    }
    const uint32_t n = std::min(unreported_, kMaxProgressBytes);
    unreported_ -= n;
    pending_progress_.fetch_add(1);
    if (!PostMessageW(notify_window, WM_INETFILE_PROGRESS, MAKEWPARAM(n, kind & 0xFFFF),
                      reinterpret_cast<LPARAM>(this))) {
      pending_progress_.fetch_sub(1);
    }
  }
}

void CInetFileQueue::Append(std::unique_ptr<CInetFile> job) {
  std::lock_guard<std::mutex> hold(lock_);
  jobs_.push_back(std::move(job));
}

CInetFile* CInetFileQueue::Front() const {
  std::lock_guard<std::mutex> hold(lock_);
  return jobs_.empty() ? nullptr : jobs_.front().get();
}

bool CInetFileQueue::Contains(const CInetFile* job) const {
  std::lock_guard<std::mutex> hold(lock_);
  for (const auto& j : jobs_) {
    if (j.get() == job) return true;
  }
  return false;
}

void CInetFileQueue::Remove(CInetFile* job) {
  std::unique_ptr<CInetFile> gone;
  {
    std::lock_guard<std::mutex> hold(lock_);
    for (auto it = jobs_.begin(); it != jobs_.end(); ++it) {
      if (it->get() == job) {
        gone = std::move(*it);
        jobs_.erase(it);
        break;
      }
    }
  }
  // Deleted outside the lock: the deletion waits for the worker.
}

size_t CInetFileQueue::Count() const {
  std::lock_guard<std::mutex> hold(lock_);
  return jobs_.size();
}

void CInetFileQueue::Destroy() {
  std::vector<std::unique_ptr<CInetFile>> gone;
  {
    std::lock_guard<std::mutex> hold(lock_);
    gone.swap(jobs_);
  }
  for (auto& job : gone) job->Cancel();
  gone.clear();
}

}  // namespace zeva
