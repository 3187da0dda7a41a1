// Menu: a C++ object holding one menu handle, with the two operations of
// owner-drawn items. While a menu object exists, WM_MEASUREITEM and
// WM_DRAWITEM for its owner-drawn items, received by any framework window,
// are handed to it (found by the popup's handle, or by item id and data when
// the system gives no handle).
#pragma once

#include <windows.h>

#include "framework/handle.h"

namespace zeva {

class Menu {
 public:
  Menu() = default;
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;
  // Destroys the menu it holds.
  virtual ~Menu();

  HMENU handle() const { return menu_.Get(); }
  operator HMENU() const { return menu_.Get(); }

  // Takes ownership of `menu` (destroying the one held before).
  void Attach(HMENU menu);
  // Gives the menu up without destroying it.
  HMENU Detach();
  bool CreatePopupMenu();
  bool LoadMenu(UINT id);

  // The object that holds `menu`, or nullptr.
  static Menu* FromHandle(HMENU menu);

  virtual void DrawItem(DRAWITEMSTRUCT& draw) {}
  virtual void MeasureItem(MEASUREITEMSTRUCT& measure) {}

  // Used by the window dispatch; true when a menu object took the request.
  static bool RouteDrawItem(DRAWITEMSTRUCT& draw);
  static bool RouteMeasureItem(MEASUREITEMSTRUCT& measure);

 private:
  void Register();
  void Unregister();

  ScopedMenu menu_;
};

}  // namespace zeva
