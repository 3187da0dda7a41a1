// The single-instance guard between real processes: this test holds the
// guard (or a main window carrying the property) and starts ZEVA.exe.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "tests/win/test_paths.h"

namespace {

using zeva::testing::BuiltProgram;

struct Process {
  PROCESS_INFORMATION info = {};
  ~Process() {
    if (info.hProcess) {
      if (WaitForSingleObject(info.hProcess, 0) == WAIT_TIMEOUT) TerminateProcess(info.hProcess, 9);
      CloseHandle(info.hProcess);
      CloseHandle(info.hThread);
    }
  }
  bool Start(const std::wstring& path) {
    std::wstring line = L"\"" + path + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    return CreateProcessW(path.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &si, &info);
  }
  bool Ended(DWORD ms) { return WaitForSingleObject(info.hProcess, ms) == WAIT_OBJECT_0; }
};

struct Found {
  DWORD pid;
  HWND box;
};

// A message box of the process: a dialog of class #32770 with the text in
// control 0xFFFF, as the system's message box has it.
HWND WaitForMessageBox(DWORD pid, DWORD ms) {
  for (DWORD waited = 0; waited < ms; waited += 50) {
    Found found = {pid, nullptr};
    EnumWindows(
        [](HWND w, LPARAM l) -> BOOL {
          auto* f = reinterpret_cast<Found*>(l);
          DWORD owner = 0;
          GetWindowThreadProcessId(w, &owner);
          wchar_t cls[64] = {};
          GetClassNameW(w, cls, 64);
          if (owner == f->pid && IsWindowVisible(w) && std::wstring(cls) == L"#32770") {
            f->box = w;
            return FALSE;
          }
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    if (found.box) return found.box;
    Sleep(50);
  }
  return nullptr;
}

std::wstring TextOf(HWND w, int id) {
  wchar_t text[512] = {};
  GetDlgItemTextW(w, id, text, 512);
  return text;
}

std::wstring CaptionOf(HWND w) {
  wchar_t text[256] = {};
  GetWindowTextW(w, text, 256);
  return text;
}

void PressOk(HWND box) { PostMessageW(box, WM_COMMAND, IDOK, 0); }

TEST(SingleInstance, SecondCopyWithoutMainWindowWarnsAndGoesOn) {
  HANDLE guard = CreateSemaphoreW(nullptr, 1, 1, L"ZEVA ");
  ASSERT_NE(guard, nullptr);
  Process zeva;
  ASSERT_TRUE(zeva.Start(BuiltProgram(L"ZEVA.exe")));
  HWND box = WaitForMessageBox(zeva.info.dwProcessId, 20000);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(TextOf(box, 0xFFFF), L"이미 실행중인 응용프로그램이 1개 있지만 메인창을 찾을수 없습니다. ");
  EXPECT_EQ(CaptionOf(box), L"ZEVA");
  if (const char* shot = getenv("ZEVA_SHOT_PAUSE_MS")) Sleep(DWORD(atoi(shot)));
  PressOk(box);
  // It goes on with its own start-up up to its own main window, and ends
  // when that is closed.
  HWND main = nullptr;
  for (int i = 0; i < 400 && !main && !zeva.Ended(0); ++i) {
    Sleep(50);
    for (HWND w = GetTopWindow(nullptr); w; w = GetWindow(w, GW_HWNDNEXT)) {
      DWORD pid = 0;
      GetWindowThreadProcessId(w, &pid);
      if (pid == zeva.info.dwProcessId && GetPropW(w, L"ZEVA ")) main = w;
    }
  }
  EXPECT_NE(main, nullptr);
  if (main) PostMessageW(main, WM_CLOSE, 0, 0);
  EXPECT_TRUE(zeva.Ended(20000));
  CloseHandle(guard);
}

TEST(SingleInstance, SecondCopyRestoresTheFirstCopysMainWindowAndEndsSilently) {
  HANDLE guard = CreateSemaphoreW(nullptr, 1, 1, L"ZEVA ");
  ASSERT_NE(guard, nullptr);
  HWND main = CreateWindowExW(0, L"STATIC", L"first copy", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100,
                              nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(main, nullptr);
  SetPropW(main, L"ZEVA ", reinterpret_cast<HANDLE>(1));
  ShowWindow(main, SW_SHOWMINIMIZED);
  ASSERT_TRUE(IsIconic(main));

  Process zeva;
  ASSERT_TRUE(zeva.Start(BuiltProgram(L"ZEVA.exe")));
  // Our window must keep answering while the other process restores it.
  bool ended = false;
  for (int i = 0; i < 400 && !ended; ++i) {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
    ended = zeva.Ended(50);
  }
  EXPECT_TRUE(ended);
  EXPECT_EQ(WaitForMessageBox(zeva.info.dwProcessId, 0), nullptr);
  EXPECT_FALSE(IsIconic(main));
  RemovePropW(main, L"ZEVA ");
  DestroyWindow(main);
  CloseHandle(guard);
}

TEST(SingleInstance, NameTakenByAnotherKindOfObjectEndsWithTheSemaphoreMessage) {
  // The name is held by a mutex, so no semaphore of that name can be made.
  HANDLE squatter = CreateMutexW(nullptr, FALSE, L"ZEVA ");
  ASSERT_NE(squatter, nullptr);
  Process zeva;
  ASSERT_TRUE(zeva.Start(BuiltProgram(L"ZEVA.exe")));
  HWND box = WaitForMessageBox(zeva.info.dwProcessId, 20000);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(TextOf(box, 0xFFFF), L"세마포어 생성이 안됩니다. 프래그램이 종료되었습니다!  ");
  PressOk(box);
  EXPECT_TRUE(zeva.Ended(20000));
  CloseHandle(squatter);
}

}  // namespace
