// How a channel appears in the tree: its name, shortened, with the ending that
// marks a paid channel. The play request carries this label, so the dispatch
// recognises paid channels and finds channels by it.
#pragma once

#include "base/text.h"

namespace zeva {

// Free channels keep 18 code units of their name, paid ones 16; a longer name
// is cut there and gets "..". Paid channels end in "  VIP".
inline constexpr size_t kFreeLabelLimit = 18;
inline constexpr size_t kVipLabelLimit = 16;
inline constexpr char16_t kVipEnding[] = u"  VIP";

// `vip` exactly "0" is a free channel; every other value, empty included, is paid.
Text MakeChannelLabel(TextView name, TextView vip);

// The label names a paid channel when its last three characters are "VIP".
bool IsVipLabel(TextView label);

}  // namespace zeva
