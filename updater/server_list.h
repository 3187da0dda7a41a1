// The server list: one update server per line, "name|manifest URL", in the
// ANSI code page of the machine that runs the updater.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <vector>

#include "base/text.h"

namespace zeva {

// Longest line the format allows, in bytes, without its LF or CR LF. A longer
// line is skipped whole: its head could name a server whose URL was cut
// somewhere in the middle, so no part of it is trusted.
inline constexpr size_t kMaxServerLineBytes = 1023;

struct CServerItem {
  Text name;
  Text url;  // of the server's manifest
};

// One decoded line. Nothing for a line without "|", one that begins with it
// (after blanks), or one whose name or URL is empty after trimming.
std::optional<CServerItem> ParseServerLine(TextView line);

// Every server of a whole file, in file order. Lines end in LF or CR LF; each
// is decoded with the ANSI code page of the calling thread.
std::vector<CServerItem> ReadServerList(std::string_view bytes);

// The servers of one run, in the order they were read, behind a lock of
// their own. Items stay at their address until Destroy (the combo box keeps
// pointers to them).
class CServerList {
 public:
  bool Add(Text name, Text url);
  size_t Count() const;
  // Calls `visit` for every item in list order, under the lock.
  void ForEach(const std::function<void(const CServerItem&)>& visit) const;
  void Destroy();

 private:
  mutable std::mutex lock_;
  std::vector<std::unique_ptr<CServerItem>> items_;
};

}  // namespace zeva
