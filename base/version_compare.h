// Ordering of version texts, shared by the client's update check and the
// updater's file decisions.
#pragma once

#include "base/text.h"

namespace zeva {

// True when `installed` sorts before `available`, i.e. the available one is
// newer. Two texts that are both dot-separated decimal numbers ("1.5.0.10")
// compare part by part as numbers, a missing part counting as 0. Any other
// pair compares as text: A to Z folded to lower case, code unit by code unit,
// a leading part sorting first (so an empty text sorts before any other).
bool VersionSortsBefore(TextView installed, TextView available);

// The text rule alone.
int CompareVersionText(TextView a, TextView b);

}  // namespace zeva
