/*
 * Reads the announced version over HTTP and the installed one from the update file, then decides
 * at start-up between the main window and the updater. The usage report goes first, before the
 * version query and any prompt.
 */
#include "client/update_check.h"

#include "base/version_compare.h"
#include "client/config.h"
#include "client/service_request.h"
#include "client/usage_report.h"

namespace zeva {

Text QueryServerVersion(TextView program_directory, const HttpGetFactory& http) {
  try {
    const Text address =
        ReadConfigValue(program_directory, kVersionSection, u"updateinfo", kUpdateFile);
    CServiceRequest request(http);
    if (!request.Open(address)) return {};
    Text current;
    // The whole answer is expected in one chunk of 32 bytes.
    char buffer[32];
    while (const size_t n = request.ReadChunk(buffer, sizeof buffer)) {
      current = ChunkToText(buffer, n);
      if (auto value = ExtractTagValue(current, u"<Version>", u"</Version>")) current = *value;
    }
    request.Close();
    return current;
  } catch (...) {
    return {};
  }
}

Text InstalledVersion(TextView program_directory) {
  return ReadConfigValue(program_directory, kVersionSection, u"softwareversion", kUpdateFile);
}

StartupPath RunStartupChecks(TextView program_directory, const HttpGetFactory& http, UpdateUi& ui) {
  if (UsageReportDue(program_directory)) SendUsageReport(program_directory, http);
  const Text server = QueryServerVersion(program_directory, http);
  const Text installed = InstalledVersion(program_directory);
  if (!VersionSortsBefore(installed, server)) return StartupPath::kMainWindow;
  // When the prompt is declined, no updater is started and the client goes on to its main window.
  if (!ui.ConfirmUpdate()) return StartupPath::kMainWindow;
  ui.StartUpdater();
  return StartupPath::kUpdater;
}

}  // namespace zeva
