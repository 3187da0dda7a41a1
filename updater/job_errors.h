// The end codes of a download job and the texts the log shows for them.
#pragma once

#include <cstdint>

#include "base/text.h"

namespace zeva {

enum JobError : uint32_t {
  kJobOk = 0,
  kJobBadUrl = 1,     // not parsable, or not http
  kJobInternet = 2,   // connecting, sending or reading failed
  kJobNotFound = 6,   // status other than 200
  kJobLocalFile = 7,  // the local file cannot be created
  kJobCancelled = 8,
  // Codes of our own, beyond the ones the servers' operators know.
  kJobWriteFailed = 10,  // writing the local file failed (a full disk)
  kJobBadDigest = 11,    // the file is not the one the manifest names
  kJobNoThread = 12,     // no worker thread could be started
  kJobCutShort = 13,     // the body is not as long as the server announced
  kJobWrongLength = 14,  // the body is not as long as the manifest says
  kJobTimedOut = 15,     // the server went silent or too slow
  // Codes of log lines that end no job.
  kBadSignature = 16,    // the manifest's signature is missing or wrong
  kEntryRefused = 17,    // a manifest entry the updater does not fetch
  kTooManyEntries = 18,  // a manifest of more entries than any release has
};

// The text a job's error text becomes when it fails with `code`.
Text JobErrorText(uint32_t code);
// The text a job starts with, kept by failures that set no text of their own.
Text JobInitialErrorText();

}  // namespace zeva
