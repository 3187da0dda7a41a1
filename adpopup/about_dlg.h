// CAboutDlg: the popup's program information box, opened from the window menu.
#pragma once

#include "framework/dialog.h"

namespace zeva {

class CAboutDlg : public Dialog {
 public:
  CAboutDlg();
};

}  // namespace zeva
