/*
 * Turns the stored groups into the document the client downloads. Names and ids are converted to
 * UTF-16, each channel's VIP flag becomes "1" or "0", and each stream address joins the service
 * URL to the channel's live path. The result is handed to WriteChannelCatalogue.
 */
#include "tools/demo-service/catalogue.h"

#include "base/text.h"
#include "client/channel_catalogue_writer.h"

namespace zeva::demo {

std::string CatalogueXml(const std::vector<StoredGroup>& groups, const std::string& service_url) {
  std::vector<CatalogueGroup> out;
  for (const StoredGroup& group : groups) {
    CatalogueGroup& written = out.emplace_back();
    written.name = Utf8ToUtf16(group.name);
    for (const StoredChannel& channel : group.channels) {
      written.channels.push_back({Utf8ToUtf16(channel.id), Utf8ToUtf16(channel.name),
                                  channel.vip ? u"1" : u"0",
                                  Utf8ToUtf16(service_url + channel.LivePath())});
    }
  }
  return WriteChannelCatalogue(out);
}

}  // namespace zeva::demo
