/*
 * Decides from config.ini whether the installation report is still owed, and sends it as one HTTP
 * request, writing the flag only on an acknowledging answer.
 */
#include "client/usage_report.h"

#include "client/config.h"
#include "client/service_request.h"

namespace zeva {

bool UsageReportDue(TextView program_directory) {
  // Any other value counts as not yet reported, including an empty or missing one or a lower-case
  // true.
  return ReadConfigValue(program_directory, kConfigSection, u"StaticsFlag", kConfigFile) != u"TRUE";
}

void SendUsageReport(TextView program_directory, const HttpGetFactory& http) {
  try {
    const Text address =
        ReadConfigValue(program_directory, kConfigSection, u"CommitServerAddress", kConfigFile);
    CServiceRequest request(http);
    if (!request.Open(address)) return;
    // Only the first chunk counts.
    char buffer[1024];
    const size_t n = request.ReadChunk(buffer, sizeof buffer);
    if (n == 0) return;
    if (HasResult(ChunkToText(buffer, n), u"<Result>1</Result>")) {
      WriteConfigValue(program_directory, kConfigSection, u"StaticsFlag", u"TRUE", kConfigFile);
    }
  } catch (...) {
    // Tried again at the next start.
  }
}

}  // namespace zeva
