// A main window of the client against a demo service of the test's own: the
// program directory is laid out as the installation has it (config.ini with
// the enciphered service address, the logo page), then CMainDlg is created
// off-screen without a modal loop, so the test pumps its messages itself.
#pragma once

#include <gtest/gtest.h>
#include <ole2.h>
#include <windows.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "client/config.h"
#include "client/main_dlg.h"
#include "client/text_cipher.h"
#include "demo_service_fixture.h"
#include "framework/gdi.h"
#include "framework/inet.h"

namespace zeva::testing {

// Runs this thread's messages until `done` holds or `timeout_ms` has passed.
inline bool PumpUntil(const std::function<bool()>& done, DWORD timeout_ms = 10000) {
  const DWORD start = ::GetTickCount();
  for (;;) {
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
    if (done()) return true;
    if (::GetTickCount() - start >= timeout_ms) return false;
    ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
  }
}

// Wine's shell starts its tray window with the desktop, a moment after the
// first window of a session; icons added before it are refused.
inline bool WaitForShellTray() {
  return PumpUntil([] { return ::FindWindowW(L"Shell_TrayWnd", nullptr) != nullptr; }, 10000);
}

inline void PumpFor(DWORD ms) {
  PumpUntil([] { return false; }, ms);
}

// The colour of a pixel of a window's client area, painted by the window
// itself into a memory surface (WM_PRINTCLIENT).
inline COLORREF PrintedPixel(HWND window, int x, int y) {
  RECT client{};
  ::GetClientRect(window, &client);
  ClientDC screen(window);
  MemoryDC surface(screen, client.right, client.bottom);
  ::SendMessageW(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(surface.Get()),
                 PRF_CLIENT | PRF_CHILDREN);
  return surface.Pixel(x, y);
}

inline bool Near(COLORREF a, COLORREF b, int tolerance) {
  return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance &&
         std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
         std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

class MainWindowFixture : public DemoServiceFixture {
 protected:
  void SetUp() override {
    // As the client's start-up does: the player decodes pictures through COM.
    ole_ = SUCCEEDED(::OleInitialize(nullptr));
    WaitForShellTray();
    DemoServiceFixture::SetUp();
    if (HasFatalFailure()) return;
    session_.program_directory = ProgramDirectory();
    LayOutProgram();
  }

  void TearDown() override {
    main_.reset();
    DemoServiceFixture::TearDown();
    if (ole_) ::OleUninitialize();
  }

  void LayOutProgram() {
    const Text dir = session_.program_directory;
    const Text url = AsciiToText(url_);
    WriteConfigValue(dir, kConfigSection, u"ServerUrl", EncipherText(url + u"/tv"), kConfigFile);
    WriteConfigValue(dir, kConfigSection, u"TvProgram", u"program.action?type=3", kConfigFile);
    WriteConfigValue(dir, kConfigSection, u"HomePage", url + u"/web/home.html", kConfigFile);
    WriteConfigValue(dir, kConfigSection, u"FeedBack", url + u"/web/feedback.html", kConfigFile);
    const std::wstring resources = ToWine(ZEVA_SOURCE_DIR) + L"\\resources\\";
    const std::wstring program(WinView(dir));
    for (const wchar_t* name : {L"logo.html", L"logo.png"}) {
      std::filesystem::copy_file(resources + name, program + L"\\" + name,
                                 std::filesystem::copy_options::overwrite_existing);
    }
  }

  // Creates the main window (authorisation, download and tree included) and
  // moves it off the shared screen.
  CMainDlg& CreateMain() {
    main_ = std::make_unique<CMainDlg>(session_, WinInetFactory());
    EXPECT_TRUE(main_->Create(nullptr));
    ::SetWindowPos(main_->hwnd(), nullptr, -4000, -3000, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ::ShowWindow(main_->hwnd(), SW_SHOWNOACTIVATE);
    PumpFor(50);
    // A big catalogue's channels arrive in slices after the window is up.
    EXPECT_TRUE(PumpUntil([&] { return main_->tree().filled(); }, 60000))
        << "the tree never filled";
    return *main_;
  }

  // The tree item with that label (a group's or a channel's), or nullptr.
  HTREEITEM FindItem(TextView text) {
    HWND tree = main_->tree().hwnd();
    for (HTREEITEM group = TreeView_GetRoot(tree); group;
         group = TreeView_GetNextSibling(tree, group)) {
      if (main_->tree().ItemText(group) == text) return group;
      for (HTREEITEM item = TreeView_GetChild(tree, group); item;
           item = TreeView_GetNextSibling(tree, item)) {
        if (main_->tree().ItemText(item) == text) return item;
      }
    }
    return nullptr;
  }
  void DoubleClick(HTREEITEM item) {
    TreeView_SelectItem(main_->tree().hwnd(), item);
    main_->tree().SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
  }
  // A child's window rectangle in the main window's client coordinates.
  RECT ChildRect(HWND child) {
    RECT r{};
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, main_->hwnd(), reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
  CDsopocx& Player() { return main_->player()->player(); }

  // Runs this thread's messages as the main window's own loop does
  // (Dialog::DoModal): each is shown to its PreTranslateMessage first, then
  // to the dialog manager.
  bool PumpMainLoopUntil(const std::function<bool()>& done, DWORD timeout_ms = 10000) {
    const DWORD start = ::GetTickCount();
    for (;;) {
      MSG msg;
      while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (main_ && main_->IsWindow() && main_->PreTranslateMessage(msg)) continue;
        if (main_ && main_->IsWindow() && ::IsDialogMessageW(main_->hwnd(), &msg)) continue;
        ::TranslateMessage(&msg);
        ::DispatchMessageW(&msg);
      }
      if (done()) return true;
      if (::GetTickCount() - start >= timeout_ms) return false;
      ::MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
  }
  void PumpMainLoopFor(DWORD ms) {
    PumpMainLoopUntil([] { return false; }, ms);
  }

  // The request log's paths, in order, without the control requests.
  std::vector<std::string> LoggedPaths() {
    std::vector<std::string> paths;
    const std::string log = Fetch("/control/log");
    size_t at = 0;
    while ((at = log.find("\"path\":\"", at)) != std::string::npos) {
      at += 8;
      const size_t end = log.find('"', at);
      paths.push_back(log.substr(at, end - at));
      at = end;
    }
    return paths;
  }

  SessionState session_;
  std::unique_ptr<CMainDlg> main_;
  bool ole_ = false;
};

}  // namespace zeva::testing
