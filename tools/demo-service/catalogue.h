// The channel catalogue as the client downloads it: UTF-8 XML whose stream
// addresses are enciphered with the build's key and point at this service's
// own live channels.
#pragma once

#include <string>
#include <vector>

#include "tools/demo-service/store.h"

namespace zeva::demo {

// service_url: "http://127.0.0.1:PORT"; a channel's stream is
// service_url + "/live/" + id + "." + its stream ("mjpg", "m3u8" or "ts").
std::string CatalogueXml(const std::vector<StoredGroup>& groups, const std::string& service_url);

}  // namespace zeva::demo
