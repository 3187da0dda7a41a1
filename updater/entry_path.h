// Whether a manifest entry may be fetched at all: its file must land inside
// its base directory, under a name Windows takes as an ordinary file, and a
// signed manifest must name its digest. Checked before anything of the entry
// touches the disk (the decision already creates folders).
#pragma once

#include "base/text.h"
#include "updater/update_file.h"

namespace zeva {

enum class EntryRefusal {
  kNone,
  kPath,      // FileName or LocalPath leaves the base directory or is no plain name
  kNoDigest,  // no Sha256: nothing would show that the file is the one signed for
};

// One part of a path: not empty, not "." or "..", no character Windows
// forbids in a name (a colon included), no trailing dot or blank (Windows
// drops them), and no device name such as CON or COM1, with or without an
// extension.
bool IsPlainName(TextView part);

// FileName is one plain name; LocalPath is empty or plain names separated by
// backslashes or slashes; the target path lies inside the base directory.
bool IsConfined(const CUpdateFile& entry, const InstallDirectories& dirs);

EntryRefusal CheckEntry(const CUpdateFile& entry, const InstallDirectories& dirs);

}  // namespace zeva
