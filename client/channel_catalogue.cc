#include "client/channel_catalogue.h"

#include <string>
#include <string_view>

#include "client/xml_document.h"

namespace zeva {
namespace {

bool IsAscii(std::string_view bytes) {
  unsigned char all = 0;
  for (char c : bytes) all |= static_cast<unsigned char>(c);
  return all < 0x80;
}

// The stream address from the UTF-8 digits of the file, at the batch's Run.
void AddAddress(DecipherBatch& addresses, std::string_view digits, Text* address) {
  // ASCII digits (as they all should be) are their own ANSI bytes.
  if (IsAscii(digits)) {
    addresses.AddAnsi(digits, address);
  } else {
    addresses.Add(Utf8ToUtf16(digits), address);
  }
}

}  // namespace

void LoadChannelCatalogue(TextView path, ChannelGroupList& groups, ChannelEntryList& channels,
                          const CipherKey& key, std::string* xml_error) {
  // The path stays UTF-16 all the way to the file system: a program directory
  // with characters outside the ANSI code page must still be found.
  CXmlDocument document;
  document.LoadFile(path);
  if (xml_error) *xml_error = document.LastErrorText();
  ReadChannelCatalogue(document, groups, channels, key);
}

void ReadChannelCatalogue(CXmlDocument& document, ChannelGroupList& groups,
                          ChannelEntryList& channels, const CipherKey& key) {
  const PreparedCipherKey cipher(key);
  // All addresses are deciphered together at the end: far faster than one by one.
  DecipherBatch addresses(cipher);
  std::string decoded;  // a leaf's text when it holds references

  // A failed load leaves an empty document, on which every search fails.
  int32_t group_count = 0;
  while (document.FindChildElement("groups")) {
    document.EnterElement();
    while (document.FindChildElement("group")) {
      auto group = std::make_unique<ChannelGroup>();
      group->id = group_count;
      group->name = Utf8ToUtf16(document.GetChildAttribute("name"));
      groups.push_back(std::move(group));

      document.EnterElement();
      while (document.FindChildElement("channel")) {
        auto channel = std::make_unique<ChannelEntry>();
        channel->id = Utf8ToUtf16(document.GetChildAttribute("id"));
        document.EnterElement();
        channel->group_id = group_count;
        // Each lookup starts after the last child found: the file lists name,
        // vip and sop_address in this order.
        if (document.FindChildElement("name")) {
          channel->name = Utf8ToUtf16(document.GetChildText(decoded));
        }
        if (document.FindChildElement("vip")) {
          channel->vip = Utf8ToUtf16(document.GetChildText(decoded));
        }
        if (document.FindChildElement("sop_address")) {
          document.EnterElement();
          if (document.FindChildElement("item")) {
            const std::string_view digits = document.GetChildText(decoded);
            if (!digits.empty()) AddAddress(addresses, digits, &channel->stream_address);
          }
          document.LeaveElement();
        }
        document.LeaveElement();
        channels.push_back(std::move(channel));
      }
      document.LeaveElement();
      ++group_count;
    }
    document.LeaveElement();
  }
  addresses.Run();
}

}  // namespace zeva
