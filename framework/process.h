// Programs started, found and ended by the suite's programs.
#pragma once

#include <windows.h>

#include "base/text.h"

namespace zeva {

// Starts the program as a new process with the caller's environment and
// current directory, its first window shown normally. No wait; false when it
// could not be started.
bool StartProgram(TextView path, TextView arguments = {});

// The shell's "open" action on a file or web address.
bool ShellOpen(TextView target);

}  // namespace zeva
