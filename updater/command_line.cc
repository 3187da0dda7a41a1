/*
 * Reads the updater's URL and auto flag from its command line, and the server-list address from
 * the configuration file.
 */
#include "updater/command_line.h"

#include "base/ini.h"

namespace zeva {

void ApplyCommandLine(TextView command_line, Text* url, bool* auto_update) {
  const size_t space = command_line.find(u' ');
  // A space at position 0 would give an empty URL, so it is rejected along with no space at all.
  if (space == TextView::npos || space == 0) return;
  *url = Text(command_line.substr(0, space));
  if (EqualsFolded(command_line.substr(space + 1), u"auto")) *auto_update = true;
}

Text ConfiguredServerListUrl(TextView program_directory) {
  constexpr size_t kValueLimit = 127;
  Text value = ReadIniValue(Text(program_directory) + u"\\config.ini", u"ZEVA",
                            u"UpdateServerListURL");
  if (value.size() > kValueLimit) value.resize(kValueLimit);
  return value;
}

}  // namespace zeva
