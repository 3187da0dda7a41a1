// CChannelTreeCtrl: the channel list at the right of the main window, a tree
// view painted entirely by the program on a dark skin. Groups are top-level
// items, channels their children. A double-click on a channel, or Play in its
// context menu, stores the item's text as the session's selected channel and
// posts WM_PLAY_CHANNEL to the parent.
#pragma once

#include <windows.h>
// The common controls' declarations need windows.h first.
#include <commctrl.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "base/text.h"
#include "client/channel_catalogue.h"
#include "client/channel_tree_plan.h"
#include "client/session_state.h"
#include "framework/gdi.h"
#include "framework/window.h"

namespace zeva {

inline constexpr UINT WM_PLAY_CHANNEL = WM_USER + 1001;
// Posted to the parent once a fill has put every channel in the tree.
inline constexpr UINT WM_CHANNEL_TREE_FILLED = WM_USER + 1003;

// The pictures of one item: each may be absent. The control loads each
// bitmap resource once and every item that shows it shares it: one pair of
// bitmaps per item would run out of GDI handles long before 20 000 channels.
// The font of the channel list's rows (the tree's, and the search's).
Font MakeChannelListFont(int height, int weight);

struct ItemDecor {
  HTREEITEM item = nullptr;
  HBITMAP normal = nullptr;
  HBITMAP selected = nullptr;
};

class CChannelTreeCtrl : public Window {
 public:
  static constexpr int kItemHeight = 25;
  static constexpr int kFontHeight = 14;
  static constexpr COLORREF kTextColour = RGB(205, 205, 205);
  static constexpr COLORREF kSelectedChannelTextColour = RGB(5, 153, 201);
  static constexpr COLORREF kSelectedGroupTextColour = RGB(255, 255, 255);
  static constexpr COLORREF kGroupRowColour = RGB(53, 53, 53);
  static constexpr COLORREF kHighlightFill = RGB(50, 50, 50);
  static constexpr COLORREF kHighlightFrame = RGB(69, 69, 69);

  CChannelTreeCtrl();
  ~CChannelTreeCtrl() override;

  // Where the chosen channel's label goes; the tree writes nothing without one.
  void SetSession(SessionState* session) { session_ = session; }

  bool SetGlyphBitmaps(UINT collapsed_id, UINT expanded_id, COLORREF mask);
  bool SetBackgroundBitmap(UINT id);
  // Inserts `text` as the last child of `parent` (nullptr: top level) and
  // records its pictures (0: none).
  HTREEITEM InsertDecoratedItem(HTREEITEM parent, TextView text, UINT normal_id, UINT selected_id,
                                LPARAM data = 0);
  // Fills the tree from the catalogue: groups in list order, each with its
  // channels. Each channel item's data is its ChannelEntry. Every group is
  // there on return, and as many channels as a short moment allows; the rest
  // follow in slices between the window's other messages, so a catalogue of
  // any size never stops the window from answering. The lists must outlive
  // the filling.
  void PopulateChannelTree(const ChannelGroupList& groups, const ChannelEntryList& channels);
  // Whether every channel of the last PopulateChannelTree is in the tree.
  bool filled() const { return !fill_; }

  // The catalogue record of an item (nullptr for groups).
  const ChannelEntry* ItemChannel(HTREEITEM item) const;
  // The item of a catalogue record; nullptr while the fill has not reached
  // it, or for a record the tree does not show.
  HTREEITEM ChannelItem(const ChannelEntry* channel) const;
  // Selects a channel's item and scrolls it into view.
  void SelectChannelItem(HTREEITEM item);
  // Selects a channel's item, scrolls it into view and plays it, as a
  // double-click on it would.
  void PlayChannelItem(HTREEITEM item);
  // The record of the item chosen last (double-click or Play); nullptr when
  // that item was a group.
  const ChannelEntry* chosen_channel() const { return chosen_channel_; }
  HTREEITEM chosen_item() const { return chosen_item_; }
  // Zapping: the channel before or after `from` in the tree's order, across
  // groups, group rows left out (from a group row: the first channel after
  // it, or the last before it); nullptr at either end. Walks a few items
  // only, never the whole tree.
  HTREEITEM NeighbourChannel(HTREEITEM from, bool forward) const;
  // Selects and plays that neighbour of the selection (or of the channel
  // chosen last), as a double-click on it would; false at the ends.
  bool ZapChannel(bool forward);
  HTREEITEM hover_item() const { return hover_; }
  HTREEITEM right_clicked_item() const { return right_clicked_; }
  int row_left() const { return row_left_; }
  int row_width() const { return row_width_; }
  SIZE glyph_size() const { return {glyph_width_, glyph_height_}; }
  HIMAGELIST glyphs() const { return glyphs_; }
  bool has_background() const { return background_.IsValid(); }

  Text ItemText(HTREEITEM item) const;
  bool HasChildren(HTREEITEM item) const;
  HTREEITEM Selection() const { return TreeView_GetSelection(hwnd()); }
  HTREEITEM HitTest(POINT client_point) const;

  // Paints the whole control into `dc` (client coordinates), as WM_PAINT does.
  void Paint(HDC dc);

 protected:
  void PreSubclassWindow() override;

  ZEVA_MESSAGE_TABLE(CChannelTreeCtrl, Window);

 private:
  LRESULT OnPaint(WPARAM, LPARAM);
  LRESULT OnPrintClient(WPARAM, LPARAM);
  LRESULT OnEraseBackground(WPARAM, LPARAM);
  LRESULT OnSize(WPARAM, LPARAM);
  LRESULT OnMouseMove(WPARAM, LPARAM);
  LRESULT OnVScroll(WPARAM, LPARAM);
  LRESULT OnMouseWheel(WPARAM, LPARAM);
  LRESULT OnMButtonUp(WPARAM, LPARAM);
  LRESULT OnLButtonDoubleClick(WPARAM, LPARAM);
  LRESULT OnPlayCommand(WPARAM, LPARAM);
  LRESULT OnRightClick(WPARAM, LPARAM);
  LRESULT OnClick(WPARAM, LPARAM);
  LRESULT OnDestroy(WPARAM, LPARAM);
  LRESULT OnFillSlice(WPARAM, LPARAM);

  // The next slice of a fill: a message of the control's own, or a timer
  // when input or painting waits.
  static constexpr UINT kFillSliceMessage = WM_APP + 1;
  static constexpr UINT_PTR kFillTimer = 0x7A11;
  // Above this many items the control's own freeing is skipped (OnDestroy).
  static constexpr size_t kItemsFreedOneByOne = 5000;

  // Where an unfinished fill stands.
  struct Filling {
    std::vector<PlannedGroup> plan;
    std::vector<HTREEITEM> groups;  // the item of each planned group
    size_t group = 0;               // the group being filled
    size_t channel = 0;             // its next channel
    size_t slice_channels = 0;      // how many the next slice inserts
    size_t inserted = 0;            // how many the last slice inserted
    DWORD slice_start = 0;          // tick count
  };
  // Inserts the slice's channels; true when the tree is complete.
  bool FillSlice();
  // Lays out what the slice inserted, then finishes the fill or asks for
  // the next slice after whatever input and painting wait.
  void EndFillSlice(bool done);

  void PaintRow(HDC dc, HTREEITEM item, const RECT& client, int default_line_height);
  void DrawItemBitmap(HDC dc, const ItemDecor* decor, bool selected, const RECT& text);
  void UpdateRowExtent();
  // Stores the item's text as the selected channel and posts the play request.
  void ChooseItem(HTREEITEM item);
  HBITMAP SharedBitmap(UINT id);

  SessionState* session_ = nullptr;
  std::unordered_map<HTREEITEM, ItemDecor> decor_;
  std::unordered_map<const ChannelEntry*, HTREEITEM> channel_items_;
  std::unordered_map<UINT, Bitmap> bitmaps_;
  Bitmap background_;
  HIMAGELIST glyphs_ = nullptr;
  int glyph_width_ = 0;
  int glyph_height_ = 0;
  int row_left_ = 0;
  int row_width_ = 0;
  Font bold_font_;
  Font normal_font_;
  HTREEITEM hover_ = nullptr;
  HTREEITEM right_clicked_ = nullptr;
  const ChannelEntry* chosen_channel_ = nullptr;
  HTREEITEM chosen_item_ = nullptr;
  std::unique_ptr<Filling> fill_;
};

}  // namespace zeva
