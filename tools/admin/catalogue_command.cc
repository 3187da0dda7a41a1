// catalogue show / build: the catalogue file "tvchannel.xml" as the client
// reads it, and the operators' way to make one from tab-separated lines.
#include <iostream>
#include <iterator>
#include <string>

#include "base/text.h"
#include "client/channel_catalogue.h"
#include "client/channel_catalogue_writer.h"
#include "client/text_cipher.h"
#include "tools/admin/catalogue_tsv.h"
#include "tools/admin/commands.h"

namespace zeva::admin {
namespace {

constexpr OptionSpec kCatalogueOptions[] = {{"--key", true}};

constexpr char kUsage[] =
    "usage: zeva-admin catalogue show [--key HEX30] FILE\n"
    "       zeva-admin catalogue build [--key HEX30] < channels.tsv > tvchannel.xml\n"
    "\n"
    "show reads FILE as the client does and prints, UTF-8, one line per group\n"
    "  group<TAB>id<TAB>name\n"
    "then one line per channel, stream addresses deciphered:\n"
    "  channel<TAB>group id<TAB>id<TAB>name<TAB>vip<TAB>stream address\n"
    "When the file does not parse it prints the XML reader's message and exits 1;\n"
    "the client then shows an empty channel list.\n"
    "\n"
    "build reads lines of\n"
    "  group<TAB>channel id<TAB>name<TAB>vip<TAB>stream address\n"
    "(consecutive lines of one group name form one group; vip 0 is a free channel)\n"
    "or the lines show prints, and writes the catalogue with every stream address\n"
    "enciphered. In values \\t, \\n, \\r and \\\\ stand for a tab, a line feed, a\n"
    "carriage return and a backslash, as show writes them.\n"
    "\n"
    "  --key HEX30  the 15-byte key as 30 hexadecimal digits; default: this\n"
    "               build's key, the one the client is built with\n";

int Show(const std::string& file, const CipherKey& key, CommandIo& io) {
  ChannelGroupList groups;
  ChannelEntryList channels;
  std::string error;
  LoadChannelCatalogue(Utf8ToUtf16(file), groups, channels, key, &error);
  if (!error.empty()) {
    io.err << "zeva-admin: " << file << ": " << error << "\n";
    return kExitFailure;
  }
  io.out << FormatCatalogueLines(groups, channels);
  return kExitOk;
}

int Build(const CipherKey& key, CommandIo& io) {
  const std::string input{std::istreambuf_iterator<char>(std::cin),
                          std::istreambuf_iterator<char>()};
  std::string error;
  const auto groups = ParseCatalogueLines(input, key, &error);
  if (!groups) {
    io.err << "zeva-admin: catalogue build: " << error << "\n";
    return kExitFailure;
  }
  io.out << WriteChannelCatalogue(*groups, key);
  return kExitOk;
}

}  // namespace

int RunCatalogue(Args args, CommandIo& io) {
  std::string error;
  const std::optional<ParsedArgs> parsed = ParseArgs(args, kCatalogueOptions, &error);
  if (parsed && parsed->help) {
    io.out << kUsage;
    return kExitOk;
  }
  if (!parsed) return UsageError(io, error, "catalogue");
  if (parsed->operands.empty()) return UsageError(io, "missing show or build", "catalogue");

  CipherKey key = BuiltInCipherKey();
  if (const std::optional<std::string> hex = parsed->Value("--key")) {
    const std::optional<CipherKey> given = ParseCipherKey(*hex);
    if (!given) {
      return UsageError(io, "--key needs exactly 30 hexadecimal digits (15 bytes)", "catalogue");
    }
    key = *given;
  }

  const std::string& action = parsed->operands.front();
  if (action == "show") {
    if (parsed->operands.size() != 2) {
      return UsageError(io, parsed->operands.size() < 2 ? "missing FILE" : "too many arguments",
                        "catalogue");
    }
    return Show(parsed->operands[1], key, io);
  }
  if (action == "build") {
    if (parsed->operands.size() != 1)
      return UsageError(io, "build reads standard input only", "catalogue");
    return Build(key, io);
  }
  return UsageError(io, "unknown action '" + action + "' (show or build)", "catalogue");
}

}  // namespace zeva::admin
