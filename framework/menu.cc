/*
 * Maps each menu handle to the Menu object holding it, per thread, keeping the map in step with
 * every attach and detach, so owner-draw requests can be routed to that object.
 */
#include "framework/menu.h"

#include <map>

#include "framework/resources.h"

namespace zeva {
namespace {

// Menus live on the user-interface thread that made them.
thread_local std::map<HMENU, Menu*> t_menus;

// True when one of the menu's own items has both this id and this data; submenus are not searched,
// and a failed count of -1 runs no loop.
bool HoldsItem(HMENU menu, UINT id, ULONG_PTR data) {
  int count = ::GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_ID | MIIM_DATA;
    if (::GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info) && info.wID == id &&
        info.dwItemData == data) {
      return true;
    }
  }
  return false;
}

}  // namespace

Menu::~Menu() { Unregister(); }

void Menu::Attach(HMENU menu) {
  // Unregisters before Reset, while menu_ still names the old handle, so the old handle's entry
  // can still be found and removed.
  Unregister();
  menu_.Reset(menu);
  Register();
}

HMENU Menu::Detach() {
  Unregister();
  return menu_.Release();
}

bool Menu::CreatePopupMenu() {
  Attach(::CreatePopupMenu());
  return menu_.IsValid();
}

bool Menu::LoadMenu(UINT id) {
  Attach(::LoadMenuW(ResourceInstance(), MAKEINTRESOURCEW(id)));
  return menu_.IsValid();
}

Menu* Menu::FromHandle(HMENU menu) {
  auto it = t_menus.find(menu);
  return it == t_menus.end() ? nullptr : it->second;
}

void Menu::Register() {
  if (menu_) t_menus[menu_.Get()] = this;
}

void Menu::Unregister() {
  if (!menu_) return;
  auto it = t_menus.find(menu_.Get());
  // Erases only its own entry: if another object has since registered the same handle, that newer
  // entry stays.
  if (it != t_menus.end() && it->second == this) t_menus.erase(it);
}

bool Menu::RouteDrawItem(DRAWITEMSTRUCT& draw) {
  Menu* menu = FromHandle(reinterpret_cast<HMENU>(draw.hwndItem));
  if (!menu) return false;
  menu->DrawItem(draw);
  return true;
}

bool Menu::RouteMeasureItem(MEASUREITEMSTRUCT& measure) {
  // The measure request names no menu: the item's id and data find it.
  for (const auto& [handle, menu] : t_menus) {
    if (HoldsItem(handle, measure.itemID, measure.itemData)) {
      menu->MeasureItem(measure);
      return true;
    }
  }
  return false;
}

}  // namespace zeva
