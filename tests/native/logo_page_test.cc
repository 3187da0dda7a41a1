// What the player takes from its logo page.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "client/logo_page.h"

namespace zeva {
namespace {

TEST(LogoPage, TheShippedPage) {
  // Reads the page from the source tree, found through ZEVA_SOURCE_DIR, in binary mode so the
  // bytes reach ParseLogoPage unchanged.
  std::ifstream file(ZEVA_SOURCE_DIR "/resources/logo.html", std::ios::binary);
  std::stringstream html;
  html << file.rdbuf();
  const LogoPage page = ParseLogoPage(html.str());
  EXPECT_EQ(page.title, u"ZEVA 인터넷TV");
  EXPECT_EQ(page.image, u"logo.png");
  EXPECT_EQ(page.image_alt, u"ZEVA 인터넷TV");
}

// The cases expect a title with its entities decoded and its surrounding whitespace trimmed. Tag
// names match without regard to case, attributes may be quoted or bare, and an <imgx> tag is
// skipped. A missing or unclosed tag gives an empty result.
TEST(LogoPage, Variants) {
  struct Case {
    const char* html;
    Text title;
    Text image;
  } cases[] = {
      {"<TITLE>\n  A &amp; B  \n</TITLE><IMG SRC=a.png>", u"A & B", u"a.png"},
      {"<title>x</title><imgx src='no.png'><img alt='y' src='pics/yes.png'/>", u"x",
       u"pics/yes.png"},
      {"<html><body>no title, no picture</body></html>", u"", u""},
      {"<title>unclosed", u"", u""},
      {"", u"", u""},
  };
  for (const Case& c : cases) {
    const LogoPage page = ParseLogoPage(c.html);
    EXPECT_EQ(page.title, c.title) << c.html;
    EXPECT_EQ(page.image, c.image) << c.html;
  }
}

TEST(LogoPage, ImagePathStaysBesideThePage) {
  // Only relative paths inside the page's folder are kept, with / turned into \. A URL, a rooted
  // path, an empty name or a step up through .. each give an empty path.
  EXPECT_EQ(LogoImagePath(u"C:\\ZEVA", u"logo.png"), u"C:\\ZEVA\\logo.png");
  EXPECT_EQ(LogoImagePath(u"C:\\ZEVA", u"img/logo.png"), u"C:\\ZEVA\\img\\logo.png");
  EXPECT_EQ(LogoImagePath(u"C:\\ZEVA", u"http://x/logo.png"), u"");
  EXPECT_EQ(LogoImagePath(u"C:\\ZEVA", u"/etc/logo.png"), u"");
  EXPECT_EQ(LogoImagePath(u"C:\\ZEVA", u""), u"");
  EXPECT_EQ(LogoImagePath(u"C:\\ZEVA", u"../secret.png"), u"");
}

}  // namespace
}  // namespace zeva
