// The updater's command line and its one configuration key.
#pragma once

#include "base/text.h"

namespace zeva {

// The form the usage message names: "URL auto". With at least one space, not
// at the very start, the text before the first space replaces `url`; the
// text after that one space, as it stands, sets `auto_update` when it is
// "auto" in any letter case. Anything else changes nothing.
void ApplyCommandLine(TextView command_line, Text* url, bool* auto_update);

// UpdateServerListURL of section ZEVA in program directory + "\config.ini",
// at most 127 characters as the profile call reads it into 128.
Text ConfiguredServerListUrl(TextView program_directory);

}  // namespace zeva
