// CAboutDlg: the popup's program information box, opened from the window menu.
#pragma once

#include "framework/dialog.h"

namespace zeva {

class CAboutDlg : public Dialog {
 public:
  CAboutDlg();

 protected:
  // Centres the box over the window it was opened from.
  BOOL OnInitDialog() override;
};

}  // namespace zeva
