// CMenuEx: a menu whose popup items are owner-drawn in a light, flat style
// with a coloured band at the left (the channel tree's context menu).
#pragma once

#include <windows.h>

#include <memory>
#include <vector>

#include "base/text.h"
#include "framework/menu.h"

namespace zeva {

// The item data of an owner-drawn item: the system hands its address back
// when the item is measured or drawn.
struct MenuItemData {
  Text text;
  int32_t command_id = 0;  // 0 separator, -1 popup
};

class CMenuEx : public Menu {
 public:
  static constexpr int kSeparatorHeight = 10;
  static constexpr COLORREF kBackgroundColour = RGB(239, 243, 255);
  static constexpr COLORREF kSelectedTextColour = RGB(0, 0, 0);
  static constexpr COLORREF kBandColour = RGB(236, 233, 245);
  static constexpr COLORREF kHighlightPen = RGB(0, 175, 202);
  static constexpr COLORREF kHighlightFill = RGB(193, 210, 238);
  static constexpr int kBandWidth = 16;
  static constexpr int kItemHeightBase = 15;
  static constexpr int kTextIndent = kBandWidth + 10;  // where an item's text starts

  CMenuEx();
  ~CMenuEx() override;

  // Builds this menu from resource `id`: top-level items as they are, the
  // contents of its popups as owner-drawn items.
  bool LoadMenu(UINT id);
  // Sets the text (and, unless `new_id` is 0, the id) of the item at
  // `position` (a command id, or a position with MF_BYPOSITION) and makes it
  // owner-drawn.
  bool ModifyMenu(UINT position, UINT flags, UINT new_id, TextView text);

  void MeasureItem(MEASUREITEMSTRUCT& measure) override;
  void DrawItem(DRAWITEMSTRUCT& draw) override;

  // The first popup, as the tree shows it.
  HMENU FirstPopup() const { return ::GetSubMenu(handle(), 0); }
  const std::vector<std::unique_ptr<MenuItemData>>& item_records() const { return records_; }
  COLORREF text_colour() const { return text_colour_; }

 private:
  void ConvertPopup(HMENU source, HMENU target);

  COLORREF text_colour_;
  std::vector<std::unique_ptr<CMenuEx>> sub_menus_;
  std::vector<std::unique_ptr<MenuItemData>> records_;
};

}  // namespace zeva
