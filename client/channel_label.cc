/*
 * Builds a channel's tree label by cutting its name to a limit, adding ".." when cut, appending
 * the paid ending for paid channels, and recognising paid labels by their last three characters.
 */
#include "client/channel_label.h"

namespace zeva {
namespace {

Text Shorten(TextView name, size_t limit) {
  if (name.size() <= limit) return Text(name);
  return Text(name.substr(0, limit)) + u"..";
}

}  // namespace

Text MakeChannelLabel(TextView name, TextView vip) {
  if (vip == u"0") return Shorten(name, kFreeLabelLimit);
  return Shorten(name, kVipLabelLimit) + kVipEnding;
}

bool IsVipLabel(TextView label) { return label.size() >= 3 && label.substr(label.size() - 3) == u"VIP"; }

}  // namespace zeva
