/*
 * Fills an empty caption from the current application's name, or from AppNameOf(nullptr) when
 * there is none, then shows the box.
 */
#include "framework/message_box.h"

#include "framework/application.h"

namespace zeva {

int ShowMessage(HWND owner, TextView text, UINT type, TextView caption) {
  Text caption_text(caption);
  if (caption_text.empty()) {
    Application* app = Application::Current();
    caption_text = app ? app->AppName() : AppNameOf(nullptr);
  }
  const Text body(text);
  return MessageBoxW(owner, WinStr(body), WinStr(caption_text), type);
}

}  // namespace zeva
