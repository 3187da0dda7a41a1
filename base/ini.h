// INI files with the rules of the platform's profile functions: one reader
// and writer for Windows and the native tools, so both behave the same.
//
// - Section and key names are matched without regard to the case of A to Z
//   and without the blanks at their ends ("ZEVA " finds [ZEVA]).
// - A value is the text after the first '=', without blanks at its ends; one
//   pair of matching quotes around it is removed.
// - A missing file, section or key reads as empty.
// - Writing creates the file, the section and the key as needed, replaces an
//   old value and keeps every other line of the file as it was.
// - The file is text in the ANSI code page; a UTF-8 or UTF-16LE byte-order
//   mark is honoured on reading and kept on writing.
#pragma once

#include "base/text.h"

namespace zeva {

Text ReadIniValue(TextView file, TextView section, TextView key);
bool WriteIniValue(TextView file, TextView section, TextView key, TextView value);

// The parsing and editing on a file's text, for the callers above and tests.
Text IniLookup(TextView content, TextView section, TextView key);
Text IniAssign(TextView content, TextView section, TextView key, TextView value);

}  // namespace zeva
