// The small HTML pages the client opens in the browser: home, feedback and
// the official site, and the service's own index.
#pragma once

#include <string>
#include <vector>

#include "tools/demo-service/store.h"

namespace zeva::demo {

// page: "home", "feedback" or "site". Empty for any other name.
std::string WebPage(const std::string& page, const std::vector<StoredGroup>& catalogue);

}  // namespace zeva::demo
