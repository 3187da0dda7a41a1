// The channel that started playing last, kept in config.ini (keys
// LastChannel, LastChannelName, LastChannelPlaying) so that the next start
// can find it again. LastChannelPlaying is 1 from the moment a channel starts
// until the program ends normally: still 1 at a start, it means the last run
// ended while that channel played, perhaps because of it.
#pragma once

#include "base/text.h"
#include "client/channel_catalogue.h"

namespace zeva {

struct LastChannel {
  Text id;
  Text name;
  bool was_playing = false;  // the run that played it did not end normally
};

LastChannel ReadLastChannel(TextView program_directory);
// A channel started playing: remembered, and marked as playing.
void RememberPlayingChannel(TextView program_directory, const ChannelEntry& channel);
// The program ends normally, or starts with nothing playing.
void ClearChannelPlaying(TextView program_directory);

// The catalogue's record of the remembered channel: the first with both its
// id and its name, else the first with its id; nullptr when none (or when
// nothing is remembered).
const ChannelEntry* FindLastChannel(const ChannelEntryList& channels, const LastChannel& last);

}  // namespace zeva
