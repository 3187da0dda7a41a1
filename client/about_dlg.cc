#include "client/about_dlg.h"

#include "resources/zeva_ids.h"

namespace zeva {

const char16_t kAboutDescription[] =
    u"ZEVA 인테넷TV는 전문 타향에서 생활하시는 여러분들에게\r\n 고향의 실시간TV방송을 "
    u"제공해드리는 프로그램이고 또한 VOD기능도 \r\n있습니다.다양한 동영상 콘텐츠들을 전부 "
    u"무료로 제공해 드리기에 \r\n수많은 재외국민들의 인기를 끌고 있는 IPTV로 선보이고 "
    u"있습니다. ";

CAboutDlg::CAboutDlg() : Dialog(IDD_ABOUT) {}

BOOL CAboutDlg::OnInitDialog() {
  Dialog::OnInitDialog();
  SetItemText(IDC_ABOUT_DESCRIPTION, kAboutDescription);
  SetItemText(IDC_ABOUT_SITE, kAboutSiteText);
  SetItemText(IDC_ABOUT_VERSION, kAboutVersionText);
  SetItemText(IDC_ABOUT_MAIL, kAboutMailText);
  SetItemText(IDC_ABOUT_RIGHTS, kAboutRightsText);
  SetItemText(IDOK, kAboutButtonText);
  SetText(kAboutTitle);
  // The focus on the button: on the description the system would select
  // all of its text.
  FocusItem(IDOK);
  return FALSE;
}

}  // namespace zeva
