/*
 * Paints a static mock-up of the client's main window in a skinned dialog: a player area with its
 * idle logo page, a splitter and a channel tree drawn from a fixed sample. Painting goes through a
 * memory DC and is copied in one blit. The two list buttons toggle list_hidden_ and resize the
 * window by 208 px; OnSize then places the buttons on the splitter, reshapes the window and
 * invalidates it, and PaintClient reads list_hidden_ to choose the layout.
 */
#include "tools/gallery/client_window.h"

#include "framework/bitmap.h"
#include "framework/gdi.h"
#include "resources/gallery_ids.h"
#include "tools/gallery/paint_helpers.h"

namespace zeva::gallery {
namespace {

constexpr COLORREF kFrameLine = RGB(69, 69, 69);
constexpr COLORREF kTreeText = RGB(205, 205, 205);
constexpr COLORREF kSelectedChannel = RGB(5, 153, 201);
constexpr COLORREF kGroupRow = RGB(53, 53, 53);
constexpr int kRowHeight = 25;

struct Row {
  int depth;  // 0 group, 1 channel
  const char16_t* text;
  // For a group row true means expanded and picks the minus glyph; for a channel row it means
  // selected and draws the highlight.
  bool expanded_or_selected;
};

// Sample catalogue: what the tree shows once the channel list is in.
const Row kRows[] = {
    {0, u"지상파", true},
    {1, u"KBS 1TV", false},
    {1, u"KBS 2TV", false},
    {1, u"MBC", false},
    {1, u"SBS", true},
    {1, u"EBS", false},
    {0, u"뉴스", true},
    {1, u"YTN 24", false},
    {1, u"연합뉴스TV", false},
    {1, u"MBN  VIP", false},
    {0, u"드라마", false},
    {0, u"스포츠", true},
    {1, u"KBS N SPORTS  VIP", false},
    {1, u"MBC SPORTS+  VIP", false},
};

}  // namespace

// clang-format off
ZEVA_BEGIN_MESSAGE_TABLE(ClientWindow)
  {WM_PAINT, &ClientWindow::OnPaint},
  {WM_ERASEBKGND, &ClientWindow::OnEraseBackground},
  {WM_SIZE, &ClientWindow::OnSize},
  {zeva::Command(IDC_GALLERY_HIDE_LIST), &ClientWindow::OnHideList},
  {zeva::Command(IDC_GALLERY_SHOW_LIST), &ClientWindow::OnShowList},
ZEVA_END_MESSAGE_TABLE();
// clang-format on

ClientWindow::ClientWindow()
    : Dialog(IDD_GALLERY_CLIENT), frame_(SkinFrameKind::kClientMain, this) {
  frame_.Attach(*this);
}

BOOL ClientWindow::OnInitDialog() {
  Attach(IDC_GALLERY_HIDE_LIST, hide_list_);
  Attach(IDC_GALLERY_SHOW_LIST, show_list_);
  hide_list_.SetBitmaps(156, 155, 157, 157);
  show_list_.SetBitmaps(159, 158, 160, 160);
  // The list starts shown, so only the hide button is visible.
  show_list_.Show(SW_HIDE);
  SetText(u"Brimel 2011");
  ::SetWindowPos(hwnd(), nullptr, 0, 0, 800, 530, SWP_NOMOVE | SWP_NOZORDER);
  frame_.SetActive(true);
  return TRUE;
}

void ClientWindow::OnCancel() {
  ::PostQuitMessage(0);
  Dialog::OnCancel();
}

void ClientWindow::SetTopmost() {
  ::SetWindowPos(hwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  topmost_ = 1;
}

void ClientWindow::ClearTopmost() {
  ::SetWindowPos(hwnd(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  topmost_ = 0;
}

LRESULT ClientWindow::OnSize(WPARAM, LPARAM lparam) {
  Layout(LOWORD(lparam), HIWORD(lparam));
  // Reshaped on every size change so the shape follows the new size.
  SetRoundedShape(hwnd());
  return 0;
}

void ClientWindow::Layout(int cx, int cy) {
  // Nothing to place until the hide button has been attached as a window.
  if (!hide_list_.IsWindow()) return;
  // Both buttons sit on the splitter, 6 × 9 px and 40 px above the middle: shown, the splitter
  // spans cx − 217 to cx − 210; hidden, cx − 7 to cx.
  hide_list_.Move(cx - 217, cy / 2 - 40, 6, 9);
  show_list_.Move(cx - 8, cy / 2 - 40, 6, 9);
  Invalidate(false);
}

LRESULT ClientWindow::OnHideList(WPARAM, LPARAM) {
  // A repeated command changes nothing; the flag is set before SetSize so the repaint after the
  // resize already leaves out the tree.
  if (list_hidden_) return 0;
  hide_list_.Show(SW_HIDE);
  RECT r = WindowRect();
  list_hidden_ = 1;
  SetSize(r.right - r.left - 208, r.bottom - r.top);
  show_list_.Show(SW_SHOW);
  Invalidate(false);
  return 0;
}

LRESULT ClientWindow::OnShowList(WPARAM, LPARAM) {
  if (!list_hidden_) return 0;
  RECT r = WindowRect();
  list_hidden_ = 0;
  SetSize(r.right - r.left + 208, r.bottom - r.top);
  show_list_.Show(SW_HIDE);
  hide_list_.Show(SW_SHOW);
  Invalidate(false);
  return 0;
}

LRESULT ClientWindow::OnPaint(WPARAM, LPARAM) {
  PaintDC dc(hwnd());
  RECT client = ClientRect();
  // The whole client is drawn off-screen first; if that buffer cannot be made, nothing is drawn.
  MemoryDC buffer(dc, client.right, client.bottom);
  if (!buffer.IsValid()) return 0;
  PaintClient(buffer, client.right, client.bottom);
  buffer.BlitTo(dc);
  return 0;
}

void ClientWindow::PaintClient(HDC dc, int cx, int cy) {
  FillSolidRect(dc, RECT{0, 0, cx, cy}, RGB(0, 0, 0));
  // Shown, the list takes 219 px for splitter, tree and frame; hidden, 9 px remain: cx = 784 gives
  // a 565 px or 775 px player.
  const int player_width = list_hidden_ ? cx - 9 : cx - 219;

  // Player: its blue top strip, then the logo page the player shows idle.
  RECT player{2, 0, 2 + player_width, cy - 3};
  Bitmap strip = LoadBitmapResource(145);
  // The 605 × 16 strip is stretched over the player's full width.
  StretchBitmap(dc, RECT{player.left, 0, player.right, 16}, strip.Get(), 605, 16);
  Font logo = MakeFont(64, FW_BOLD, L"Arial");
  Font hint = MakeFont(15, FW_NORMAL);
  // The logo box ends 10 px below the player's middle; the caption box overlaps its last 16 px and
  // the hint sits 6 px under the caption.
  RECT logo_box{player.left, player.top, player.right, (player.top + player.bottom) / 2 + 10};
  DrawTextCentred(dc, logo_box, u"ZEVA", logo.Get(), kSelectedChannel);
  RECT tv_box{player.left, logo_box.bottom - 16, player.right, logo_box.bottom + 14};
  DrawTextCentred(dc, tv_box, u"인터넷 TV", hint.Get(), RGB(160, 160, 160));
  RECT hint_box{player.left, tv_box.bottom + 6, player.right, tv_box.bottom + 40};
  DrawTextCentred(dc, hint_box, u"오른쪽 채널표에서 채널을 더블클릭하세요", hint.Get(),
                  RGB(110, 110, 110));

  // Splitter between player and tree: the top 7 × 452 of its bitmap.
  Bitmap splitter = LoadBitmapResource(166);
  // Seven pixels wide at player_width + 2, the bitmap stretched to the full height.
  StretchBitmap(dc, RECT{player_width + 2, 0, player_width + 9, cy - 1}, splitter.Get(), 7, 452);

  // The tree fills cx − 210 to cx − 3, right of the splitter, only while the list is shown.
  if (!list_hidden_) PaintTree(dc, RECT{cx - 210, 1, cx - 3, cy - 2});

  // Frame: one line on the left, two on the right with a black line inside them, two along the
  // bottom.
  DrawLine(dc, 1, 0, 1, cy, 1, kFrameLine);
  DrawLine(dc, cx - 2, 0, cx - 2, cy - 1, 2, kFrameLine);
  DrawLine(dc, cx - 3, 0, cx - 3, cy - 1, 1, RGB(0, 0, 0));
  DrawLine(dc, 0, cy - 2, cx, cy - 2, 2, kFrameLine);
}

void ClientWindow::PaintTree(HDC dc, const RECT& area) {
  Bitmap texture = LoadBitmapResource(131);
  // The 58 × 78 texture is stretched under the whole tree area.
  StretchBitmap(dc, area, texture.Get(), 58, 78);
  Bitmap plus = LoadBitmapResource(129);
  Bitmap minus = LoadBitmapResource(130);
  Bitmap channel = LoadBitmapResource(177);
  Bitmap selected_channel = LoadBitmapResource(176);
  Font bold = MakeFont(13, FW_BOLD);
  Font normal = MakeFont(13, FW_NORMAL);

  int y = area.top;
  for (const Row& row : kRows) {
    // Rows are 25 px and come straight from kRows until the area's bottom; a collapsed group only
    // changes its glyph, as the sample lists no channels under it.
    if (y >= area.bottom) break;
    RECT r{area.left, y, area.right, y + kRowHeight - 1};
    // Group text starts 22 px in, channel rows 41 px.
    const int text_left = area.left + (row.depth ? 41 : 22);
    // Top of the 11 px glyph, 7 px below the row's top.
    const int centre = y + (kRowHeight - 11) / 2;
    if (row.depth == 0) {
      FillSolidRect(dc, r, kGroupRow);
      HBITMAP glyph = row.expanded_or_selected ? minus.Get() : plus.Get();
      {
        CompatibleDC source(dc);
        // Magenta is the transparent key of the plus and minus bitmaps.
        SelectScope select(source, glyph);
        ::TransparentBlt(dc, text_left - 11, centre, 11, 11, source, 0, 0, 11, 11,
                         RGB(255, 0, 255));
      }
      DrawTextAt(dc, text_left + 5, y + 6, row.text, bold.Get(), kTreeText);
    } else {
      if (row.expanded_or_selected) {
        // A selected channel gets a dark rounded rectangle with 5 px corners, then a frame line
        // around the row.
        Brush fill = MakeSolidBrush(RGB(50, 50, 50));
        Pen outline = MakePen(PS_SOLID, 1, RGB(50, 50, 50));
        SelectScope use_fill(dc, fill.Get());
        SelectScope use_pen(dc, outline.Get());
        ::RoundRect(dc, r.left + 1, r.top, r.right - 1, r.bottom, 5, 5);
        Brush frame = MakeSolidBrush(kFrameLine);
        ::FrameRect(dc, &r, frame.Get());
      }
      {
        CompatibleDC source(dc);
        SelectScope select(source,
                           row.expanded_or_selected ? selected_channel.Get() : channel.Get());
        ::TransparentBlt(dc, text_left - 20, y + (kRowHeight - 9) / 2, 9, 9, source, 0, 0, 9, 9,
                         RGB(255, 255, 255));
      }
      // Channel text starts 5 px left of text_left.
      DrawTextAt(dc, text_left - 14 + 9, y + 6, row.text, normal.Get(),
                 row.expanded_or_selected ? kSelectedChannel : kTreeText);
    }
    y += kRowHeight;
  }
}

}  // namespace zeva::gallery
