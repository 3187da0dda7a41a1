// The install steps: the client stopped when an update starts, each
// downloaded file put in place (and started or registered) when its job
// ends, the client started again when the updater ends.
#pragma once

#include <cstdint>
#include <functional>

#include "base/text.h"
#include "updater/inet_file.h"

namespace zeva {

// Writes one log line with its code.
using LogFunction = std::function<void(const Text& text, uint32_t code)>;

// Terminates the first running "ZEVA.exe"; its process id, or -1.
int64_t StopClient();

// The completion of a file job: logs a failed download, else installs.
void CompleteFileJob(const CInetFile& job, const LogFunction& log);

// Moves target + ".update" over the target in one step, logs, then starts
// and registers the file as the manifest says.
void InstallFile(const CInetFile& job, const LogFunction& log);

// Starts program directory + "\ZEVA.exe"; its result is not looked at.
void StartClient(TextView program_directory);

}  // namespace zeva
