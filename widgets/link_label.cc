#include "widgets/link_label.h"

#include <string>

#include "framework/gdi.h"

namespace zeva {
namespace {

// Cursor 106 of winhlp32.exe is the classic pointing hand of help links.
constexpr int kWinHelpHandCursor = 106;

}  // namespace

// clang-format off
ZEVA_BEGIN_MESSAGE_TABLE(CLinkLabel)
  {WM_PAINT, &CLinkLabel::OnPaint},
  {WM_PRINTCLIENT, &CLinkLabel::OnPrintClient},
  {WM_SETCURSOR, &CLinkLabel::OnSetCursor},
ZEVA_END_MESSAGE_TABLE();
// clang-format on

void CLinkLabel::SetTextColor(COLORREF colour) { text_colour_ = colour; }

void CLinkLabel::SetUnderline(int flag, COLORREF colour) {
  underline_ = flag ? 1 : 0;
  underline_colour_ = colour;
}

void CLinkLabel::PreSubclassWindow() {
  ModifyStyle(0, SS_NOTIFY);  // clicks reach the owner as STN_CLICKED
  LoadHandCursor();
}

void CLinkLabel::LoadHandCursor() {
  own_cursor_.Reset();
  hand_cursor_ = nullptr;
  wchar_t directory[MAX_PATH] = {};
  UINT length = ::GetWindowsDirectoryW(directory, MAX_PATH);
  if (length > 0 && length < MAX_PATH) {
    std::wstring path = std::wstring(directory, length) + L"\\winhlp32.exe";
    ScopedModule module(::LoadLibraryExW(
        path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    if (module) {
      ScopedCursor loaded(static_cast<HCURSOR>(::LoadImageW(
          module.Get(), MAKEINTRESOURCEW(kWinHelpHandCursor), IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE)));
      // A copy of our own stays valid once the file is let go.
      if (loaded) own_cursor_.Reset(static_cast<HCURSOR>(::CopyIcon(loaded.Get())));
    }
  }
  hand_cursor_ = own_cursor_ ? own_cursor_.Get() : ::LoadCursorW(nullptr, IDC_HAND);
}

void CLinkLabel::Paint(HDC dc) const {
  SaveDCScope saved(dc);
  HFONT font = GetFont();
  if (font) ::SelectObject(dc, font);
  ::SetTextColor(dc, text_colour_);
  ::SetBkMode(dc, TRANSPARENT);

  RECT client = ClientRect();
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(dc, &metrics);
  const int h = metrics.tmHeight;
  const int a = metrics.tmAveCharWidth;
  const int top = client.top + (client.bottom - client.top - h) / 2;

  Text text = GetText();
  if (!text.empty()) {
    ::TextOutW(dc, 4, top, WinStr(text), static_cast<int>(text.size()));
  }
  if (underline_) {
    // The length is estimated, not measured: it may run past the text or stop short.
    const int n = static_cast<int>(text.size());
    Pen pen = MakePen(PS_SOLID, 1, underline_colour_);
    SelectScope select(dc, pen.Get());
    ::MoveToEx(dc, 4, top + h, nullptr);
    ::LineTo(dc, 4 + n * a + 35, top + h);
  }
}

LRESULT CLinkLabel::OnPaint(WPARAM, LPARAM) {
  PaintDC dc(hwnd());
  Paint(dc);
  return 0;
}

LRESULT CLinkLabel::OnPrintClient(WPARAM wparam, LPARAM) {
  Paint(reinterpret_cast<HDC>(wparam));
  return 0;
}

LRESULT CLinkLabel::OnSetCursor(WPARAM, LPARAM) {
  if (!hand_cursor_) return Default();
  ::SetCursor(hand_cursor_);
  return TRUE;
}

}  // namespace zeva
