#include "client/bind_card_dlg.h"

#include "client/bind_card_request.h"
#include "framework/message_box.h"
#include "resources/zeva_popup_ids.h"

namespace zeva {

// Enter runs the binding as the bind button does: the dialog must not end
// with OK (and hand back a card number) without the service's word.
// clang-format off
ZEVA_BEGIN_MESSAGE_TABLE(CBindCardDlg)
  {zeva::Command(IDC_BIND_BUTTON), &CBindCardDlg::OnBind},
  {zeva::Command(IDOK), &CBindCardDlg::OnBind},
  {zeva::Command(IDC_BIND_CLOSE), &CBindCardDlg::OnClose},
  {zeva::Command(IDC_BIND_BUY_LINK, STN_CLICKED), &CBindCardDlg::OnBuyLink},
ZEVA_END_MESSAGE_TABLE();
// clang-format on

CBindCardDlg::CBindCardDlg(const SessionState& session, HttpGetFactory http)
    : CPopupDlg(IDD_BIND_CARD, IDB_BIND_CARD_BACKGROUND),
      session_(session),
      http_(std::move(http)) {}

BOOL CBindCardDlg::OnInitDialog() {
  Attach(IDC_BIND_CARD_NUMBER, number_edit_);
  Attach(IDC_BIND_CARD_PASSWORD, password_edit_);
  Attach(IDC_BIND_BUTTON, bind_button_);
  Attach(IDC_BIND_CLOSE, close_button_);
  Attach(IDC_BIND_BUY_LINK, buy_link_);
  LoadBackground();
  // The texts are Chinese: the font mapper then takes a face that has the
  // simplified characters (the Korean faces lack many of them).
  SetStatusLine(14, {95, 107}, GB2312_CHARSET);
  LOGFONTW face{};
  if (::GetObjectW(GetFont(), sizeof face, &face)) {
    face.lfCharSet = GB2312_CHARSET;
    chinese_font_.Reset(::CreateFontIndirectW(&face));
    for (int id :
         {IDC_BIND_PROMPT, IDC_BIND_NUMBER_LABEL, IDC_BIND_PASSWORD_LABEL, IDC_BIND_BUY_LINK}) {
      ::SendMessageW(Item(id), WM_SETFONT, reinterpret_cast<WPARAM>(chinese_font_.Get()), FALSE);
    }
  }

  // The close button keeps its place and takes the size of its pictures.
  const RECT close = [&] {
    RECT r{};
    ::GetWindowRect(close_button_.hwnd(), &r);
    ::MapWindowPoints(nullptr, hwnd(), reinterpret_cast<POINT*>(&r), 2);
    return r;
  }();
  close_button_.Move(close.left, close.top, 21, 21);
  close_button_.SetBitmaps(IDB_POPUP_CLOSE_HOVER, IDB_POPUP_CLOSE_NORMAL, IDB_POPUP_CLOSE_PRESSED,
                           IDB_POPUP_CLOSE_NORMAL);
  bind_button_.SetBitmaps(IDB_BIND_HOVER, IDB_BIND_NORMAL, IDB_BIND_HOVER, IDB_BIND_HOVER);
  bind_button_.Move(216, 79, 45, 22);

  number_edit_.SetFrameColor(kFramedEditColour);
  password_edit_.SetFrameColor(kFramedEditColour);
  buy_link_.SetTextColor(kPopupLinkColour);
  buy_link_.SetUnderline(1, kPopupLinkColour);
  buy_link_.SetFillColor(kPopupBodyColour);

  CreateCloseTooltip(close_button_.hwnd(), kBindCloseTip);
  return TRUE;
}

LRESULT CBindCardDlg::OnBind(WPARAM, LPARAM) {
  const Text number = Trim(ItemText(IDC_BIND_CARD_NUMBER));
  const Text password = ItemText(IDC_BIND_CARD_PASSWORD);
  const BindOutcome outcome = RequestCardBinding(session_, http_, number, password);
  for (const BindReaction& reaction : outcome.reactions) {
    if (reaction.kind == BindReaction::kStatus) {
      SetStatus(reaction.text);
    } else {
      ShowMessage(hwnd(), reaction.text, MB_OK, kBindMessageCaption);
    }
  }
  if (outcome.bound) {
    card_number_ = number;
    EndDialog(IDOK);
  }
  return 0;
}

LRESULT CBindCardDlg::OnClose(WPARAM, LPARAM) {
  EndDialog(IDCANCEL);
  return 0;
}

// The label looks like a link but leads nowhere.
LRESULT CBindCardDlg::OnBuyLink(WPARAM, LPARAM) { return 0; }

}  // namespace zeva
