#include "client/channel_catalogue_writer.h"

#include <string_view>

namespace zeva {
namespace {

// Escapes UTF-8 text for element content or a double-quoted attribute value.
// Control characters are written as references: the reader keeps raw ones,
// but a zero byte would end the document and other readers fold line ends.
void AppendEscaped(std::string& out, std::string_view utf8) {
  for (char c : utf8) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        // A '>' would end a start tag even inside quotes.
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += "&#";
          out += std::to_string(static_cast<unsigned char>(c));
          out += ';';
        } else {
          out += c;
        }
    }
  }
}

void AppendElement(std::string& out, std::string_view indent, std::string_view name,
                   TextView text) {
  out += indent;
  out += '<';
  out += name;
  out += '>';
  AppendEscaped(out, Utf16ToUtf8(text));
  out += "</";
  out += name;
  out += ">\n";
}

}  // namespace

std::string WriteChannelCatalogue(const std::vector<CatalogueGroup>& groups, const CipherKey& key) {
  std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<tvchannel>\n <groups>\n";
  for (const CatalogueGroup& group : groups) {
    out += "  <group name=\"";
    AppendEscaped(out, Utf16ToUtf8(group.name));
    out += "\">\n";
    for (const CatalogueChannel& channel : group.channels) {
      out += "   <channel id=\"";
      AppendEscaped(out, Utf16ToUtf8(channel.id));
      out += "\">\n";
      AppendElement(out, "    ", "name", channel.name);
      AppendElement(out, "    ", "vip", channel.vip);
      out += "    <sop_address>\n";
      AppendElement(out, "     ", "item", EncipherText(channel.stream_address, key));
      out += "    </sop_address>\n   </channel>\n";
    }
    out += "  </group>\n";
  }
  out += " </groups>\n</tvchannel>\n";
  return out;
}

bool AddressSurvivesCipher(TextView address, const CipherKey& key) {
  return DecipherText(EncipherText(address, key), key) == address;
}

}  // namespace zeva
