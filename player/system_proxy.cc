/*
 * Works out the proxy a player stream should use from the system's Internet settings. ProxyFor
 * takes the URL's scheme and host, gives nothing for schemes other than http and https or for
 * hosts in the bypass list, then picks the scheme's own entry or a plain one from the server list.
 * SystemProxyFor reads the default connection's settings through WinInet and calls ProxyFor only
 * when a proxy is switched on.
 */
#include "player/system_proxy.h"

#include <windows.h>

#include "base/text.h"
// wininet.h builds on windows.h.
#include <wininet.h>

#include <algorithm>
#include <cctype>
#include <vector>

namespace zeva {
namespace {

// Trims spaces and tabs and drops empty parts: "a; b;;c" split on "; " gives a, b, c. `start <=
// size` keeps the last part.
std::vector<std::string> Split(std::string_view text, std::string_view separators) {
  std::vector<std::string> parts;
  size_t start = 0;
  while (start <= text.size()) {
    size_t end = text.find_first_of(separators, start);
    if (end == std::string_view::npos) end = text.size();
    std::string part(text.substr(start, end - start));
    part.erase(0, part.find_first_not_of(" \t"));
    part.erase(part.find_last_not_of(" \t") + 1);
    if (!part.empty()) parts.push_back(part);
    start = end + 1;
  }
  return parts;
}

// `pattern` with '*' for any run of characters.
bool Matches(std::string_view pattern, std::string_view text) {
  // Recursive: '*' tries every possible length of text, so "*.lan" matches "tv.lan" but not "lan".
  if (pattern.empty()) return text.empty();
  if (pattern[0] == '*') {
    for (size_t skip = 0; skip <= text.size(); ++skip) {
      if (Matches(pattern.substr(1), text.substr(skip))) return true;
    }
    return false;
  }
  return !text.empty() && pattern[0] == text[0] && Matches(pattern.substr(1), text.substr(1));
}

// Characters above ASCII become '?', and a null pointer gives an empty string.
std::string Narrow(const wchar_t* text) {
  std::string out;
  for (; text && *text; ++text) out.push_back(*text < 128 ? char(*text) : '?');
  return out;
}

}  // namespace

std::string ProxyFor(std::string_view url, std::string_view server, std::string_view bypass) {
  const std::string lower = FoldAsciiCase(url);
  const size_t scheme_end = lower.find("://");
  if (scheme_end == std::string::npos) return {};
  const std::string scheme = lower.substr(0, scheme_end);
  if (scheme != "http" && scheme != "https") return {};
  // The host: after the scheme and any user, before the port or the path.
  std::string host = lower.substr(scheme_end + 3);
  host = host.substr(0, host.find_first_of("/?#"));
  // Any user part ends at the last '@'.
  if (const size_t at = host.rfind('@'); at != std::string::npos) host.erase(0, at + 1);
  // A bracketed IPv6 host keeps its brackets; otherwise the host ends at the port's ':'.
  if (!host.empty() && host[0] == '[') {
    host = host.substr(0, host.find(']') + 1);
  } else {
    host = host.substr(0, host.find(':'));
  }
  for (const std::string& entry : Split(FoldAsciiCase(bypass), "; ,\t")) {
    // "<local>" matches hosts without a dot, such as "intranet".
    if (entry == "<local>" ? host.find('.') == std::string::npos : Matches(entry, host)) return {};
  }
  std::string chosen, plain;
  // The scheme's own entry wins over a plain one. Example: "http=p1:80;https=p2:443" gives p2:443
  // for an https URL.
  for (const std::string& entry : Split(server, "; ")) {
    const size_t equals = entry.find('=');
    if (equals == std::string::npos) {
      plain = entry;
    } else if (FoldAsciiCase(entry.substr(0, equals)) == scheme) {
      chosen = entry.substr(equals + 1);
    }
  }
  if (chosen.empty()) chosen = plain;
  if (chosen.empty()) return {};
  // FFmpeg speaks to the proxy in plain HTTP, tunnelling https through it.
  if (const size_t at = chosen.find("://"); at != std::string::npos) chosen.erase(0, at + 3);
  return "http://" + chosen;
}

std::string SystemProxyFor(std::string_view url) {
  INTERNET_PER_CONN_OPTIONW options[3] = {};
  options[0].dwOption = INTERNET_PER_CONN_FLAGS;
  options[1].dwOption = INTERNET_PER_CONN_PROXY_SERVER;
  options[2].dwOption = INTERNET_PER_CONN_PROXY_BYPASS;
  INTERNET_PER_CONN_OPTION_LISTW list = {};
  list.dwSize = sizeof list;
  list.dwOptionCount = 3;
  list.pOptions = options;
  DWORD size = sizeof list;
  // A null handle asks for the system-wide settings; if the query fails, no proxy is used.
  if (!::InternetQueryOptionW(nullptr, INTERNET_OPTION_PER_CONNECTION_OPTION, &list, &size)) {
    return {};
  }
  const std::string server = Narrow(options[1].Value.pszValue);
  const std::string bypass = Narrow(options[2].Value.pszValue);
  const bool enabled = (options[0].Value.dwValue & PROXY_TYPE_PROXY) != 0;
  // WinInet allocates these strings, and the caller releases them with GlobalFree.
  if (options[1].Value.pszValue) ::GlobalFree(options[1].Value.pszValue);
  if (options[2].Value.pszValue) ::GlobalFree(options[2].Value.pszValue);
  return enabled ? ProxyFor(url, server, bypass) : std::string();
}

}  // namespace zeva
