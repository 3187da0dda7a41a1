// Writes a channel catalogue in the format LoadChannelCatalogue reads (see
// channel_catalogue.h), for the operators' tools and the demo service.
//
//   std::vector<CatalogueGroup> groups = {
//       {u"뉴스", {{u"101", u"KBS 1", u"0", u"sop://127.0.0.1:3902/101"}}}};
//   std::string xml = WriteChannelCatalogue(groups);  // bytes of tvchannel.xml
//
// Every text is escaped so that the reader gives it back unchanged: leading
// and trailing blanks, '&', '<', '>', quotes and control characters included.
// Stream addresses are enciphered with EncipherText and `key`; an address
// survives only when AddressSurvivesCipher says so (the cipher works on the
// ANSI code page and stops at a zero byte).
#pragma once

#include <string>
#include <vector>

#include "base/text.h"
#include "client/text_cipher.h"

namespace zeva {

struct CatalogueChannel {
  Text id;
  Text name;
  Text vip;             // "0" for a free channel
  Text stream_address;  // plain; enciphered by the writer
};

struct CatalogueGroup {
  Text name;
  std::vector<CatalogueChannel> channels;
};

// The whole file, UTF-8. Group ids follow from the order of `groups`.
std::string WriteChannelCatalogue(const std::vector<CatalogueGroup>& groups,
                                  const CipherKey& key = BuiltInCipherKey());

// True when DecipherText gives `address` back from its enciphered form.
bool AddressSurvivesCipher(TextView address, const CipherKey& key = BuiltInCipherKey());

}  // namespace zeva
