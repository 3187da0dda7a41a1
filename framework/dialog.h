// Dialog: a window made from a dialog template of the program's resources,
// by numeric id. Modal dialogs run the framework's own loop (DoModal), which
// shows every message to PreTranslateMessage before IsDialogMessage and the
// dispatch see it, so a dialog can feed its tooltips or swallow keys.
//
// A dialog whose template is not visible from the start, that is not a child
// and does not move itself in OnInitDialog is centred over its owner (or the
// screen) when its initialisation ends.
//
// As a dialog box does: Enter is the default button (IDOK unless the template
// says otherwise), Escape and the close box are IDCANCEL, and IDOK/IDCANCEL
// end the dialog through OnOK/OnCancel unless the dialog's table takes them.
#pragma once

#include <windows.h>

#include "base/text.h"
#include "framework/window.h"

namespace zeva {

class Dialog : public Window {
 public:
  explicit Dialog(UINT template_id) : template_id_(template_id) {}
  ~Dialog() override;

  UINT template_id() const { return template_id_; }

  // Creates the dialog, disables its owner, runs the modal loop until
  // EndDialog (or until the window is destroyed), enables the owner again and
  // destroys the window. Returns the EndDialog result, -1 when the dialog
  // could not be created or was destroyed without EndDialog.
  INT_PTR DoModal(HWND owner = nullptr);
  // Creates the dialog without a loop of its own; it is shown when its
  // template says WS_VISIBLE.
  bool Create(HWND owner = nullptr);

  // Ends the modal loop with `result`; a modeless dialog is destroyed.
  void EndDialog(INT_PTR result);
  bool in_modal_loop() const { return in_modal_loop_; }

  // Sees each message of the modal loop before IsDialogMessage and the
  // dispatch; true when the message was handled and must not go further.
  virtual bool PreTranslateMessage(MSG& msg) { return false; }

  // Attaches `control` to the dialog's child `id`.
  bool Attach(UINT id, Window& control) { return control.SubclassDlgItem(id, hwnd()); }
  Text ItemText(UINT id) const;
  bool SetItemText(UINT id, TextView text) const;
  void FocusItem(UINT id) const;
  // Centres the dialog over its owner (or the screen's work area).
  void CenterWindow() const;

 protected:
  // The default initialisation: the system then puts the focus on the first
  // control that takes it (return FALSE after setting the focus yourself).
  virtual BOOL OnInitDialog() { return TRUE; }
  virtual void OnOK() { EndDialog(IDOK); }
  virtual void OnCancel() { EndDialog(IDCANCEL); }

  bool ProcessMessage(UINT message, WPARAM wparam, LPARAM lparam, LRESULT& result) override;
  void OnFinalMessage() override;

 private:
  static INT_PTR CALLBACK DialogProc(HWND, UINT, WPARAM, LPARAM);
  bool CreateFromTemplate(HWND owner);

  UINT template_id_;
  DWORD template_style_ = 0;
  bool in_modal_loop_ = false;
  bool ended_ = false;
  INT_PTR result_ = -1;
};

}  // namespace zeva
