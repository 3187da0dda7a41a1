// CTrayIcon: the client's icon in the notification area. A right click opens
// the tray menu, a left click or double-click brings the main window back,
// and hovering shows a tip. When the taskbar is created again (Explorer
// restarted) the icon is added again.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include "base/text.h"
#include "framework/window.h"

namespace zeva {

inline constexpr UINT WM_TRAY_NOTIFY = WM_USER + 110;

class CTrayIcon : public MessageHook {
 public:
  // The record version with a 128-character tip, as the shell has long taken it.
  static constexpr DWORD kRecordSize = 952;

  CTrayIcon();
  ~CTrayIcon() override;
  CTrayIcon(const CTrayIcon&) = delete;
  CTrayIcon& operator=(const CTrayIcon&) = delete;

  // Adds the icon; false without effect for a system older than version 4 or
  // an owner that is not a window. The tip is cut to 127 characters.
  bool CreateIcon(HWND owner, UINT callback_message, TextView tip, HICON icon, UINT id);
  bool SetTipText(TextView tip);
  void RemoveIcon();
  // The owner's callback message: 1 when handled, 0 for another icon id.
  virtual LRESULT HandleNotification(WPARAM wparam, LPARAM lparam);

  bool enabled() const { return enabled_; }
  Text tip() const;
  const NOTIFYICONDATAW& record() const { return data_; }

  // Sees the owner's messages for "TaskbarCreated"; the owner adds this hook.
  bool HookMessage(Window& window, UINT message, WPARAM wparam, LPARAM lparam,
                   LRESULT& result) override;

 private:
  void SetTip(TextView tip);
  void ShowMenu();

  bool enabled_ = false;
  // CreateIcon was asked for with a valid owner: a taskbar that comes (back)
  // later gets the icon even when the first add found none.
  bool wanted_ = false;
  NOTIFYICONDATAW data_{};
  UINT taskbar_created_;
};

}  // namespace zeva
