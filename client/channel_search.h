// Finding channels by a part of their name, as the viewer types it: any
// letter case (Latin, Greek, Cyrillic, full-width Latin), Hangul syllable by
// syllable. The index holds every channel of the tree's plan, in the tree's
// order, with its name folded once; each search is one pass over the folded
// names, or over the last matches when the text only grew.
#pragma once

#include <cstdint>
#include <vector>

#include "base/text.h"
#include "client/channel_tree_plan.h"

namespace zeva {

// One code unit in the case the search compares in.
char16_t FoldSearchCase(char16_t c);

class ChannelSearchIndex {
 public:
  struct Entry {
    const ChannelEntry* channel = nullptr;
    const ChannelGroup* group = nullptr;
  };

  ChannelSearchIndex() = default;
  explicit ChannelSearchIndex(const std::vector<PlannedGroup>& plan);

  const Entry& entry(size_t index) const { return entries_[index]; }

  // The indices of the channels whose name holds `text`, in tree order
  // (every channel for an empty text). The result stays valid until the
  // next call.
  const std::vector<uint32_t>& Find(TextView text);

 private:
  bool Holds(uint32_t index, std::u16string_view folded) const;

  std::vector<Entry> entries_;
  std::u16string names_;          // every folded name, one after another
  std::vector<uint32_t> starts_;  // where each begins; one more at the end
  Text last_text_;                // folded
  bool has_last_ = false;
  std::vector<uint32_t> matches_;
};

}  // namespace zeva
