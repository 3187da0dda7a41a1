/*
 * Subclasses a tree view and paints every visible row itself into an off-screen surface: top-level
 * and parent rows as flat bands with an expand glyph, channel rows with a rounded highlight when
 * selected or hovered, each with optional bitmaps from decor_. Items come in through
 * InsertDecoratedItem, which stores the caller's data as lParam and the item's bitmaps in decor_.
 * Choosing a channel (double-click, the context menu's Play, PlayChannelItem) goes through
 * ChooseItem, which records the label in the session, stores the channel and item, then posts
 * WM_PLAY_CHANNEL to the parent, which reads them when the message arrives. Row width follows the
 * horizontal scroll range through UpdateRowExtent, refreshed on attaching and on every resize.
 * OnDestroy forgets every stored handle before the items go.
 */
#include "client/channel_tree_ctrl.h"

#include <windowsx.h>

#include <algorithm>
#include <string>

#include "client/menu_ex.h"
#include "framework/bitmap.h"
#include "resources/zeva_ids.h"

namespace zeva {
namespace {

// Offsets from the text rectangle the tree reports: group text sits 5 pixels right of it, while
// channel text (-14) and item bitmaps (-20) start to its left.
constexpr int kGroupTextOffset = 5;
constexpr int kChannelTextOffset = -14;
constexpr int kItemBitmapOffset = -20;

}  // namespace

Font MakeChannelListFont(int height, int weight) {
  // A width of 0 lets GDI choose the character width for the height; every list font is Arial at
  // proof quality.
  return Font(::CreateFontW(height, 0, 0, 0, weight, FALSE, FALSE, FALSE, 0, 0, 0, PROOF_QUALITY,
                            FF_SWISS, L"Arial"));
}

CChannelTreeCtrl::CChannelTreeCtrl()
    : bold_font_(MakeChannelListFont(kFontHeight, FW_BOLD)),
      normal_font_(MakeChannelListFont(kFontHeight, FW_NORMAL)) {}

CChannelTreeCtrl::~CChannelTreeCtrl() {
  // The image list is a raw handle, so it is released here by hand.
  if (glyphs_) ImageList_Destroy(glyphs_);
}

// clang-format off
ZEVA_BEGIN_MESSAGE_TABLE(CChannelTreeCtrl)
  {WM_PAINT, &CChannelTreeCtrl::OnPaint},
  {WM_PRINTCLIENT, &CChannelTreeCtrl::OnPrintClient},
  {WM_ERASEBKGND, &CChannelTreeCtrl::OnEraseBackground},
  {WM_SIZE, &CChannelTreeCtrl::OnSize},
  {WM_MOUSEMOVE, &CChannelTreeCtrl::OnMouseMove},
  {WM_VSCROLL, &CChannelTreeCtrl::OnVScroll},
  {WM_MOUSEWHEEL, &CChannelTreeCtrl::OnMouseWheel},
  {WM_MBUTTONUP, &CChannelTreeCtrl::OnMButtonUp},
  {WM_LBUTTONDBLCLK, &CChannelTreeCtrl::OnLButtonDoubleClick},
  {Command(ID_TREE_PLAY), &CChannelTreeCtrl::OnPlayCommand},
  {Reflected(WM_NOTIFY, NM_RCLICK), &CChannelTreeCtrl::OnRightClick},
  {Reflected(WM_NOTIFY, NM_CLICK), &CChannelTreeCtrl::OnClick},
  {Reflected(WM_NOTIFY, NM_DBLCLK), &CChannelTreeCtrl::OnClick},
  {WM_DESTROY, &CChannelTreeCtrl::OnDestroy},
  {kFillSliceMessage, &CChannelTreeCtrl::OnFillSlice},
  {TimerTick(kFillTimer), &CChannelTreeCtrl::OnFillSlice},
ZEVA_END_MESSAGE_TABLE();
// clang-format on

void CChannelTreeCtrl::PreSubclassWindow() {
  // A tree view rounds an odd item height down to an even one unless told
  // otherwise; the rows and their pictures are laid out for 25.
  ModifyStyle(0, TVS_NONEVENHEIGHT);
  // Set before UpdateRowExtent so the extent is measured on the final row layout.
  TreeView_SetItemHeight(hwnd(), kItemHeight);
  UpdateRowExtent();
}

bool CChannelTreeCtrl::SetGlyphBitmaps(UINT collapsed_id, UINT expanded_id, COLORREF mask) {
  Bitmap collapsed = LoadBitmapResource(collapsed_id);
  Bitmap expanded = LoadBitmapResource(expanded_id);
  // Both states are needed: PaintRow draws whichever one matches the row at the same spot.
  if (!collapsed || !expanded) return false;
  const SIZE a = BitmapSize(collapsed.Get());
  const SIZE b = BitmapSize(expanded.Get());
  // One width and height are kept for both glyphs, so bitmaps of different sizes are refused.
  if (a.cx != b.cx || a.cy != b.cy) return false;
  glyph_width_ = a.cx;
  glyph_height_ = a.cy;
  // A second call replaces the earlier list instead of leaking it.
  if (glyphs_) ImageList_Destroy(glyphs_);
  glyphs_ = ImageList_Create(11, 11, ILC_COLOR24 | ILC_MASK, 2, 0);
  if (!glyphs_) return false;
  // Image 0 is the collapsed glyph and 1 the expanded one; PaintRow chooses between them by
  // TVIS_EXPANDED.
  ImageList_AddMasked(glyphs_, collapsed.Get(), mask);
  ImageList_AddMasked(glyphs_, expanded.Get(), mask);
  return true;
}

bool CChannelTreeCtrl::SetBackgroundBitmap(UINT id) {
  background_ = LoadBitmapResource(id);
  // On failure Paint falls back to filling with the surface's own background colour.
  return background_.IsValid();
}

// Id 0 means no bitmap; other ids are loaded once and shared by every item that names them. An id
// whose load failed stays cached, so it is not tried again.
HBITMAP CChannelTreeCtrl::SharedBitmap(UINT id) {
  if (id == 0) return nullptr;
  auto found = bitmaps_.find(id);
  if (found == bitmaps_.end()) found = bitmaps_.emplace(id, LoadBitmapResource(id)).first;
  return found->second.Get();
}

HTREEITEM CChannelTreeCtrl::InsertDecoratedItem(HTREEITEM parent, TextView text, UINT normal_id,
                                                UINT selected_id, LPARAM data) {
  // The tree view wants a writable pointer and copies the text when the item is inserted, so a
  // local copy is enough.
  std::wstring label(WinView(text));
  TVINSERTSTRUCTW insert{};
  insert.hParent = parent ? parent : TVI_ROOT;
  insert.hInsertAfter = TVI_LAST;
  insert.item.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
  insert.item.pszText = label.data();
  insert.item.iImage = 0;
  insert.item.iSelectedImage = 1;
  // ItemChannel later reads this value back as a ChannelEntry pointer.
  insert.item.lParam = data;
  HTREEITEM item = TreeView_InsertItem(hwnd(), &insert);
  if (!item) return nullptr;
  // Decoration is keyed by the item handle, and PaintRow looks it up on every paint.
  decor_[item] = ItemDecor{item, SharedBitmap(normal_id), SharedBitmap(selected_id)};
  return item;
}

HTREEITEM CChannelTreeCtrl::ChannelItem(const ChannelEntry* channel) const {
  const auto found = channel_items_.find(channel);
  // Items that are not in the map, such as groups, give nullptr.
  return found == channel_items_.end() ? nullptr : found->second;
}

void CChannelTreeCtrl::SelectChannelItem(HTREEITEM item) {
  if (!item) return;
  TreeView_SelectItem(hwnd(), item);
  TreeView_EnsureVisible(hwnd(), item);
}

void CChannelTreeCtrl::PlayChannelItem(HTREEITEM item) {
  // Rows with children are groups and are never played.
  if (!item || HasChildren(item)) return;
  SelectChannelItem(item);
  ChooseItem(item);
}

const ChannelEntry* CChannelTreeCtrl::ItemChannel(HTREEITEM item) const {
  if (!item) return nullptr;
  TVITEMW data{};
  data.mask = TVIF_PARAM;
  data.hItem = item;
  // A handle the tree no longer knows gives nullptr rather than a stale pointer.
  if (!TreeView_GetItem(hwnd(), &data)) return nullptr;
  return reinterpret_cast<const ChannelEntry*>(data.lParam);
}

Text CChannelTreeCtrl::ItemText(HTREEITEM item) const {
  // Labels longer than 511 units come back cut at that length.
  wchar_t buffer[512] = {};
  TVITEMW data{};
  data.mask = TVIF_TEXT;
  data.hItem = item;
  data.pszText = buffer;
  data.cchTextMax = 512;
  // A null item gives empty text.
  if (!item || !TreeView_GetItem(hwnd(), &data)) return {};
  return Text(FromWin(buffer));
}

bool CChannelTreeCtrl::HasChildren(HTREEITEM item) const {
  return item && TreeView_GetChild(hwnd(), item) != nullptr;
}

HTREEITEM CChannelTreeCtrl::HitTest(POINT client_point) const {
  TVHITTESTINFO hit{};
  hit.pt = client_point;
  return TreeView_HitTest(hwnd(), &hit);
}

void CChannelTreeCtrl::UpdateRowExtent() {
  const RECT client = ClientRect();
  SCROLLINFO scroll{};
  scroll.cbSize = sizeof scroll;
  scroll.fMask = SIF_RANGE | SIF_POS;
  // Example: scroll range 0 to 399, position 50 and a 300-pixel client give row_left_ -50 and
  // row_width_ 400, so highlights span the whole scrolled width. With no range, rows span the
  // client area.
  const bool has_range = ::GetScrollInfo(hwnd(), SB_HORZ, &scroll) && scroll.nMax > scroll.nMin;
  if (has_range) {
    row_left_ = -scroll.nPos;
    row_width_ = std::max<int>(scroll.nMax + 1, client.right - client.left);
  } else {
    row_left_ = client.left;
    row_width_ = client.right - client.left;
  }
}

// ---- painting ----

void CChannelTreeCtrl::Paint(HDC target) {
  const RECT client = ClientRect();
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  // A collapsed window has nothing to paint and no surface is made.
  if (width <= 0 || height <= 0) return;
  MemoryDC surface(target, width, height);
  if (!surface.IsValid()) return;
  if (background_) {
    const SIZE size = BitmapSize(background_.Get());
    StretchBitmap(surface, client, background_.Get(), size.cx, size.cy);
  } else {
    // Without a background bitmap the surface is filled with its own background colour.
    FillSolidRect(surface, client, ::GetBkColor(surface));
  }
  // Measured with the surface's own font, before any row font is chosen.
  TEXTMETRICW metrics{};
  ::GetTextMetricsW(surface, &metrics);
  // Every row's text is centred on this one height, whatever font the row then uses.
  const int line_height = metrics.tmHeight;
  for (HTREEITEM item = TreeView_GetFirstVisible(hwnd()); item;
       item = TreeView_GetNextVisible(hwnd(), item)) {
    RECT text{};
    // Rows the tree cannot place are skipped; the first row starting below the client area ends
    // the loop.
    if (!TreeView_GetItemRect(hwnd(), item, &text, TRUE)) continue;
    if (text.top >= client.bottom) break;
    PaintRow(surface, item, client, line_height);
  }
  // The finished picture reaches the screen in a single copy.
  surface.BlitTo(target);
}

void CChannelTreeCtrl::PaintRow(HDC dc, HTREEITEM item, const RECT& client,
                                int default_line_height) {
  RECT text{};
  TreeView_GetItemRect(hwnd(), item, &text, TRUE);
  const HTREEITEM parent = TreeView_GetParent(hwnd(), item);
  // A top-level item is drawn as a group even when it has no channels.
  const bool group_row = HasChildren(item) || parent == nullptr;
  const UINT state = TreeView_GetItemState(hwnd(), item, TVIS_SELECTED | TVIS_EXPANDED);
  const bool selected =
      (state & TVIS_SELECTED) && (::GetFocus() == hwnd() || (Style() & TVS_SHOWSELALWAYS));
  // The row stops one pixel above the item's bottom, leaving a gap between rows.
  const RECT row{row_left_, text.top, row_left_ + row_width_, text.bottom - 1};
  auto found = decor_.find(item);
  const ItemDecor* decor = found == decor_.end() ? nullptr : &found->second;

  int offset;
  if (group_row) {
    FillSolidRect(dc, row, kGroupRowColour);
    if (glyphs_) {
      const int glyph = (state & TVIS_EXPANDED) ? 1 : 0;
      // Example: text rows 0 to 25 with an 11-pixel glyph give y = (25 - 11) / 2 = 7.
      const int y = text.top + (text.bottom - glyph_height_ - text.top) / 2;
      ImageList_Draw(glyphs_, glyph, dc, text.left - glyph_width_, y, ILD_TRANSPARENT);
    }
    offset = kGroupTextOffset;
  } else {
    // Hovered rows stay lit after the pointer leaves, since OnMouseMove only changes hover_ on a
    // hit.
    if (selected || item == hover_) {
      Brush fill = MakeSolidBrush(kHighlightFill);
      // The scope puts the previous brush back after the rounded fill; the frame is drawn square
      // over it.
      SelectScope select(dc, fill.Get());
      ::RoundRect(dc, row.left + 1, row.top, row.right - 1, row.bottom, 5, 5);
      Brush frame = MakeSolidBrush(kHighlightFrame);
      const RECT inset{row.left + 1, row.top, row.right - 1, row.bottom};
      ::FrameRect(dc, &inset, frame.Get());
    }
    offset = kChannelTextOffset;
  }
  // Drawn after the background and highlight so the bitmap sits on top of them.
  DrawItemBitmap(dc, decor, selected, text);

  RECT place{text.left + offset, 0, client.right, text.bottom - 1};
  // Text moves right by the normal bitmap's width even when the selected bitmap is the one drawn.
  if (decor && decor->normal) place.left += BitmapSize(decor->normal).cx;
  // With text rows 0 to 25 and a line height of 16: 1 + (24 - 1 - 16) / 2 = 1 + 3 = 4.
  place.top = (text.top + 1) + ((text.bottom - 1) - (text.top + 1) - default_line_height) / 2;
  // Only top-level items are bold; nested parents use the normal font.
  SelectScope font(dc, parent == nullptr ? bold_font_.Get() : normal_font_.Get());
  COLORREF colour = kTextColour;
  if (selected) colour = group_row ? kSelectedGroupTextColour : kSelectedChannelTextColour;
  ::SetTextColor(dc, colour);
  ::SetBkMode(dc, TRANSPARENT);
  const std::wstring label(WinView(ItemText(item)));
  ::DrawTextW(dc, label.c_str(), static_cast<int>(label.size()), &place, DT_LEFT | DT_TOP);
}

void CChannelTreeCtrl::DrawItemBitmap(HDC dc, const ItemDecor* decor, bool selected,
                                      const RECT& text) {
  if (!decor) return;
  // When the bitmap for the current state is missing, nothing is drawn, even if the other one
  // exists.
  HBITMAP bitmap = selected ? decor->selected : decor->normal;
  if (!bitmap) return;
  const SIZE size = BitmapSize(bitmap);
  const int y = text.top + (text.bottom - size.cy - text.top) / 2;
  CompatibleDC source(dc);
  // White pixels of item bitmaps are left out, so the row's fill shows through.
  SelectScope select(source, bitmap);
  ::TransparentBlt(dc, text.left + kItemBitmapOffset, y, size.cx, size.cy, source, 0, 0, size.cx,
                   size.cy, RGB(255, 255, 255));
}

LRESULT CChannelTreeCtrl::OnPaint(WPARAM, LPARAM) {
  PaintDC dc(hwnd());
  // The paint DC begins and ends painting around Paint.
  Paint(dc);
  return 0;
}

LRESULT CChannelTreeCtrl::OnPrintClient(WPARAM wparam, LPARAM) {
  // WM_PRINTCLIENT supplies the DC to draw into in wparam; it gets the same picture as the screen.
  Paint(reinterpret_cast<HDC>(wparam));
  return 0;
}

// Nothing is erased: Paint covers the whole client area, and erasing first would only make it
// flicker.
LRESULT CChannelTreeCtrl::OnEraseBackground(WPARAM, LPARAM) { return TRUE; }

LRESULT CChannelTreeCtrl::OnSize(WPARAM, LPARAM) {
  // The tree view handles the size first so its scroll range is current when the row extent is
  // measured from it.
  LRESULT result = Default();
  UpdateRowExtent();
  return result;
}

// ---- mouse ----

LRESULT CChannelTreeCtrl::OnMouseMove(WPARAM, LPARAM lparam) {
  // The signed macros keep coordinates left of or above the client area negative.
  const HTREEITEM item = HitTest(POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
  // Empty space and leaving the control keep the last hovered row lit.
  if (item && item != hover_) {
    hover_ = item;
    // Repainted without erasing, since Paint fills every pixel itself.
    Invalidate(false);
  }
  return Default();
}

LRESULT CChannelTreeCtrl::OnVScroll(WPARAM, LPARAM) {
  // The whole control is invalidated before the tree view scrolls, so the self-painted rows are
  // redrawn in their new places.
  Invalidate(true);
  return Default();
}

LRESULT CChannelTreeCtrl::OnMouseWheel(WPARAM, LPARAM) {
  // The wheel does not scroll the list.
  Invalidate(true);
  return 0;
}

LRESULT CChannelTreeCtrl::OnMButtonUp(WPARAM, LPARAM) {
  Invalidate(true);
  return Default();
}

// Click notifications are acknowledged and nothing more; playing happens on the double-click
// message and the menu.
LRESULT CChannelTreeCtrl::OnClick(WPARAM, LPARAM) { return 0; }

LRESULT CChannelTreeCtrl::OnLButtonDoubleClick(WPARAM, LPARAM) {
  // The selection, wherever the double-click fell: below the last row it
  // sends the selected channel again.
  const HTREEITEM item = Selection();
  // Groups and an empty selection do nothing; the double-click still reaches the tree view, for
  // instance to expand a group.
  if (item && !HasChildren(item)) ChooseItem(item);
  return Default();
}

void CChannelTreeCtrl::ChooseItem(HTREEITEM item) {
  // The label, not the bare name, goes to the session, so it carries any ending the label has.
  if (session_) session_->selected_channel = ItemText(item);
  chosen_channel_ = ItemChannel(item);
  chosen_item_ = item;
  ::PostMessageW(::GetParent(hwnd()), WM_PLAY_CHANNEL, 0, 0);
}

// ---- context menu ----

LRESULT CChannelTreeCtrl::OnRightClick(WPARAM, LPARAM) {
  POINT screen{};
  ::GetCursorPos(&screen);
  // The row is found at the cursor's current position, converted to client coordinates.
  right_clicked_ = HitTest(ScreenToClient(screen));
  // Groups and empty space open no menu.
  if (!right_clicked_ || HasChildren(right_clicked_)) return 0;
  CMenuEx menu;
  if (!menu.LoadMenu(IDR_TREE_MENU)) return 0;
  // The menu's two items get the control's own text, padded with trailing spaces.
  menu.ModifyMenu(ID_TREE_PLAY, MF_BYCOMMAND, ID_TREE_PLAY, u"재생(&P)          ");
  menu.ModifyMenu(ID_TREE_REFRESH, MF_BYCOMMAND, ID_TREE_REFRESH, u"목록새로고침(&L) ");
  if (HMENU popup = menu.FirstPopup()) {
    ::TrackPopupMenu(popup, TPM_LEFTALIGN | TPM_TOPALIGN, screen.x, screen.y, 0, hwnd(), nullptr);
  }
  return 0;
}

LRESULT CChannelTreeCtrl::OnPlayCommand(WPARAM, LPARAM) {
  // Play acts on the row the menu was opened on. By the time the command
  // arrives the pointer rests on the menu item, so the row under it now
  // would be a row the user never pointed at.
  try {
    if (right_clicked_ && !HasChildren(right_clicked_)) ChooseItem(right_clicked_);
  } catch (...) {
  }
  return 0;
}

LRESULT CChannelTreeCtrl::OnDestroy(WPARAM, LPARAM) {
  if (fill_) {
    KillTimer(kFillTimer);
    // The timer is stopped before fill_ is released so that no further tick arrives for it.
    fill_.reset();
  }
  // decor_ holds one entry per inserted item, so its size counts the tree's items before it is
  // cleared.
  const size_t items = decor_.size();
  decor_.clear();
  channel_items_.clear();
  hover_ = nullptr;
  right_clicked_ = nullptr;
  // These handles belong to items about to go, and nothing may use them after this point.
  chosen_item_ = nullptr;
  // The tree lives as long as the main window, which goes when the program
  // ends. Wine's tree view frees its items one by one, each with a search
  // through its item table and a move of the rest of it: 200 000 channels
  // would hold the ending for many seconds. A big tree's items are left to
  // the end of the process, which takes their memory back at once.
  if (items > kItemsFreedOneByOne) return 0;
  // Smaller trees take the tree view's usual destruction.
  return Default();
}

}  // namespace zeva
