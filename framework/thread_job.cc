#include "framework/thread_job.h"

namespace zeva {

// Created signalled, so Wait and Finished treat a job never started as ended.
CThreadJob::CThreadJob() : finished_(CreateEventW(nullptr, TRUE, TRUE, nullptr)) {}

CThreadJob::~CThreadJob() {
  Wait();
  if (finished_) CloseHandle(finished_);
}

HANDLE CThreadJob::CreateWorker(LPTHREAD_START_ROUTINE entry, void* argument, DWORD* id) {
  return CreateThread(nullptr, 0, entry, argument, 0, id);
}

bool CThreadJob::Start() {
  Wait();
  ResetEvent(finished_);
  DWORD id = 0;
  HANDLE thread = CreateWorker(&CThreadJob::ThreadMain, this, &id);
  if (!thread) {
    SetEvent(finished_);
    return false;
  }
  thread_id_ = id;
  thread_.store(thread);
  return true;
}

// Waits for the run's event first, then joins and closes the stored thread, which is taken out
// atomically so only one caller closes it.
void CThreadJob::Wait() {
  if (finished_) WaitForSingleObject(finished_, INFINITE);
  if (HANDLE thread = thread_.exchange(nullptr)) {
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
  }
}

DWORD WINAPI CThreadJob::ThreadMain(void* argument) {
  auto* job = static_cast<CThreadJob*>(argument);
  HANDLE finished = job->finished_;
  try {
    // Any exception from Run is swallowed so that the event is still set and waiters wake.
    job->Run();
  } catch (...) {
  }
  SetEvent(finished);
  return 0;
}

}  // namespace zeva
