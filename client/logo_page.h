// What the player shows while nothing plays: the logo page "logo.html" of
// the program directory, reduced to what it refers to, its title and the
// first picture.
#pragma once

#include <string_view>

#include "base/text.h"

namespace zeva {

struct LogoPage {
  Text title;        // text of <title>, entities decoded, blanks collapsed
  Text image;        // src of the first <img>, as written (relative to the page)
  Text image_alt;    // its alt text
};

// Reads the page's UTF-8 text; missing parts stay empty.
LogoPage ParseLogoPage(std::string_view html);

// The picture's file for a page in `page_directory`: relative sources are
// joined with a backslash, "/" becomes "\"; web addresses and absolute paths
// are not followed (empty result).
Text LogoImagePath(TextView page_directory, TextView image);

}  // namespace zeva
