/*
 * Reads and writes the client's INI values by joining the program directory with a file name; each
 * value read is cut to kConfigValueLimit characters.
 */
#include "client/config.h"

#include "base/ini.h"

namespace zeva {

namespace {
Text Join(TextView program_directory, TextView file) {
  // No separator is added here: the file's own leading backslash supplies it.
  return Text(program_directory) + Text(file);
}
}  // namespace

Text ReadConfigValue(TextView program_directory, TextView section, TextView key, TextView file) {
  Text value = ReadIniValue(Join(program_directory, file), section, key);
  // Longer values are truncated, not rejected.
  if (value.size() > kConfigValueLimit) value.resize(kConfigValueLimit);
  return value;
}

void WriteConfigValue(TextView program_directory, TextView section, TextView key, TextView value,
                      TextView file) {
  WriteIniValue(Join(program_directory, file), section, key, value);
}

}  // namespace zeva
