// The one-time installation report: a GET of CommitServerAddress until the
// service acknowledges it, recorded as StaticsFlag=TRUE in "config.ini".
#pragma once

#include "base/http_get.h"
#include "base/text.h"

namespace zeva {

// True unless "config.ini" records an acknowledged report (exactly "TRUE").
bool UsageReportDue(TextView program_directory);

// Sends the report; on "<Result>1</Result>" in the first 1024 bytes of the
// answer writes StaticsFlag=TRUE. Every failure leaves the flag as it was.
void SendUsageReport(TextView program_directory, const HttpGetFactory& http);

}  // namespace zeva
