// Running processes by executable name: the snapshot walk and termination.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "base/text.h"

namespace zeva {

// Ids of the running processes whose executable file name (without folder)
// equals `name` in any letter case, in snapshot order.
std::vector<DWORD> FindProcessesByName(TextView name);

// Terminates the first process of that name with exit code 0, without
// waiting for it; its id, or -1 when none was found.
int64_t TerminateFirstProcessNamed(TextView name);

}  // namespace zeva
