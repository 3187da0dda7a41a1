// The proxy of the system's Internet settings, as WinInet uses it for the
// service's requests, so that the player's streams take the same way out.
#pragma once

#include <string>
#include <string_view>

namespace zeva {

// The proxy for `url` as "http://host:port"; empty when the settings name
// none for its scheme or the host is in their bypass list.
std::string SystemProxyFor(std::string_view url);

// The pure part: `server` as the settings hold it ("host:port", or
// "http=host:port;https=host:port"), `bypass` as a list of hosts with
// wildcards and "<local>" (names without a dot).
std::string ProxyFor(std::string_view url, std::string_view server, std::string_view bypass);

}  // namespace zeva
