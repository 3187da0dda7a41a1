// The channel catalogue: groups of live channels read from "tvchannel.xml".
//
//   <anything>                       the root; only wraps the groups
//     <groups>                       one or more
//       <group name="...">           a ChannelGroup
//         <channel id="...">         a ChannelEntry
//           <name>...</name>
//           <vip>0</vip>             exactly "0": free; anything else: VIP
//           <sop_address><item>enciphered stream address</item></sop_address>
//
// Text is UTF-8; attribute values must be quoted.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "client/text_cipher.h"

namespace zeva {

class CXmlDocument;

struct ChannelGroup {
  int32_t id = 0;  // position among all groups of the file, from 0
  Text name;
};

struct ChannelEntry {
  int32_t group_id = 0;  // id of the ChannelGroup the channel was read in
  Text id;               // sent to the server by the access check
  Text name;             // shown in the tree; the play dispatch's lookup key
  Text vip;              // "0" for a free channel
  Text stream_address;   // deciphered; empty when the file has none
};

// The records are owned by the lists and stay where they are while the lists
// grow, so the tree and the dispatch may keep pointers to them.
using ChannelGroupList = std::vector<std::unique_ptr<ChannelGroup>>;
using ChannelEntryList = std::vector<std::unique_ptr<ChannelEntry>>;

// Reads the catalogue file and appends its groups and channels to the lists,
// in file order. A missing, empty or malformed file appends nothing and is
// not an error for the client; `xml_error`, when given, receives the XML
// reader's message then (empty when the file was read).
void LoadChannelCatalogue(TextView path, ChannelGroupList& groups, ChannelEntryList& channels,
                          const CipherKey& key = BuiltInCipherKey(),
                          std::string* xml_error = nullptr);

// The groups and channels of a document already loaded, as LoadChannelCatalogue
// reads them from its file; the document's cursor is used up.
void ReadChannelCatalogue(CXmlDocument& document, ChannelGroupList& groups,
                          ChannelEntryList& channels, const CipherKey& key = BuiltInCipherKey());

}  // namespace zeva
