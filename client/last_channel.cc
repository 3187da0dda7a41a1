/*
 * Reads and writes the three remembered-channel keys of config.ini and matches the remembered
 * channel against the catalogue. The playing flag is written as "1" when a channel starts and "0"
 * when cleared. A read treats only a trimmed "1" as playing.
 */
#include "client/last_channel.h"

#include "client/config.h"

namespace zeva {
namespace {

constexpr char16_t kIdKey[] = u"LastChannel";
constexpr char16_t kNameKey[] = u"LastChannelName";
constexpr char16_t kPlayingKey[] = u"LastChannelPlaying";

}  // namespace

LastChannel ReadLastChannel(TextView program_directory) {
  LastChannel last;
  // The id and the flag are trimmed, while the name is kept and compared exactly as stored.
  last.id = Trim(ReadConfigValue(program_directory, kConfigSection, kIdKey, kConfigFile));
  last.name = ReadConfigValue(program_directory, kConfigSection, kNameKey, kConfigFile);
  last.was_playing =
      Trim(ReadConfigValue(program_directory, kConfigSection, kPlayingKey, kConfigFile)) == u"1";
  return last;
}

void RememberPlayingChannel(TextView program_directory, const ChannelEntry& channel) {
  WriteConfigValue(program_directory, kConfigSection, kIdKey, channel.id, kConfigFile);
  WriteConfigValue(program_directory, kConfigSection, kNameKey, channel.name, kConfigFile);
  WriteConfigValue(program_directory, kConfigSection, kPlayingKey, u"1", kConfigFile);
}

void ClearChannelPlaying(TextView program_directory) {
  WriteConfigValue(program_directory, kConfigSection, kPlayingKey, u"0", kConfigFile);
}

const ChannelEntry* FindLastChannel(const ChannelEntryList& channels, const LastChannel& last) {
  if (last.id.empty()) return nullptr;
  const ChannelEntry* by_id = nullptr;
  for (const auto& channel : channels) {
    // Example: remembered id 7 and name A against entries (7,B) and (7,A) gives (7,A). With only
    // (7,B) present, it gives (7,B).
    if (channel->id != last.id) continue;
    if (channel->name == last.name) return channel.get();
    if (!by_id) by_id = channel.get();
  }
  return by_id;
}

}  // namespace zeva
