// Message boxes with the application's name as the default caption.
#pragma once

#include <windows.h>

#include "base/text.h"

namespace zeva {

// Shows a modal message box; the caption defaults to the application's name.
int ShowMessage(HWND owner, TextView text, UINT type = MB_OK, TextView caption = {});

}  // namespace zeva
