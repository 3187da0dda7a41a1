// Tooltip controls. ToolTip's tools are child windows of its owner; the owner
// hands it its messages (RelayEvent, from PreTranslateMessage). CRectToolTip's
// tools are rectangles of its parent's client area; it subclasses the parent
// itself, so nothing needs relaying.
#pragma once

// <windows.h> comes first: the other Windows headers build on it.
// clang-format off
#include <windows.h>
#include <commctrl.h>
// clang-format on

#include "base/text.h"
#include "framework/handle.h"

namespace zeva {

class ToolTip {
 public:
  ToolTip() = default;
  ToolTip(const ToolTip&) = delete;
  ToolTip& operator=(const ToolTip&) = delete;
  virtual ~ToolTip() = default;

  // Creates the control for `owner`, destroying one created before.
  bool Create(HWND owner, DWORD style = TTS_ALWAYSTIP);
  void Destroy();
  HWND hwnd() const { return window_.Get(); }
  HWND owner() const { return owner_; }
  bool IsValid() const { return window_.IsValid(); }

  void Activate(bool active) const;
  // A child window of the owner as a tool.
  bool AddTool(HWND tool, TextView text) const;
  int ToolCount() const;
  // Passes mouse messages to the control so that it can show and hide tips.
  void RelayEvent(const MSG& msg) const;

 protected:
  ScopedWindow window_;
  HWND owner_ = nullptr;
};

class CRectToolTip : public ToolTip {
 public:
  // A rectangle of the parent's client area, in client coordinates, as tool `id`.
  bool AddTool(UINT id, const RECT& rect, TextView text) const;
  // The rectangle and the text of tool `id`, false when there is none.
  bool GetTool(UINT id, RECT* rect, Text* text) const;
};

}  // namespace zeva
