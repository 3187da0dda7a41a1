// The player's volume as the viewer left it: a level in percent and a mute
// switch, kept in config.ini (keys Volume and Mute) from one run to the next.
#pragma once

#include "base/text.h"

namespace zeva {

inline constexpr int kVolumeStep = 5;  // percent per wheel notch or arrow key

struct VolumeSetting {
  int percent = 100;
  bool mute = false;

  bool operator==(const VolumeSetting&) const = default;
};

// A missing or unreadable value gives the default: full volume, not muted.
// A level outside 0-100 is brought to the nearest end.
VolumeSetting ReadVolumeSetting(TextView program_directory);
void WriteVolumeSetting(TextView program_directory, const VolumeSetting& setting);

// The level `steps` steps up (negative: down), within 0-100.
int StepVolume(int percent, int steps);

}  // namespace zeva
