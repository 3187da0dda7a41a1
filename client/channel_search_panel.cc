/*
 * Shows a child window with a search field over an owner-drawn list box that stores only a row
 * count. Each change of the field's text runs Find on the shared ChannelSearchIndex, keeps a copy
 * of the matching indices in matches_ and resets the list to that many rows. Rows are painted on
 * demand from the index entry each match points to. A double-click, or a call to PlaySelected,
 * hands the matched ChannelEntry to the play handler. Open must succeed before the other members
 * do anything, since Refresh sends its messages to the list created there.
 */
#include "client/channel_search_panel.h"

#include <algorithm>
#include <string>

#include "client/channel_tree_ctrl.h"

namespace zeva {
namespace {

// Control ids; OnCommand and OnDrawItem use them to tell the field's notifications and the list's
// drawing requests apart.
constexpr int kFieldId = 1;
constexpr int kListId = 2;

// The channel tree's colours for names and the marked row; the field, the
// groups and the rules between rows are the panel's own.
constexpr COLORREF kBackground = RGB(38, 38, 38);
constexpr COLORREF kFieldBackground = RGB(24, 24, 24);
constexpr COLORREF kNameColour = CChannelTreeCtrl::kTextColour;
constexpr COLORREF kGroupColour = RGB(130, 130, 130);
constexpr COLORREF kMarkedNameColour = CChannelTreeCtrl::kSelectedChannelTextColour;
constexpr COLORREF kMarkFill = CChannelTreeCtrl::kHighlightFill;
constexpr COLORREF kMarkFrame = CChannelTreeCtrl::kHighlightFrame;
constexpr COLORREF kRule = RGB(48, 48, 48);

}  // namespace

// clang-format off
ZEVA_BEGIN_MESSAGE_TABLE(CChannelSearchPanel)
  {WM_COMMAND, &CChannelSearchPanel::OnCommand},
  {WM_DRAWITEM, &CChannelSearchPanel::OnDrawItem},
  {WM_MEASUREITEM, &CChannelSearchPanel::OnMeasureItem},
  {WM_CTLCOLOREDIT, &CChannelSearchPanel::OnControlColour},
  {WM_CTLCOLORLISTBOX, &CChannelSearchPanel::OnControlColour},
  {WM_ERASEBKGND, &CChannelSearchPanel::OnEraseBackground},
  {WM_SIZE, &CChannelSearchPanel::OnSize},
ZEVA_END_MESSAGE_TABLE();
// clang-format on

CChannelSearchPanel::CChannelSearchPanel(ChannelSearchIndex& index, PlayHandler play)
    : index_(index),
      play_(std::move(play)),
      name_font_(MakeChannelListFont(CChannelTreeCtrl::kFontHeight, FW_NORMAL)),
      group_font_(MakeChannelListFont(12, FW_NORMAL)),
      field_brush_(MakeSolidBrush(kFieldBackground)),
      list_brush_(MakeSolidBrush(kBackground)) {}

// The panel window may still exist when the object goes, for instance after a failed Open, so it
// is destroyed here while the members its handlers use are still alive.
CChannelSearchPanel::~CChannelSearchPanel() {
  if (IsWindow()) DestroyWindow();
}

bool CChannelSearchPanel::Open(HWND parent, const RECT& place, TextView text) {
  // When a later step fails, Open returns false but leaves this window in place; the destructor
  // removes it.
  if (!Create(parent, place, u"", WS_CHILD | WS_CLIPCHILDREN)) return false;
  const RECT client = ClientRect();
  // The field is inset 4 pixels at the sides and 3 at the top, so it is 16 pixels high inside the
  // 22-pixel strip; OnSize repeats this geometry.
  field_ = ::CreateWindowExW(0, L"EDIT", L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL,
                             4, 3, client.right - 8, kFieldHeight - 6, hwnd(),
                             reinterpret_cast<HMENU>(kFieldId), nullptr, nullptr);
  if (!field_) return false;
  ::SendMessageW(field_, WM_SETFONT, reinterpret_cast<WPARAM>(name_font_.Get()), FALSE);
  ::SendMessageW(field_, EM_LIMITTEXT, 100, 0);
  // Typed before the list exists, so that the text is searched once, below.
  const std::wstring typed(WinView(text));
  ::SetWindowTextW(field_, typed.c_str());
  ::SendMessageW(field_, EM_SETSEL, typed.size(), typed.size());
  // LBS_NODATA with LBS_OWNERDRAWFIXED makes the list keep only a count; every row comes from
  // OnDrawItem at the height OnMeasureItem gives. LBS_NOTIFY is needed for the LBN_DBLCLK that
  // OnCommand handles.
  list_ = ::CreateWindowExW(0, L"LISTBOX", L"",
                            WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NODATA | LBS_OWNERDRAWFIXED |
                                LBS_NOINTEGRALHEIGHT | LBS_NOTIFY,
                            0, kFieldHeight, client.right, client.bottom - kFieldHeight, hwnd(),
                            reinterpret_cast<HMENU>(kListId), nullptr, nullptr);
  if (!list_) return false;
  // The list now exists, so this is the single search of the initial text.
  Refresh();
  ::ShowWindow(hwnd(), SW_SHOW);
  ::SetFocus(field_);
  return true;
}

void CChannelSearchPanel::Place(const RECT& place) {
  if (IsWindow()) {
    ::MoveWindow(hwnd(), place.left, place.top, place.right - place.left, place.bottom - place.top,
                 TRUE);
  }
}

LRESULT CChannelSearchPanel::OnSize(WPARAM, LPARAM lparam) {
  const int width = LOWORD(lparam), height = HIWORD(lparam);
  // Clamped to 0 so that a panel narrower than 8 pixels, or shorter than the field strip, never
  // gets negative control sizes.
  if (field_) ::MoveWindow(field_, 4, 3, std::max(0, width - 8), kFieldHeight - 6, TRUE);
  if (list_) ::MoveWindow(list_, 0, kFieldHeight, width, std::max(0, height - kFieldHeight), TRUE);
  return 0;
}

Text CChannelSearchPanel::text() const {
  // 128 units hold the 100 the field accepts through EM_LIMITTEXT, plus the terminator.
  wchar_t buffer[128] = {};
  if (field_) ::GetWindowTextW(field_, buffer, 128);
  return Text(FromWin(buffer));
}

const ChannelEntry* CChannelSearchPanel::Match(size_t row) const {
  // A row past the matches, including a stale row after the text changed, gives nullptr instead of
  // reading outside matches_.
  return row < matches_.size() ? index_.entry(matches_[row]).channel : nullptr;
}

int CChannelSearchPanel::selected_row() const {
  // LB_ERR, which is -1, stands for both "no list" and "no row marked".
  return list_ ? int(::SendMessageW(list_, LB_GETCURSEL, 0, 0)) : LB_ERR;
}

void CChannelSearchPanel::Refresh() {
  // The index reuses its result vector on every Find, so the panel keeps its own copy; it stays
  // valid for painting even if the shared index is searched again elsewhere.
  matches_ = index_.Find(text());
  // Redrawing waits until the count is set: no row is painted twice.
  ::SendMessageW(list_, WM_SETREDRAW, FALSE, 0);
  ::SendMessageW(list_, LB_SETCOUNT, matches_.size(), 0);
  ::SendMessageW(list_, LB_SETTOPINDEX, 0, 0);
  ::SendMessageW(list_, LB_SETCURSEL, matches_.empty() ? WPARAM(-1) : 0, 0);
  ::SendMessageW(list_, WM_SETREDRAW, TRUE, 0);
  ::InvalidateRect(list_, nullptr, TRUE);
}

void CChannelSearchPanel::MoveSelection(int rows) {
  if (matches_.empty()) return;
  // With 5 matches, marked row 3 and rows +4 the sum 7 is clamped to 4; with nothing marked (-1)
  // and rows +1 the first row is marked.
  const int row = std::clamp(selected_row() + rows, 0, int(matches_.size()) - 1);
  ::SendMessageW(list_, LB_SETCURSEL, row, 0);
}

bool CChannelSearchPanel::PlaySelected() {
  const int row = selected_row();
  // With no marked row the first match is used; with no matches at all Match gives nullptr and
  // nothing is played.
  const ChannelEntry* channel = Match(row >= 0 ? size_t(row) : 0);
  if (!channel) return false;
  // A missing handler still counts as played: the result only says whether a match existed.
  if (play_) play_(*channel);
  return true;
}

LRESULT CChannelSearchPanel::OnCommand(WPARAM wparam, LPARAM) {
  const int id = LOWORD(wparam), code = HIWORD(wparam);
  // The EN_CHANGE raised while Open types the initial text arrives before list_ exists and is
  // skipped here.
  if (id == kFieldId && code == EN_CHANGE && list_) Refresh();
  if (id == kListId && code == LBN_DBLCLK) PlaySelected();
  return 0;
}

LRESULT CChannelSearchPanel::OnMeasureItem(WPARAM, LPARAM lparam) {
  // Every row is 34 pixels: 16 for the name line and the rest for the group line and the rule
  // below.
  reinterpret_cast<MEASUREITEMSTRUCT*>(lparam)->itemHeight = kRowHeight;
  return TRUE;
}

LRESULT CChannelSearchPanel::OnControlColour(WPARAM wparam, LPARAM lparam) {
  HDC dc = reinterpret_cast<HDC>(wparam);
  // The edit control and the list both send colour requests here; lparam identifies which one is
  // asking.
  const bool field = reinterpret_cast<HWND>(lparam) == field_;
  ::SetTextColor(dc, kNameColour);
  ::SetBkColor(dc, field ? kFieldBackground : kBackground);
  // The brushes belong to the panel and live as long as it does, as the controls expect of a
  // returned brush.
  return reinterpret_cast<LRESULT>(field ? field_brush_.Get() : list_brush_.Get());
}

LRESULT CChannelSearchPanel::OnEraseBackground(WPARAM wparam, LPARAM) {
  HDC dc = reinterpret_cast<HDC>(wparam);
  const RECT client = ClientRect();
  // Only the field strip is painted, with a one-pixel line in the mark's frame colour along its
  // bottom; the list covers the rest of the client area.
  FillSolidRect(dc, RECT{0, 0, client.right, kFieldHeight}, kFieldBackground);
  FillSolidRect(dc, RECT{0, kFieldHeight - 1, client.right, kFieldHeight}, kMarkFrame);
  return TRUE;
}

LRESULT CChannelSearchPanel::OnDrawItem(WPARAM, LPARAM lparam) {
  const auto& draw = *reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
  // Only the list is owner-drawn; anything else is reported as not handled.
  if (draw.CtlID != kListId) return FALSE;
  HDC dc = draw.hDC;
  RECT row = draw.rcItem;
  // Cleared first so that a row with no match, such as the focus row of an empty list, still shows
  // plain background.
  FillSolidRect(dc, row, kBackground);
  // The list reports item -1 when it has no rows but is asked to draw its focus.
  if (draw.itemID == UINT(-1) || draw.itemID >= matches_.size()) return TRUE;
  const bool marked = (draw.itemState & ODS_SELECTED) != 0;
  if (marked) {
    // Filling the whole row with the frame colour and then the inset rectangle with the fill
    // colour leaves a one-pixel frame.
    FillSolidRect(dc, row, kMarkFrame);
    FillSolidRect(dc, RECT{row.left + 1, row.top + 1, row.right - 1, row.bottom - 1}, kMarkFill);
  } else {
    // Unmarked rows get a one-pixel rule on their bottom line, inset 6 pixels at each side.
    FillSolidRect(dc, RECT{row.left + 6, row.bottom - 1, row.right - 6, row.bottom}, kRule);
  }
  const ChannelSearchIndex::Entry& entry = index_.entry(matches_[draw.itemID]);
  ::SetBkMode(dc, TRANSPARENT);
  const std::wstring name(WinView(entry.channel->name));
  // For a row whose top is 0 the name fills pixels 3 to 19, and the group line below runs from 18
  // to 32.
  RECT place{row.left + 8, row.top + 3, row.right - 6, row.top + 19};
  {
    // The scope puts the previous font back when the block ends, before the group font is chosen.
    SelectScope font(dc, name_font_.Get());
    ::SetTextColor(dc, marked ? kMarkedNameColour : kNameColour);
    ::DrawTextW(dc, name.c_str(), int(name.size()), &place,
                DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  // An entry without a group is drawn with its name alone.
  if (entry.group) {
    const std::wstring group(WinView(entry.group->name));
    place = RECT{row.left + 8, row.top + 18, row.right - 6, row.bottom - 2};
    SelectScope font(dc, group_font_.Get());
    ::SetTextColor(dc, kGroupColour);
    ::DrawTextW(dc, group.c_str(), int(group.size()), &place,
                DT_LEFT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
  }
  return TRUE;
}

}  // namespace zeva
