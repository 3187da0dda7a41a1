/*
 * Builds owner-drawn menus. LoadMenu copies a menu resource into a new menu: top-level items stay
 * plain, and ConvertPopup turns each popup's items into owner-drawn entries. Each owner-drawn item
 * carries the address of a MenuItemData held in records_. The system hands that address back to
 * MeasureItem and DrawItem, so the records must live as long as the menu. Popup wrappers are kept
 * in sub_menus_ and detached rather than destroyed, because the parent menu destroys them.
 * ModifyMenu reuses or adds a record and points the item at it.
 */
#include "client/menu_ex.h"

#include <string>

#include "framework/application.h"
#include "framework/gdi.h"
#include "framework/resources.h"

namespace zeva {
namespace {

Text MenuItemText(HMENU menu, UINT position) {
  wchar_t buffer[256] = {};
  ::GetMenuStringW(menu, position, buffer, 256, MF_BYPOSITION);
  return Text(FromWin(buffer));
}

// The 3D line of a separator: upper-left in one colour, lower-right in the other.
void Draw3dRect(HDC dc, int x, int y, int cx, int cy, COLORREF top_left, COLORREF bottom_right) {
  // The top edge stops one pixel short of the right corner, and the left edge one short of the
  // bottom; the bottom-right edges are drawn full length over those corners.
  FillSolidRect(dc, RECT{x, y, x + cx - 1, y + 1}, top_left);
  FillSolidRect(dc, RECT{x, y, x + 1, y + cy - 1}, top_left);
  FillSolidRect(dc, RECT{x + cx - 1, y, x + cx, y + cy}, bottom_right);
  FillSolidRect(dc, RECT{x, y + cy - 1, x + cx, y + cy}, bottom_right);
}

}  // namespace

CMenuEx::CMenuEx() : text_colour_(::GetSysColor(COLOR_MENUTEXT)) {}

CMenuEx::~CMenuEx() {
  // The popups go with the menu that holds them.
  for (auto& sub : sub_menus_) sub->Detach();
}

bool CMenuEx::LoadMenu(UINT id) {
  // Clearing first lets a second load start from empty lists rather than mixing records of two
  // menus.
  for (auto& sub : sub_menus_) sub->Detach();
  sub_menus_.clear();
  records_.clear();
  Attach(::CreateMenu());
  ScopedMenu source(::LoadMenuW(ResourceInstance(), MAKEINTRESOURCEW(id)));
  // Fails if either the new menu or the resource menu could not be made.
  if (!handle() || !source) return false;
  const int count = ::GetMenuItemCount(source.Get());
  for (int i = 0; i < count; ++i) {
    const UINT position = static_cast<UINT>(i);
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU;
    if (!::GetMenuItemInfoW(source.Get(), position, TRUE, &info)) continue;
    const std::wstring text(WinView(MenuItemText(source.Get(), position)));
    if (info.hSubMenu) {
      // Each popup gets a fresh empty popup that ConvertPopup fills; the resource's own popup is
      // never inserted.
      HMENU popup = ::CreatePopupMenu();
      ::InsertMenuW(handle(), position, MF_BYPOSITION | MF_POPUP | MF_STRING,
                    reinterpret_cast<UINT_PTR>(popup), text.c_str());
      ConvertPopup(info.hSubMenu, popup);
    } else if (info.fType & MFT_SEPARATOR) {
      ::AppendMenuW(handle(), MF_SEPARATOR, 0, nullptr);
    } else {
      ::AppendMenuW(handle(), MF_STRING, info.wID, text.c_str());
    }
  }
  return true;
}

void CMenuEx::ConvertPopup(HMENU source, HMENU target) {
  // The wrapper only holds the target handle, so that the destructor can detach it.
  auto sub = std::make_unique<CMenuEx>();
  sub->Attach(target);
  const int count = ::GetMenuItemCount(source);
  for (int i = 0; i < count; ++i) {
    const UINT position = static_cast<UINT>(i);
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_SUBMENU;
    if (!::GetMenuItemInfoW(source, position, TRUE, &info)) continue;
    auto record = std::make_unique<MenuItemData>();
    // Separators keep empty text and id 0, which MeasureItem and DrawItem read as a separator.
    if (!(info.fType & MFT_SEPARATOR)) {
      record->text = MenuItemText(source, position);
      // Nested popups do not occur in this program's menus; they would keep
      // their text and show as plain items.
      record->command_id = info.hSubMenu ? -1 : static_cast<int32_t>(info.wID);
    }
    MENUITEMINFOW item{};
    item.cbSize = sizeof item;
    item.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STATE | MIIM_DATA;
    item.fType = MFT_OWNERDRAW;
    item.fState = info.fState;
    // Only items with a positive id keep it; separators and popup entries get id 0.
    item.wID = record->command_id > 0 ? info.wID : 0;
    // The record's address stays valid after the unique_ptr is moved into records_, because moving
    // the pointer does not move the record.
    item.dwItemData = reinterpret_cast<ULONG_PTR>(record.get());
    ::InsertMenuItemW(target, position, TRUE, &item);
    records_.push_back(std::move(record));
  }
  sub_menus_.push_back(std::move(sub));
}

bool CMenuEx::ModifyMenu(UINT position, UINT flags, UINT new_id, TextView text) {
  // With MF_BYPOSITION the item's id is looked up. A popup answers 0xFFFFFFFF, which casts to -1,
  // the popup marker.
  const int32_t key = (flags & MF_BYPOSITION)
                          ? static_cast<int32_t>(::GetMenuItemID(handle(), static_cast<int>(position)))
                          : static_cast<int32_t>(position);
  MenuItemData* record = nullptr;
  for (auto& r : records_) {
    if (r->command_id == key) {
      record = r.get();
      break;
    }
  }
  if (record) {
    record->text = Text(text);
    if (new_id != 0) record->command_id = static_cast<int32_t>(new_id);
  } else {
    // If no record has that id, a new one is added, owned by records_ like the rest.
    records_.push_back(std::make_unique<MenuItemData>(
        MenuItemData{Text(text), static_cast<int32_t>(new_id)}));
    record = records_.back().get();
  }
  // A new_id of 0 keeps the record's stored id; for example, modifying item 32771 with new_id 0
  // keeps 32771.
  const UINT id = new_id != 0 ? new_id : static_cast<UINT>(record->command_id);
  // With MF_OWNERDRAW the last argument is item data rather than a string, so the record's address
  // goes there.
  return ::ModifyMenuW(handle(), position, flags | MF_OWNERDRAW, id,
                       reinterpret_cast<LPCWSTR>(record)) != FALSE;
}

void CMenuEx::MeasureItem(MEASUREITEMSTRUCT& measure) {
  const auto* record = reinterpret_cast<const MenuItemData*>(measure.itemData);
  // Items without data are left at the size the system gives them.
  if (!record) return;
  if (record->command_id == 0) {
    measure.itemHeight = kSeparatorHeight;
    return;
  }
  // Measured as it stands, ampersand and padding blanks included, on a
  // screen DC of the main window, in the font the menu draws its items with
  // (a DC's default font may be narrower, and the text would be cut). The
  // text starts kTextIndent from the left, beyond the band, so that much
  // more is needed for it to fit.
  Application* app = Application::Current();
  ClientDC dc(app ? app->MainWindow() : nullptr);
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof metrics;
  Font menu_font;
  if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) {
    menu_font = Font(::CreateFontIndirectW(&metrics.lfMenuFont));
  }
  SelectScope select(dc, menu_font.Get());
  SIZE size{};
  const std::wstring text(WinView(record->text));
  ::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  // kBandWidth + (kTextIndent - kBandWidth) equals kTextIndent, 26, and popup entries get 15 more.
  // For example, 100-pixel text gives 126, or 141 for a popup entry.
  measure.itemWidth = static_cast<UINT>(size.cx + kBandWidth + (kTextIndent - kBandWidth) +
                                        (record->command_id == -1 ? 15 : 0));
  // Every item with text is 19 pixels high; separators returned 10 above.
  measure.itemHeight = kItemHeightBase + 4;
}

void CMenuEx::DrawItem(DRAWITEMSTRUCT& draw) {
  const auto* record = reinterpret_cast<const MenuItemData*>(draw.itemData);
  if (!record) return;
  HDC dc = draw.hDC;
  const RECT r = draw.rcItem;
  const bool highlighted = (draw.itemState & ODS_SELECTED) != 0;
  ::SetTextColor(dc, highlighted ? kSelectedTextColour : text_colour_);
  FillSolidRect(dc, r, kBackgroundColour);
  // The band is kBandWidth + 5, that is 21 pixels wide, drawn over the background fill.
  FillSolidRect(dc, RECT{r.left, r.top, r.left + kBandWidth + 5, r.bottom}, kBandColour);
  // Text starts 26 pixels from the left, past the band, and 3 pixels down.
  RECT text_rect{r.left + kTextIndent, r.top + 3, r.right, r.bottom};
  ::SetBkMode(dc, TRANSPARENT);
  if (record->command_id != 0) {
    if (highlighted) {
      Pen pen = MakePen(PS_SOLID, 1, kHighlightPen);
      Brush brush = MakeSolidBrush(kHighlightFill);
      SelectScope select_pen(dc, pen.Get());
      SelectScope select_brush(dc, brush.Get());
      ::Rectangle(dc, r.left, r.top, r.right, r.bottom);
    }
    const std::wstring text(WinView(record->text));
    ::DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &text_rect,
                DT_VCENTER | DT_EXPANDTABS);
  } else {
    // A separator is a two-pixel line at the middle of the text area, ending two pixels short of
    // the right edge.
    const int top = text_rect.top + (text_rect.bottom - text_rect.top) / 2;
    Draw3dRect(dc, text_rect.left, top, (text_rect.right - 2) - text_rect.left, 2,
               RGB(209, 207, 213), RGB(255, 255, 255));
  }
  ::SetBkMode(dc, OPAQUE);
}

}  // namespace zeva
