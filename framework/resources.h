// Where the framework looks for resources (bitmaps, dialog templates, strings).
#pragma once

#include <windows.h>

#include "base/text.h"

namespace zeva {

// The module that holds the program's resources: the executable itself unless
// set otherwise.
HINSTANCE ResourceInstance();
void SetResourceInstance(HINSTANCE instance);

// String resource `id`, or the empty text when there is none.
Text LoadStringResource(UINT id);

}  // namespace zeva
