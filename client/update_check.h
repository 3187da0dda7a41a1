// The start-up checks before any window: the pending usage report, the
// version the service announces against the installed one, and the hand-over
// to the updater when the user accepts the update prompt.
#pragma once

#include "base/http_get.h"
#include "base/text.h"

namespace zeva {

// The version between <Version> and </Version>, read in chunks of 32 bytes:
// the last chunk decides (its tagged value, or its whole text without both
// tags). Empty when the query fails.
Text QueryServerVersion(TextView program_directory, const HttpGetFactory& http);

// softwareversion of "update.ini".
Text InstalledVersion(TextView program_directory);

// The update prompt and the updater, as start-up sees them.
class UpdateUi {
 public:
  virtual ~UpdateUi() = default;
  // Runs the prompt; true when the user confirmed the update.
  virtual bool ConfirmUpdate() = 0;
  virtual void StartUpdater() = 0;
};

enum class StartupPath { kMainWindow, kUpdater };

// Steps 3 to 6 of the start-up: the usage report while it is due, the
// version query, and the prompt when the installed version sorts before the
// announced one. kUpdater when the updater was started and the client ends.
StartupPath RunStartupChecks(TextView program_directory, const HttpGetFactory& http, UpdateUi& ui);

}  // namespace zeva
