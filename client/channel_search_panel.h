// CChannelSearchPanel: finding a channel by name in place of the channel
// tree. A search field at the top and, below it, the channels whose name
// holds its text (each with its group), updated as the viewer types. The
// list is a list box without data of its own: it holds only the number of
// matches and paints each row from the index, so 200 000 matches cost no
// more to show than 20.
#pragma once

#include <windows.h>

#include <functional>

#include "base/text.h"
#include "client/channel_search.h"
#include "framework/gdi.h"
#include "framework/window.h"

namespace zeva {

class CChannelSearchPanel : public Window {
 public:
  static constexpr int kFieldHeight = 22;
  static constexpr int kRowHeight = 34;

  // Called with the channel to play (Enter, a double-click).
  using PlayHandler = std::function<void(const ChannelEntry&)>;

  CChannelSearchPanel(ChannelSearchIndex& index, PlayHandler play);
  ~CChannelSearchPanel() override;

  // Shows the panel over `place` (parent client coordinates) with `text`
  // already typed, the field taking the keyboard.
  bool Open(HWND parent, const RECT& place, TextView text);
  void Place(const RECT& place);

  HWND field() const { return field_; }
  HWND list() const { return list_; }
  Text text() const;
  size_t match_count() const { return matches_.size(); }
  const ChannelEntry* Match(size_t row) const;
  // The row the list marks (the first after each change of the text).
  int selected_row() const;

  // Up and Down in the field move the mark in the list.
  void MoveSelection(int rows);
  // Plays the marked match, or the first; false when there is none.
  bool PlaySelected();

 protected:
  ZEVA_MESSAGE_TABLE(CChannelSearchPanel, Window);

 private:
  LRESULT OnCommand(WPARAM, LPARAM);
  LRESULT OnDrawItem(WPARAM, LPARAM);
  LRESULT OnMeasureItem(WPARAM, LPARAM);
  LRESULT OnControlColour(WPARAM, LPARAM);
  LRESULT OnEraseBackground(WPARAM, LPARAM);
  LRESULT OnSize(WPARAM, LPARAM);

  // Finds the field's text and shows the matches.
  void Refresh();

  ChannelSearchIndex& index_;
  PlayHandler play_;
  HWND field_ = nullptr;
  HWND list_ = nullptr;
  std::vector<uint32_t> matches_;
  Font name_font_;
  Font group_font_;
  Brush field_brush_;
  Brush list_brush_;
};

}  // namespace zeva
