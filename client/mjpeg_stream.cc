/*
 * Reads an MJPEG stream over HTTP on its own worker thread and hands the decoded pictures to a
 * window. The constructor creates a Job shared by the MjpegStream and its thread, posts
 * kConnecting, and starts the thread. The thread stores each decoded picture in job.frame, posts
 * kPlaying for it, and posts one final event at the end. Each message carries the generation, so
 * the window can tell streams apart, and TakeFrame takes the latest picture under the job's mutex.
 * Destruction cancels the job and closes its handles, which ends a blocked read;
 * WaitForStoppedStreams lets shutdown wait for the threads.
 */
#include "client/mjpeg_stream.h"

#include <objbase.h>

#include <string>
#include <utility>
#include <vector>

#include "client/mjpeg_parts.h"

namespace zeva {

struct MjpegStream::Job {
  HWND window = nullptr;
  UINT message = 0;
  uintptr_t generation = 0;
  Text url;

  std::mutex mutex;
  bool cancelled = false;
  HINTERNET session = nullptr;
  HINTERNET request = nullptr;
  DecodedImage frame;
  bool started = false;

  void Report(StreamEvent event) {
    std::lock_guard<std::mutex> lock(mutex);
    // Checking under the lock means that no message is posted once the destructor has set
    // cancelled.
    if (!cancelled) ::PostMessageW(window, message, generation, static_cast<LPARAM>(event));
  }
  bool Cancelled() {
    std::lock_guard<std::mutex> lock(mutex);
    return cancelled;
  }
  // Closing the handles from the window's thread ends a blocked read.
  void CloseHandles() {
    HINTERNET request_handle, session_handle;
    {
      std::lock_guard<std::mutex> lock(mutex);
      // The handles are taken out under the lock, so each is closed once, whether by the thread or
      // by the destructor.
      request_handle = std::exchange(request, nullptr);
      session_handle = std::exchange(session, nullptr);
    }
    if (request_handle) ::InternetCloseHandle(request_handle);
    if (session_handle) ::InternetCloseHandle(session_handle);
  }
};

namespace {

std::mutex g_threads_mutex;
// The constructor prunes threads that have ended; WaitForStoppedStreams takes the rest.
std::vector<HANDLE> g_threads;  // threads of streams, finished or not

std::string QueryText(HINTERNET request, DWORD what) {
  wchar_t buffer[512] = {};
  // Size is in bytes and one character short, so the text always keeps its terminating zero.
  DWORD size = sizeof buffer - sizeof(wchar_t);
  if (!::HttpQueryInfoW(request, what, buffer, &size, nullptr)) return {};
  std::string out;
  // Characters outside ASCII become '?', which is enough for matching the Content-Type.
  for (const wchar_t* p = buffer; *p; ++p) out.push_back(*p < 128 ? char(*p) : '?');
  return out;
}

DWORD QueryStatus(HINTERNET request) {
  DWORD status = 0, size = sizeof status;
  if (!::HttpQueryInfoW(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size,
                        nullptr)) {
    return 0;
  }
  return status;
}

StreamEvent Read(MjpegStream::Job& job) {
  const std::wstring url(WinView(job.url));
  if (url.rfind(L"http://", 0) != 0 && url.rfind(L"https://", 0) != 0) {
    return StreamEvent::kNotAStream;
  }
  HINTERNET session =
      ::InternetOpenW(L"ZEVA", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
  if (!session) return StreamEvent::kCannotConnect;
  // A silent server must not keep the thread (and the connection) for ever.
  DWORD timeout = 10000;
  ::InternetSetOptionW(session, INTERNET_OPTION_CONNECT_TIMEOUT, &timeout, sizeof timeout);
  ::InternetSetOptionW(session, INTERNET_OPTION_RECEIVE_TIMEOUT, &timeout, sizeof timeout);
  {
    std::lock_guard<std::mutex> lock(job.mutex);
    // A cancel that came before the session was stored would find nothing to close, so the session
    // is closed here instead.
    if (job.cancelled) {
      ::InternetCloseHandle(session);
      return StreamEvent::kLost;
    }
    job.session = session;
  }
  HINTERNET request = ::InternetOpenUrlW(
      session, url.c_str(), nullptr, 0,
      INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_NO_UI, 0);
  {
    std::lock_guard<std::mutex> lock(job.mutex);
    if (job.cancelled) {
      if (request) ::InternetCloseHandle(request);
      return StreamEvent::kLost;
    }
    job.request = request;
  }
  // A failed open, or any status other than 200, counts as no connection; the stored handles are
  // closed later by CloseHandles.
  if (!request || QueryStatus(request) != 200) return StreamEvent::kCannotConnect;
  const auto boundary = MultipartBoundary(QueryText(request, HTTP_QUERY_CONTENT_TYPE));
  if (!boundary) return StreamEvent::kNotAStream;

  MjpegParts parts(*boundary);
  std::vector<char> buffer(64 * 1024);
  bool shown = false;
  for (;;) {
    DWORD read = 0;
    HINTERNET current;
    {
      std::lock_guard<std::mutex> lock(job.mutex);
      // Read again on each pass, because CloseHandles may have cleared it from another thread.
      current = job.request;
    }
    if (!current || !::InternetReadFile(current, buffer.data(), DWORD(buffer.size()), &read) ||
        read == 0) {
      // A failed or empty read ends the stream: it counts as lost once a picture was shown,
      // otherwise as no connection.
      return shown ? StreamEvent::kLost : StreamEvent::kCannotConnect;
    }
    if (job.Cancelled()) return StreamEvent::kLost;
    if (!parts.Append(std::string_view(buffer.data(), read))) {
      return shown ? StreamEvent::kLost : StreamEvent::kNotAStream;
    }
    while (auto part = parts.Next()) {
      DecodedImage image = DecodeImage(*part);
      if (image.empty()) continue;  // one bad picture is skipped, not the stream
      {
        std::lock_guard<std::mutex> lock(job.mutex);
        if (job.cancelled) return StreamEvent::kLost;
        // Only the newest picture is kept; one the window has not taken yet is replaced.
        job.frame = std::move(image);
        job.started = true;
      }
      shown = true;
      job.Report(StreamEvent::kPlaying);
    }
    if (parts.broken()) return shown ? StreamEvent::kLost : StreamEvent::kNotAStream;
  }
}

DWORD WINAPI StreamThread(void* parameter) {
  auto* holder = static_cast<std::shared_ptr<MjpegStream::Job>*>(parameter);
  // The thread takes over the heap-held shared_ptr, which keeps the Job alive after the
  // MjpegStream is gone.
  std::shared_ptr<MjpegStream::Job> job = std::move(*holder);
  delete holder;
  try {
    const HRESULT com = ::CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    const StreamEvent end = Read(*job);
    job->Report(end);
    job->CloseHandles();
    // COM is released only if this thread's call initialised it.
    if (SUCCEEDED(com)) ::CoUninitialize();
  } catch (...) {
    // After an exception no final event is posted; only the handles are closed.
    job->CloseHandles();
  }
  return 0;
}

}  // namespace

MjpegStream::MjpegStream(HWND window, UINT message, uintptr_t generation, Text url)
    : job_(std::make_shared<Job>()) {
  job_->window = window;
  job_->message = message;
  job_->generation = generation;
  job_->url = std::move(url);
  // Posted before the thread exists, so kConnecting is always the first event.
  job_->Report(StreamEvent::kConnecting);
  auto* holder = new std::shared_ptr<Job>(job_);
  HANDLE thread = ::CreateThread(nullptr, 0, &StreamThread, holder, 0, nullptr);
  if (!thread) {
    delete holder;
    // Without a thread the failure is reported at once; the job holds no handles yet.
    job_->Report(StreamEvent::kCannotConnect);
    return;
  }
  std::lock_guard<std::mutex> lock(g_threads_mutex);
  // Forget the threads that have ended.
  for (auto it = g_threads.begin(); it != g_threads.end();) {
    // A zero-timeout wait tells finished threads apart from running ones.
    if (::WaitForSingleObject(*it, 0) == WAIT_OBJECT_0) {
      ::CloseHandle(*it);
      it = g_threads.erase(it);
    } else {
      ++it;
    }
  }
  g_threads.push_back(thread);
}

MjpegStream::~MjpegStream() {
  {
    std::lock_guard<std::mutex> lock(job_->mutex);
    // Set before the handles are closed, so the failing read returns kLost and Report posts
    // nothing.
    job_->cancelled = true;
  }
  job_->CloseHandles();
}

uintptr_t MjpegStream::generation() const { return job_->generation; }

DecodedImage MjpegStream::TakeFrame() {
  std::lock_guard<std::mutex> lock(job_->mutex);
  // Leaves an empty image behind, so each frame is handed out at most once.
  return std::exchange(job_->frame, DecodedImage{});
}

bool MjpegStream::started() const {
  std::lock_guard<std::mutex> lock(job_->mutex);
  return job_->started;
}

void MjpegStream::WaitForStoppedStreams(DWORD timeout_ms) {
  std::vector<HANDLE> threads;
  {
    std::lock_guard<std::mutex> lock(g_threads_mutex);
    // Swapping out the whole list lets new streams register while this call waits.
    threads.swap(g_threads);
  }
  const DWORD start = ::GetTickCount();
  for (HANDLE thread : threads) {
    // All threads share one budget. For example, with 1000 ms of which 700 are spent, the next
    // thread gets 300, and later threads get 0.
    const DWORD spent = ::GetTickCount() - start;
    ::WaitForSingleObject(thread, spent >= timeout_ms ? 0 : timeout_ms - spent);
    ::CloseHandle(thread);
  }
}

}  // namespace zeva
