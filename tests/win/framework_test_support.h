// Helpers of the framework and widget tests: pictures made in memory or
// written as files, an off-screen place for windows, message pumping.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "framework/gdi.h"

namespace zeva::testing {

// Windows under test stay off the shared display: screenshots of other
// programs run on the same Xvfb.
inline constexpr int kOffScreenX = -4000;
inline constexpr int kOffScreenY = -3000;

// A bitmap of one colour, made in memory.
inline Bitmap MakeSolidBitmap(int width, int height, COLORREF colour) {
  HDC screen = ::GetDC(nullptr);
  Bitmap bitmap(::CreateCompatibleBitmap(screen, width, height));
  ::ReleaseDC(nullptr, screen);
  CompatibleDC dc;
  {
    SelectScope select(dc, bitmap.Get());
    RECT all{0, 0, width, height};
    FillSolidRect(dc, all, colour);
  }
  return bitmap;
}

// Writes a 24-bit bottom-up .bmp of one colour, as the skin files are.
inline bool WriteSolidBmp(const std::wstring& path, int width, int height, COLORREF colour) {
  const int row = (width * 3 + 3) & ~3;
  const uint32_t image_size = static_cast<uint32_t>(row * height);
  std::vector<uint8_t> data(54 + image_size, 0);
  auto put16 = [&](size_t at, uint16_t v) {
    data[at] = v & 0xFF;
    data[at + 1] = v >> 8;
  };
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) data[at + i] = (v >> (8 * i)) & 0xFF;
  };
  data[0] = 'B';
  data[1] = 'M';
  put32(2, static_cast<uint32_t>(data.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(width));
  put32(22, static_cast<uint32_t>(height));
  put16(26, 1);
  put16(28, 24);
  put32(34, image_size);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      size_t at = 54 + static_cast<size_t>(y) * row + static_cast<size_t>(x) * 3;
      data[at] = GetBValue(colour);
      data[at + 1] = GetGValue(colour);
      data[at + 2] = GetRValue(colour);
    }
  }
  HANDLE file = ::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  BOOL ok = ::WriteFile(file, data.data(), static_cast<DWORD>(data.size()), &written, nullptr);
  ::CloseHandle(file);
  return ok && written == data.size();
}

// Runs the messages already waiting in this thread's queue.
inline void PumpMessages() {
  MSG msg;
  while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    ::TranslateMessage(&msg);
    ::DispatchMessageW(&msg);
  }
}

// A fresh directory under the temporary folder, made the current directory
// for the life of the object and removed (with its files) afterwards.
class ScopedWorkDirectory {
 public:
  ScopedWorkDirectory() {
    wchar_t previous[MAX_PATH] = {};
    ::GetCurrentDirectoryW(MAX_PATH, previous);
    previous_ = previous;
    wchar_t temp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, temp);
    path_ = std::wstring(temp) + L"zeva-widgets-" + std::to_wstring(::GetCurrentProcessId()) +
            L"-" + std::to_wstring(counter_++);
    ::CreateDirectoryW(path_.c_str(), nullptr);
    ::SetCurrentDirectoryW(path_.c_str());
  }
  ScopedWorkDirectory(const ScopedWorkDirectory&) = delete;
  ScopedWorkDirectory& operator=(const ScopedWorkDirectory&) = delete;
  ~ScopedWorkDirectory() {
    ::SetCurrentDirectoryW(previous_.c_str());
    RemoveTree(path_);
  }
  const std::wstring& path() const { return path_; }

 private:
  static void RemoveTree(const std::wstring& dir) {
    WIN32_FIND_DATAW found;
    HANDLE find = ::FindFirstFileW((dir + L"\\*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        std::wstring full = dir + L"\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          RemoveTree(full);
        } else {
          ::DeleteFileW(full.c_str());
        }
      } while (::FindNextFileW(find, &found));
      ::FindClose(find);
    }
    ::RemoveDirectoryW(dir.c_str());
  }

  static inline int counter_ = 0;
  std::wstring previous_;
  std::wstring path_;
};

}  // namespace zeva::testing
