// What the service answers to each of the client's actions. The client reads
// only the markers ("<Result>1</Result>", "<Uuid>…</Uuid>", "<Version>…"),
// so the bodies are short XML texts around them.
#pragma once

#include <map>
#include <string>

#include "tools/demo-service/store.h"

namespace zeva::demo {

using Params = std::multimap<std::string, std::string>;

struct Answer {
  int status = 200;
  std::string body;
  std::string content_type = "text/xml; charset=UTF-8";
};

// The acknowledgement value of an authorization: r as 8 hex digits (r < 255),
// "0001", r + 1 as 16 hex digits, all lower case.
bool IsWellFormedAck(const std::string& ack);

Answer Authorize(Store& store, const Params& params);
Answer Login(Store& store, const Params& params);
Answer BindCard(Store& store, const Params& params);
Answer CheckChannel(Store& store, const Params& params);
Answer Pulse(Store& store, const Params& params);
Answer UsageReport(Store& store, const std::string& raw_query);
Answer AnnouncedVersion(Store& store);

std::string ResultBody(int result);

}  // namespace zeva::demo
