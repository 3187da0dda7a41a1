// Message tables: a window class lists the messages, commands and notifications
// it handles as {key, handler}. Dispatch walks the table in order and calls the
// first entry whose key matches; a window class chains to its base class's
// table when none does.
//
//   class CFooDlg : public zeva::Dialog {
//     ...
//     ZEVA_MESSAGE_TABLE(CFooDlg, zeva::Dialog);
//    private:
//     LRESULT OnPaint(WPARAM, LPARAM);
//     LRESULT OnBrowse(WPARAM, LPARAM);
//   };
//
//   // in the .cc (clang-format cannot lay out the macros: keep it away)
//   // clang-format off
//   ZEVA_BEGIN_MESSAGE_TABLE(CFooDlg)
//     {WM_PAINT, &CFooDlg::OnPaint},
//     {zeva::Command(1005), &CFooDlg::OnBrowse},
//     {zeva::Notify(1000, NM_DBLCLK), &CFooDlg::OnTreeDoubleClick},
//   ZEVA_END_MESSAGE_TABLE();
//   // clang-format on
//
// A handler's return value is the message's result. A handler that wants the
// default processing as well calls Default() itself, where it wants it.
#pragma once

#include <windows.h>

#include <span>

namespace zeva {

// Messages the parent reflects back to the child control that sent them carry
// this offset, so a control's table can tell "my own WM_COMMAND" from "the
// notification I sent, coming back".
inline constexpr UINT kReflectBase = WM_USER + 0x1C00;
inline constexpr UINT kAny = 0xFFFFFFFFu;

struct MessageKey {
  constexpr MessageKey(UINT message) : message(message) {}  // NOLINT: tables read better
  constexpr MessageKey(UINT message, UINT id, UINT code) : message(message), id(id), code(code) {}

  UINT message;
  UINT id = kAny;    // control id of WM_COMMAND/WM_NOTIFY, timer id, system command
  UINT code = kAny;  // notification code of WM_COMMAND/WM_NOTIFY
};

// WM_COMMAND from control or menu item `id`, with any or one notification code.
constexpr MessageKey Command(UINT id, UINT code = kAny) { return {WM_COMMAND, id, code}; }
// WM_NOTIFY from control `id` with notification `code`.
constexpr MessageKey Notify(UINT id, UINT code) { return {WM_NOTIFY, id, code}; }
// WM_TIMER of timer `id`.
constexpr MessageKey TimerTick(UINT id) { return {WM_TIMER, id, kAny}; }
// WM_SYSCOMMAND `command` (compared without the four low bits the system uses).
constexpr MessageKey SysCommand(UINT command) { return {WM_SYSCOMMAND, command & 0xFFF0u, kAny}; }
// A message the parent reflected to this control: WM_DRAWITEM, WM_MEASUREITEM,
// WM_CTLCOLOR*, or a WM_COMMAND/WM_NOTIFY notification with `code`.
constexpr MessageKey Reflected(UINT message, UINT code = kAny) {
  return {kReflectBase + message, kAny, code};
}

bool KeyMatches(const MessageKey& key, UINT message, WPARAM wparam, LPARAM lparam);

template <typename T>
struct MessageEntry {
  MessageKey key;
  LRESULT (T::*handler)(WPARAM, LPARAM);
};

template <typename T>
bool DispatchMessageTable(T& window, std::span<const MessageEntry<T>> table, UINT message,
                          WPARAM wparam, LPARAM lparam, LRESULT& result) {
  for (const MessageEntry<T>& entry : table) {
    if (KeyMatches(entry.key, message, wparam, lparam)) {
      result = (window.*entry.handler)(wparam, lparam);
      return true;
    }
  }
  return false;
}

}  // namespace zeva

// Inside the class body: declares the table and the dispatch that chains to Base.
#define ZEVA_MESSAGE_TABLE(Class, Base)                                                        \
 protected:                                                                                    \
  bool ProcessMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) override {  \
    return ::zeva::DispatchMessageTable<Class>(*this, MessageTable(), message, wparam, lparam, \
                                               result) ||                                      \
           Base::ProcessMessage(message, wparam, lparam, result);                              \
  }                                                                                            \
                                                                                               \
 private:                                                                                      \
  static std::span<const ::zeva::MessageEntry<Class>> MessageTable()

// In the .cc: the entries of Class's table, in the order they are tried.
#define ZEVA_BEGIN_MESSAGE_TABLE(Class)                                \
  std::span<const ::zeva::MessageEntry<Class>> Class::MessageTable() { \
    static const ::zeva::MessageEntry<Class> kEntries[] = {
#define ZEVA_END_MESSAGE_TABLE() \
  }                              \
  ;                              \
  return kEntries;               \
  }
