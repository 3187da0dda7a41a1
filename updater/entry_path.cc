/*
 * Decides whether an update entry may be written. Its file name and every part of its local path
 * must be plain names, and the normalised target path must lie strictly under the chosen install
 * directory. Paths split at either slash, and comparisons ignore letter case.
 */
#include "updater/entry_path.h"

#include <vector>

namespace zeva {
namespace {

std::vector<TextView> SplitPath(TextView path) {
  std::vector<TextView> parts;
  size_t start = 0;
  // The loop runs one past the end so the last part is pushed too; "a//b" yields "a", "", "b", and
  // an empty path yields one empty part.
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == u'\\' || path[i] == u'/') {
      parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

bool IsDeviceName(TextView part) {
  // Only the part before the first dot counts, and trailing spaces are dropped, so "con .txt" and
  // "Com3.log" are both device names.
  const TextView stem = part.substr(0, part.find(u'.'));
  Text trimmed(stem);
  while (!trimmed.empty() && trimmed.back() == u' ') trimmed.pop_back();
  for (const char16_t* name : {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$"}) {
    if (EqualsFolded(trimmed, name)) return true;
  }
  // COM0 and LPT0 fall outside the 1-to-9 check and stay ordinary names.
  if (trimmed.size() == 4 && trimmed[3] >= u'1' && trimmed[3] <= u'9') {
    const TextView prefix = TextView(trimmed).substr(0, 3);
    if (EqualsFolded(prefix, u"COM") || EqualsFolded(prefix, u"LPT")) return true;
  }
  return false;
}

// Lexically normalised: "." dropped, ".." takes back the part before it.
std::vector<Text> Normalised(TextView path) {
  std::vector<Text> out;
  for (TextView part : SplitPath(path)) {
    if (part.empty() || part == u".") continue;
    if (part == u"..") {
      if (!out.empty()) out.pop_back();
      continue;
    }
    out.emplace_back(part);
  }
  return out;
}

const Text& BaseOf(const CUpdateFile& entry, const InstallDirectories& dirs) {
  return EqualsFolded(entry.install_dir, u"WINDOWSDIR")  ? dirs.windows
         : EqualsFolded(entry.install_dir, u"SYSTEMDIR") ? dirs.system
                                                         : dirs.program;
}

}  // namespace

bool IsPlainName(TextView part) {
  if (part.empty() || part == u"." || part == u"..") return false;
  for (const char16_t c : part) {
    if (c < 0x20 || c == u'<' || c == u'>' || c == u':' || c == u'"' || c == u'|' || c == u'?' ||
        c == u'*' || c == u'\\' || c == u'/') {
      return false;
    }
  }
  if (part.back() == u'.' || part.back() == u' ') return false;
  return !IsDeviceName(part);
}

bool IsConfined(const CUpdateFile& entry, const InstallDirectories& dirs) {
  if (!IsPlainName(entry.file_name)) return false;
  // An empty local path puts the file directly in the base directory; split, it would give one
  // empty part and fail IsPlainName.
  if (!entry.local_path.empty()) {
    for (TextView part : SplitPath(entry.local_path)) {
      if (!IsPlainName(part)) return false;
    }
  }
  // The parts are plain names, so this holds already; it stays as the rule
  // the target path itself must keep.
  const std::vector<Text> base = Normalised(BaseOf(entry, dirs));
  const std::vector<Text> target = Normalised(TargetPathFor(entry, dirs));
  // The target needs at least one part beyond the base, so a path equal to the base is refused,
  // and an empty base refuses every entry.
  if (base.empty() || target.size() <= base.size()) return false;
  for (size_t i = 0; i < base.size(); ++i) {
    if (!EqualsFolded(base[i], target[i])) return false;
  }
  return true;
}

EntryRefusal CheckEntry(const CUpdateFile& entry, const InstallDirectories& dirs) {
  if (!IsConfined(entry, dirs)) return EntryRefusal::kPath;
  if (entry.sha256.empty()) return EntryRefusal::kNoDigest;
  return EntryRefusal::kNone;
}

}  // namespace zeva
