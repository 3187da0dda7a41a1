// The GDI+ session of the process: started once at start-up, shut down when
// the program's window has ended.
#pragma once

#include <windows.h>

namespace zeva {

class GraphicsLibrary {
 public:
  // Starts GDI+ version 1 with no debug callback, its own background thread
  // and the external codecs.
  GraphicsLibrary();
  GraphicsLibrary(const GraphicsLibrary&) = delete;
  GraphicsLibrary& operator=(const GraphicsLibrary&) = delete;
  ~GraphicsLibrary();

  bool started() const { return token_ != 0; }

 private:
  ULONG_PTR token_ = 0;
};

}  // namespace zeva
