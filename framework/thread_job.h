// CThreadJob: work that runs on a worker thread of its own, once per Start,
// with an event that tells when the run has ended. No exception leaves the
// thread: Run must catch what it throws.
#pragma once

#include <windows.h>

#include <atomic>

namespace zeva {

class CThreadJob {
 public:
  CThreadJob();
  // Derived classes wait for the worker (Wait) before their own members go.
  virtual ~CThreadJob();
  CThreadJob(const CThreadJob&) = delete;
  CThreadJob& operator=(const CThreadJob&) = delete;

  // Waits for a previous run to end, then starts a worker thread running
  // Run. False when no thread could be created (the job counts as ended).
  bool Start();
  // Waits for the current run to end and for its thread to be gone.
  void Wait();
  bool Finished() const { return WaitForSingleObject(finished_, 0) == WAIT_OBJECT_0; }
  DWORD thread_id() const { return thread_id_; }

 protected:
  virtual void Run() = 0;
  // The thread creation; tests replace it to see what a failure does.
  virtual HANDLE CreateWorker(LPTHREAD_START_ROUTINE entry, void* argument, DWORD* id);

 private:
  static DWORD WINAPI ThreadMain(void* argument);

  DWORD thread_id_ = 0;
  std::atomic<HANDLE> thread_{nullptr};
  HANDLE finished_;  // manual reset, signalled while no run is going on
};

}  // namespace zeva
