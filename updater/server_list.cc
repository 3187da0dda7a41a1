/*
 * Parses a server list of "name|url" lines and keeps the servers for the dialog. ReadServerList
 * splits the bytes at line feeds and drops a trailing carriage return. It skips lines over
 * kMaxServerLineBytes, converts each line from the ANSI code page and hands it to ParseServerLine.
 * CServerList keeps each server in its own allocation behind a mutex.
 */
#include "updater/server_list.h"

#include "base/codepage.h"

namespace zeva {

std::optional<CServerItem> ParseServerLine(TextView line) {
  const Text trimmed = Trim(line);
  const size_t bar = trimmed.find(u'|');
  // A bar at position 0 means an empty name. Only the first bar splits, so the URL may contain
  // more bars.
  if (bar == Text::npos || bar == 0) return std::nullopt;
  CServerItem item{Trim(TextView(trimmed).substr(0, bar)), Trim(TextView(trimmed).substr(bar + 1))};
  if (item.name.empty() || item.url.empty()) return std::nullopt;
  return item;
}

std::vector<CServerItem> ReadServerList(std::string_view bytes) {
  std::vector<CServerItem> servers;
  size_t start = 0;
  while (start < bytes.size()) {
    size_t end = bytes.find('\n', start);
    const size_t next = end == std::string_view::npos ? bytes.size() : end + 1;
    if (end == std::string_view::npos) end = bytes.size();
    std::string_view line = bytes.substr(start, end - start);
    // Example: "a|b\r\n" yields the line "a|b".
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    start = next;
    if (line.size() > kMaxServerLineBytes) continue;
    if (auto item = ParseServerLine(AnsiToText(line, AnsiScope::kThread))) {
      servers.push_back(std::move(*item));
    }
  }
  return servers;
}

bool CServerList::Add(Text name, Text url) {
  std::lock_guard<std::mutex> hold(lock_);
  // Each server has its own allocation, so the addresses the combo box holds survive growth of the
  // vector; Add always reports success.
  items_.push_back(std::make_unique<CServerItem>(CServerItem{std::move(name), std::move(url)}));
  return true;
}

size_t CServerList::Count() const {
  std::lock_guard<std::mutex> hold(lock_);
  return items_.size();
}

void CServerList::ForEach(const std::function<void(const CServerItem&)>& visit) const {
  std::lock_guard<std::mutex> hold(lock_);
  for (const auto& item : items_) visit(*item);
}

void CServerList::Destroy() {
  std::lock_guard<std::mutex> hold(lock_);
  items_.clear();
}

}  // namespace zeva
