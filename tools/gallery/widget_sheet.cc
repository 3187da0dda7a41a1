/*
 * Builds a dialog that shows each image button of kButtonRows three times, in columns for normal,
 * hover and held-down, with a row of link labels below. All of these are child windows created at
 * run time. OnPaint draws only what surrounds them: the dark title band, column headings, row
 * names, separators and a rounded outline. OnNcHitTest lets the band drag the window. The label
 * font made in OnInitDialog is shared by the labels and the painted text.
 */
#include "tools/gallery/widget_sheet.h"

#include <windowsx.h>

#include "framework/gdi.h"
#include "resources/gallery_ids.h"
#include "tools/gallery/paint_helpers.h"

namespace zeva::gallery {
namespace {

constexpr COLORREF kBody = RGB(242, 242, 242);
constexpr COLORREF kBand = RGB(44, 52, 66);
constexpr COLORREF kAccent = RGB(3, 104, 150);
constexpr COLORREF kOutline = RGB(102, 102, 102);
constexpr COLORREF kLink = RGB(48, 96, 129);
constexpr int kSheetWidth = 560;
constexpr int kSheetHeight = 440;
constexpr int kBandHeight = 25;
constexpr int kFirstRow = 64;
constexpr int kRowPitch = 30;
constexpr int kColumns[3] = {250, 350, 450};

// Bitmap ids per state and the button's pixel size; each row is centred inside a 75 × 24 cell.
struct ButtonRow {
  const char16_t* name;
  UINT hover, normal, pressed, disabled;
  int width, height;
};

// Every image button of the suite, with its owner's ids in SetBitmaps order.
const ButtonRow kButtonRows[] = {
    {u"로그인 (로그인 창)", 152, 153, 153, 153, 75, 24},
    {u"绑定 (카드 바인딩)", 212, 213, 212, 212, 45, 22},
    {u"업데이트 (업데이트 안내)", 218, 217, 217, 217, 75, 23},
    {u"나중에 (업데이트 안내)", 220, 219, 219, 219, 75, 23},
    {u"업데이트 (Patchkin)", IDB_PATCHKIN_OFFSET + 132, IDB_PATCHKIN_OFFSET + 131,
     IDB_PATCHKIN_OFFSET + 132, IDB_PATCHKIN_OFFSET + 132, 75, 24},
    {u"종료 (Patchkin)", IDB_PATCHKIN_OFFSET + 134, IDB_PATCHKIN_OFFSET + 133,
     IDB_PATCHKIN_OFFSET + 134, IDB_PATCHKIN_OFFSET + 134, 75, 24},
    {u"닫기 (팝업 창)", 148, 146, 147, 146, 21, 21},
    {u"닫기 (Glimter)", IDB_GLIMTER_OFFSET + 133, IDB_GLIMTER_OFFSET + 131,
     IDB_GLIMTER_OFFSET + 132, IDB_GLIMTER_OFFSET + 133, 21, 21},
    {u"채널표 숨기기 / 보이기", 156, 155, 157, 157, 6, 9},
};

}  // namespace

// clang-format off
ZEVA_BEGIN_MESSAGE_TABLE(WidgetSheet)
  {WM_PAINT, &WidgetSheet::OnPaint},
  {WM_ERASEBKGND, &WidgetSheet::OnEraseBackground},
  {WM_NCHITTEST, &WidgetSheet::OnNcHitTest},
ZEVA_END_MESSAGE_TABLE();
// clang-format on

WidgetSheet::WidgetSheet() : Dialog(IDD_GALLERY_SHEET) {}

HWND WidgetSheet::MakeChild(const wchar_t* class_name, const wchar_t* text, DWORD style, int x,
                            int y, int width, int height, UINT id) {
  return ::CreateWindowExW(0, class_name, text, WS_CHILD | WS_VISIBLE | style, x, y, width, height,
                           hwnd(), reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)),
                           ::GetModuleHandleW(nullptr), nullptr);
}

BOOL WidgetSheet::OnInitDialog() {
  SetText(u"ZEVA widgets");
  ::SetWindowPos(hwnd(), nullptr, 0, 0, kSheetWidth, kSheetHeight, SWP_NOMOVE | SWP_NOZORDER);
  SetRoundedShape(hwnd());
  // The sheet mixes Hangul with the card dialog's Chinese: a pan-CJK face.
  label_font_ = MakeFont(12, FW_NORMAL, L"Noto Sans CJK KR");

  // Child ids start at 2000 and rise by one per control, buttons first and then labels, so the 27
  // buttons and 3 labels each get their own id.
  UINT id = 2000;
  int y = kFirstRow;
  for (const ButtonRow& row : kButtonRows) {
    for (int column = 0; column < 3; ++column) {
      // Centring in the cell: a 21-pixel close button in column 0 sits at 250 + (75 - 21) / 2 =
      // 277, with its top at y + (24 - 21) / 2 = y + 1.
      const int x = kColumns[column] + (75 - row.width) / 2;
      const int top = y + (24 - row.height) / 2;
      auto button = std::make_unique<CControlButton>();
      HWND hwnd_button =
          MakeChild(L"BUTTON", L"", BS_PUSHBUTTON, x, top, row.width, row.height, id++);
      button->Subclass(hwnd_button);
      button->SetBitmaps(row.hover, row.normal, row.pressed, row.disabled);
      // The sheet shows each state for good: a resting mouse, a held button.
      if (column >= 1) button->SendMessage(WM_MOUSEHOVER, 0, 0);
      // Column 2 adds the pushed state on top of the hover message that columns 1 and 2 both
      // received.
      if (column == 2) button->SendMessage(BM_SETSTATE, TRUE, 0);
      // The vector keeps each subclassing object alive for as long as the sheet.
      buttons_.push_back(std::move(button));
    }
    y += kRowPitch;
  }

  struct LinkRow {
    const wchar_t* text;
    int x, width;
  };
  const LinkRow links[] = {{L"비밀번호 찾기 ", 24, 120},
                           {L"신규회원 가입 ", 170, 120},
                           {L"去购买电视直播套餐点卡", 316, 200}};
  // Links sit 40 pixels below the last button row: 64 + 9 × 30 + 40 = 374, inside the 440-pixel
  // sheet.
  const int link_y = kFirstRow + static_cast<int>(std::size(kButtonRows)) * kRowPitch + 40;
  for (const LinkRow& link : links) {
    auto label = std::make_unique<CLinkLabel>();
    HWND hwnd_label =
        MakeChild(L"STATIC", link.text, SS_LEFT, link.x, link_y, link.width, 18, id++);
    ::SendMessageW(hwnd_label, WM_SETFONT, reinterpret_cast<WPARAM>(label_font_.Get()), FALSE);
    label->Subclass(hwnd_label);
    label->SetTextColor(kLink);
    label->SetUnderline(1, kLink);
    // The fill colour matches kBody, so the label's background merges with the painted sheet.
    label->SetFillColor(kBody);
    labels_.push_back(std::move(label));
  }
  return TRUE;
}

void WidgetSheet::OnCancel() {
  ::PostQuitMessage(0);
  Dialog::OnCancel();
}

LRESULT WidgetSheet::OnNcHitTest(WPARAM wparam, LPARAM lparam) {
  // Dragged by its title band, as the pop-up dialogs are.
  LRESULT hit = Default();
  RECT r = WindowRect();
  const int y = GET_Y_LPARAM(lparam) - r.top;
  if (hit == HTCLIENT && y > 0 && y < kBandHeight) return HTCAPTION;
  return hit;
}

LRESULT WidgetSheet::OnPaint(WPARAM, LPARAM) {
  PaintDC dc(hwnd());
  RECT client = ClientRect();
  FillSolidRect(dc, client, kBody);
  FillSolidRect(dc, RECT{0, 0, client.right, kBandHeight}, kBand);
  FillSolidRect(dc, RECT{0, kBandHeight, client.right, kBandHeight + 2}, kAccent);
  Font title = MakeFont(13, FW_BOLD);
  Font heading = MakeFont(12, FW_BOLD, L"Noto Sans CJK KR");
  DrawTextAt(dc, 12, 6, u"ZEVA  위젯 갤러리", title.Get(), RGB(255, 255, 255));
  DrawTextAt(dc, 150, 7, u"CControlButton · CLinkLabel", label_font_.Get(), RGB(170, 185, 205));

  // Each heading box spans the 75-pixel button cell, from 26 to 8 pixels above the first row.
  const char16_t* const headings[3] = {u"보통", u"마우스 오버", u"누름"};
  for (int column = 0; column < 3; ++column) {
    RECT box{kColumns[column], kFirstRow - 26, kColumns[column] + 75, kFirstRow - 8};
    DrawTextCentred(dc, box, headings[column], heading.Get(), RGB(60, 60, 60));
  }
  DrawLine(dc, 20, kFirstRow - 6, client.right - 20, kFirstRow - 6, 1, RGB(210, 210, 210));
  int y = kFirstRow;
  for (const ButtonRow& row : kButtonRows) {
    DrawTextAt(dc, 24, y + 5, row.name, label_font_.Get(), RGB(40, 40, 40));
    y += kRowPitch;
  }
  // Here y stands just below the last row, at 64 + 9 × 30 = 334, so the separator and the
  // CLinkLabel heading follow the table.
  DrawLine(dc, 20, y + 4, client.right - 20, y + 4, 1, RGB(210, 210, 210));
  DrawTextAt(dc, 24, y + 12, u"CLinkLabel", heading.Get(), RGB(60, 60, 60));

  // The pop-up dialogs' grey outline.
  Pen outline = MakePen(PS_SOLID, 1, kOutline);
  SelectScope use_pen(dc, outline.Get());
  // The null brush keeps RoundRect from filling over what was painted before, so only the outline
  // is drawn.
  SelectScope use_brush(dc, ::GetStockObject(NULL_BRUSH));
  ::RoundRect(dc, 0, 0, client.right, client.bottom, 5, 5);
  return 0;
}

}  // namespace zeva::gallery
