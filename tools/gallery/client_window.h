// The client main window's frame variant: the skinned caption with its eight
// items around a client area laid out as the client's (player, splitter,
// channel tree with its arrow buttons), painted with sample content.
#pragma once

#include "framework/dialog.h"
#include "widgets/control_button.h"
#include "widgets/skin_frame.h"

namespace zeva::gallery {

class ClientWindow : public Dialog, public SkinFrameOwner {
 public:
  ClientWindow();

  CSkinFrame& frame() { return frame_; }

  bool IsTopmost() const override { return topmost_ != 0; }
  void SetTopmost() override;
  void ClearTopmost() override;
  void OpenHomePage() override {}
  void OpenFeedbackPage() override {}
  void StartUpdater() override {}

 protected:
  BOOL OnInitDialog() override;
  void OnCancel() override;

  ZEVA_MESSAGE_TABLE(ClientWindow, Dialog);

 private:
  LRESULT OnPaint(WPARAM, LPARAM);
  LRESULT OnEraseBackground(WPARAM, LPARAM) { return TRUE; }
  LRESULT OnSize(WPARAM, LPARAM);
  LRESULT OnHideList(WPARAM, LPARAM);
  LRESULT OnShowList(WPARAM, LPARAM);
  void Layout(int cx, int cy);
  void PaintClient(HDC dc, int cx, int cy);
  void PaintTree(HDC dc, const RECT& area);

  CSkinFrame frame_;
  CControlButton hide_list_;
  CControlButton show_list_;
  int topmost_ = 0;
  int list_hidden_ = 0;
};

}  // namespace zeva::gallery
