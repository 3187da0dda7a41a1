/*
 * Turns the Volume and Mute entries of config.ini into a VolumeSetting and back. A lenient
 * whole-number reader falls back to the defaults on bad text.
 */
#include "client/volume_setting.h"

#include <algorithm>

#include "client/config.h"

namespace zeva {
namespace {

// A whole number, perhaps signed; false for anything else (blanks around it
// are allowed, as the INI reader may leave them).
bool ParseNumber(TextView text, int* value) {
  const Text trimmed = Trim(text);
  size_t at = 0;
  bool negative = false;
  if (at < trimmed.size() && (trimmed[at] == u'-' || trimmed[at] == u'+')) {
    negative = trimmed[at] == u'-';
    ++at;
  }
  // A lone sign or blank text is rejected, so the default stays.
  if (at == trimmed.size()) return false;
  long long number = 0;
  for (; at < trimmed.size(); ++at) {
    if (trimmed[at] < u'0' || trimmed[at] > u'9') return false;
    // Capping after each digit keeps long digit strings from overflowing: "99999999999" stops at
    // 1000000, which the caller's clamp then brings to 100.
    number = std::min<long long>(number * 10 + (trimmed[at] - u'0'), 1000000);
  }
  *value = int(negative ? -number : number);
  return true;
}

}  // namespace

VolumeSetting ReadVolumeSetting(TextView program_directory) {
  VolumeSetting setting;
  int number = 0;
  if (ParseNumber(ReadConfigValue(program_directory, kConfigSection, u"Volume", kConfigFile),
                  &number)) {
    setting.percent = std::clamp(number, 0, 100);
  }
  if (ParseNumber(ReadConfigValue(program_directory, kConfigSection, u"Mute", kConfigFile),
                  &number)) {
    // Any non-zero number mutes, such as "-3" or "2". Text such as "true" is not a number and
    // leaves the default, unmuted.
    setting.mute = number != 0;
  }
  return setting;
}

void WriteVolumeSetting(TextView program_directory, const VolumeSetting& setting) {
  WriteConfigValue(program_directory, kConfigSection, u"Volume", Format(u"%d", setting.percent),
                   kConfigFile);
  WriteConfigValue(program_directory, kConfigSection, u"Mute", setting.mute ? u"1" : u"0",
                   kConfigFile);
}

int StepVolume(int percent, int steps) { return std::clamp(percent + steps * kVolumeStep, 0, 100); }

}  // namespace zeva
