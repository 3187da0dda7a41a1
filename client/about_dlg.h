// CAboutDlg: the program-information box (icon, version, web site, e-mail,
// description, rights notice).
#pragma once

#include "framework/dialog.h"

namespace zeva {

inline constexpr char16_t kAboutVersionText[] = u"버전 2011 1.5.0.1 테스트버전 ";
inline constexpr char16_t kAboutSiteText[] = u"공식 사이트 www.zeva.example ";
inline constexpr char16_t kAboutMailText[] = u"이메일help@zeva.example";
inline constexpr char16_t kAboutRightsText[] = u"Copyright (C) 2011 ZEVA. All rights reserved.";
inline constexpr char16_t kAboutButtonText[] = u"확인 ";
inline constexpr char16_t kAboutTitle[] = u"프로그램 정보 ";
extern const char16_t kAboutDescription[];

class CAboutDlg : public Dialog {
 public:
  CAboutDlg();

 protected:
  BOOL OnInitDialog() override;
};

}  // namespace zeva
