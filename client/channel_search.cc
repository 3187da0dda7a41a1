#include "client/channel_search.h"

namespace zeva {

char16_t FoldSearchCase(char16_t c) {
  if (c < 0x80) return c >= u'A' && c <= u'Z' ? char16_t(c + 0x20) : c;
  // Latin-1: À-Þ but the multiplication sign.
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return char16_t(c + 0x20);
  // Latin Extended-A: capitals at even code points, then (from Ĺ to Ň and
  // Ź to Ž) at odd ones.
  if (c >= 0x100 && c <= 0x137) return char16_t(c | 1);
  if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) {
    return (c & 1) ? char16_t(c + 1) : c;
  }
  if (c >= 0x14A && c <= 0x177) return char16_t(c | 1);
  // Greek (the capitals with an accent, and the final sigma as any other)
  // and Cyrillic.
  switch (c) {
    case 0x386:
      return 0x3AC;
    case 0x388:
      return 0x3AD;
    case 0x389:
      return 0x3AE;
    case 0x38A:
      return 0x3AF;
    case 0x38C:
      return 0x3CC;
    case 0x38E:
      return 0x3CD;
    case 0x38F:
      return 0x3CE;
    case 0x3C2:
      return 0x3C3;
    default:
      break;
  }
  if ((c >= 0x391 && c <= 0x3A9 && c != 0x3A2) || (c >= 0x410 && c <= 0x42F)) {
    return char16_t(c + 0x20);
  }
  if (c >= 0x400 && c <= 0x40F) return char16_t(c + 0x50);
  // Full-width Latin.
  if (c >= 0xFF21 && c <= 0xFF3A) return char16_t(c + 0x20);
  return c;
}

ChannelSearchIndex::ChannelSearchIndex(const std::vector<PlannedGroup>& plan) {
  size_t count = 0, units = 0;
  for (const PlannedGroup& group : plan) {
    count += group.channels.size();
    for (const PlannedChannel& channel : group.channels) units += channel.channel->name.size();
  }
  entries_.reserve(count);
  starts_.reserve(count + 1);
  names_.reserve(units);
  for (const PlannedGroup& group : plan) {
    for (const PlannedChannel& channel : group.channels) {
      entries_.push_back({channel.channel, group.group});
      starts_.push_back(uint32_t(names_.size()));
      for (char16_t c : channel.channel->name) names_.push_back(FoldSearchCase(c));
    }
  }
  starts_.push_back(uint32_t(names_.size()));
}

bool ChannelSearchIndex::Holds(uint32_t index, std::u16string_view folded) const {
  const std::u16string_view name(names_.data() + starts_[index],
                                 starts_[index + 1] - starts_[index]);
  return name.find(folded) != std::u16string_view::npos;
}

const std::vector<uint32_t>& ChannelSearchIndex::Find(TextView text) {
  Text folded(text);
  for (char16_t& c : folded) c = FoldSearchCase(c);
  // Text that only grew matches a subset of what it matched before.
  const bool narrowing = has_last_ && folded.size() >= last_text_.size() &&
                         TextView(folded).substr(0, last_text_.size()) == last_text_;
  if (narrowing) {
    size_t kept = 0;
    for (uint32_t index : matches_) {
      if (Holds(index, folded)) matches_[kept++] = index;
    }
    matches_.resize(kept);
  } else {
    matches_.clear();
    for (uint32_t index = 0; index < entries_.size(); ++index) {
      if (Holds(index, folded)) matches_.push_back(index);
    }
  }
  last_text_ = std::move(folded);
  has_last_ = true;
  return matches_;
}

}  // namespace zeva
