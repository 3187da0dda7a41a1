// The updater window's frame variant: the skinned caption with minimise and
// close, around the updater's controls filled with a sample run.
#pragma once

#include "framework/dialog.h"
#include "framework/gdi.h"
#include "widgets/control_button.h"
#include "widgets/skin_frame.h"

namespace zeva::gallery {

class UpdaterWindow : public Dialog {
 public:
  UpdaterWindow();

  CSkinFrame& frame() { return frame_; }

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override { OnCancel(); }
  void OnCancel() override;

  ZEVA_MESSAGE_TABLE(UpdaterWindow, Dialog);

 private:
  LRESULT OnPaint(WPARAM, LPARAM);
  LRESULT OnEraseBackground(WPARAM, LPARAM) { return TRUE; }
  LRESULT OnCtlColorStatic(WPARAM, LPARAM);

  CSkinFrame frame_;
  CControlButton update_;
  CControlButton exit_;
  Brush background_;
};

}  // namespace zeva::gallery
