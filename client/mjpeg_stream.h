// One live MJPEG stream read on a worker thread: HTTP through WinInet, parts
// split as they arrive, each picture decoded with WIC. The thread reports to
// a window by posting it a message; the window takes the newest picture when
// it gets round to it. Nothing here ever blocks the window's thread.
#pragma once

#include <windows.h>
#include <wininet.h>

#include <memory>
#include <mutex>

#include "base/text.h"
#include "client/wic_image.h"

namespace zeva {

enum class StreamEvent : int {
  kConnecting,
  kPlaying,         // a new picture is waiting
  kCannotConnect,   // no connection, or the server answered with an error
  kNotAStream,      // the answer is not multipart/x-mixed-replace
  kLost,            // the stream ended or broke after it had started
};

class MjpegStream {
 public:
  // Starts reading `url`; `message` is posted to `window` with wparam =
  // `generation` and lparam = a StreamEvent.
  MjpegStream(HWND window, UINT message, uintptr_t generation, Text url);
  // Stops at once: the thread is told to end and its connection is closed;
  // it goes away on its own.
  ~MjpegStream();
  MjpegStream(const MjpegStream&) = delete;
  MjpegStream& operator=(const MjpegStream&) = delete;

  uintptr_t generation() const;
  // The newest picture, once; empty when none came since the last call.
  DecodedImage TakeFrame();
  bool started() const;

  // Waits at most `timeout_ms` for the threads of streams already stopped
  // (at program end, so that none is cut off inside WinInet).
  static void WaitForStoppedStreams(DWORD timeout_ms);

  struct Job;

 private:
  std::shared_ptr<Job> job_;
};

}  // namespace zeva
