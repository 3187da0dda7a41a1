// The client's two INI files in the program directory.
#pragma once

#include "base/text.h"

namespace zeva {

inline constexpr char16_t kConfigFile[] = u"\\config.ini";
inline constexpr char16_t kUpdateFile[] = u"\\update.ini";
// The client names its section with one trailing blank; the file's section
// line is [ZEVA] and the updater asks for "ZEVA": all three meet.
inline constexpr char16_t kConfigSection[] = u"ZEVA ";
inline constexpr char16_t kVersionSection[] = u"version";

// Values are read into a buffer of 128 characters, terminator included.
inline constexpr size_t kConfigValueLimit = 127;

// `file` is relative to the program directory with its leading backslash
// ("\config.ini"). Missing file, section or key: the empty text.
Text ReadConfigValue(TextView program_directory, TextView section, TextView key, TextView file);
// Creates file, section and key as needed. The outcome is not reported.
void WriteConfigValue(TextView program_directory, TextView section, TextView key,
                      TextView value, TextView file);

}  // namespace zeva
