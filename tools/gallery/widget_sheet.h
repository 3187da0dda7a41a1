// A sheet of every image button of the three programs in its three faces
// (normal, hover, held down) and the link labels, in the light look of the
// pop-up dialogs.
#pragma once

#include <memory>
#include <vector>

#include "framework/dialog.h"
#include "widgets/control_button.h"
#include "widgets/link_label.h"

namespace zeva::gallery {

class WidgetSheet : public Dialog {
 public:
  WidgetSheet();

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override;

  ZEVA_MESSAGE_TABLE(WidgetSheet, Dialog);

 private:
  LRESULT OnPaint(WPARAM, LPARAM);
  LRESULT OnEraseBackground(WPARAM, LPARAM) { return TRUE; }
  LRESULT OnNcHitTest(WPARAM, LPARAM);
  HWND MakeChild(const wchar_t* class_name, const wchar_t* text, DWORD style, int x, int y,
                 int width, int height, UINT id);

  std::vector<std::unique_ptr<CControlButton>> buttons_;
  std::vector<std::unique_ptr<CLinkLabel>> labels_;
  Font label_font_;
};

}  // namespace zeva::gallery
