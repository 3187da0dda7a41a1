// catalogue show / build: the catalogue file "tvchannel.xml" as the client
// reads it, and the operators' way to make one from tab-separated lines or
// from an M3U playlist.
#include <iostream>
#include <iterator>
#include <string>

#include "base/file.h"
#include "base/text.h"
#include "client/channel_catalogue.h"
#include "client/channel_catalogue_writer.h"
#include "client/text_cipher.h"
#include "tools/admin/catalogue_m3u.h"
#include "tools/admin/catalogue_tsv.h"
#include "tools/admin/commands.h"

namespace zeva::admin {
namespace {

// Only --paid is repeatable, so ParseArgs rejects a second --key, --m3u or -o; all four take a
// value.
constexpr OptionSpec kCatalogueOptions[] = {
    {"--key", true}, {"--m3u", true}, {"--paid", true, true}, {"-o", true}};

// A function: the default group's name comes from the playlist reader.
std::string Usage() {
  // Built at run time because kDefaultM3uGroup is spliced into the text. The exit statuses it
  // promises (1 for show and plain build, 2 for a playlist that does not parse) match what Show,
  // Build and BuildFromPlaylist return.
  return "usage: zeva-admin catalogue show [--key HEX30] FILE\n"
         "       zeva-admin catalogue build [--key HEX30] [-o OUT] < channels.tsv\n"
         "       zeva-admin catalogue build --m3u PLAYLIST [--paid GROUP]... [--key HEX30]\n"
         "                                  [-o OUT]\n"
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
         "carriage return and a backslash, as show writes them. A line it cannot use\n"
         "stops it with exit status 1.\n"
         "\n"
         "build --m3u reads an M3U/M3U8 playlist (UTF-8, #EXTM3U optional) of\n"
         "  #EXTINF:-1 tvg-id=\"101\" tvg-name=\"...\" group-title=\"뉴스\",Display name\n"
         "  stream address\n"
         "One group per group-title, in order of first appearance (no group-title:\n"
         "group \"" +
         std::string(kDefaultM3uGroup) +
         "\"). The channel id is tvg-id when it is a number of 1 to 9 digits\n"
         "(no leading zero) no earlier channel has, else the next free number from 1;\n"
         "the name is the text after the comma, else tvg-name. Channels are free unless\n"
         "--paid names their group (give it once per group). A line it cannot read\n"
         "stops it with exit status 2 and a message naming the line.\n"
         "\n"
         "  --key HEX30  the 15-byte key as 30 hexadecimal digits; default: this\n"
         "               build's key, the one the client is built with\n"
         "  -o OUT       write the catalogue to OUT (replaced whole, and only when the\n"
         "               build succeeds) instead of standard output\n";
}

int Show(const std::string& file, const CipherKey& key, CommandIo& io) {
  ChannelGroupList groups;
  ChannelEntryList channels;
  std::string error;
  // Any non-empty error from the loader counts as failure, and the function returns before writing
  // to io.out, so a partly loaded catalogue is not printed.
  LoadChannelCatalogue(Utf8ToUtf16(file), groups, channels, key, &error);
  if (!error.empty()) {
    io.err << "zeva-admin: " << file << ": " << error << "\n";
    return kExitFailure;
  }
  io.out << FormatCatalogueLines(groups, channels);
  return kExitOk;
}

// The catalogue goes to OUT or to standard output.
int Emit(const std::vector<CatalogueGroup>& groups, const CipherKey& key,
         const std::optional<std::string>& out_file, CommandIo& io) {
  // Emit is reached only after parsing has succeeded, so a failed build never writes OUT. The XML
  // is built in full before the destination is chosen.
  const std::string xml = WriteChannelCatalogue(groups, key);
  if (!out_file) {
    io.out << xml;
    return kExitOk;
  }
  if (!WriteFileAtomic(Utf8ToUtf16(*out_file), xml)) {
    io.err << "zeva-admin: cannot write " << *out_file << "\n";
    return kExitFailure;
  }
  return kExitOk;
}

int Build(const CipherKey& key, const std::optional<std::string>& out_file, CommandIo& io) {
  // Reads the whole of the process's standard input, not a stream from io, before any line is
  // parsed.
  const std::string input{std::istreambuf_iterator<char>(std::cin),
                          std::istreambuf_iterator<char>()};
  std::string error;
  const auto groups = ParseCatalogueLines(input, key, &error);
  if (!groups) {
    io.err << "zeva-admin: catalogue build: " << error << "\n";
    return kExitFailure;
  }
  return Emit(*groups, key, out_file, io);
}

int BuildFromPlaylist(const std::string& playlist, const std::vector<std::string>& paid,
                      const CipherKey& key, const std::optional<std::string>& out_file,
                      CommandIo& io) {
  // A playlist that cannot be read is a failure of the command (1); one that reads but does not
  // parse is reported with the usage status (2).
  const std::optional<std::string> input = ReadFileBytes(Utf8ToUtf16(playlist));
  if (!input) {
    io.err << "zeva-admin: cannot read " << playlist << "\n";
    return kExitFailure;
  }
  std::string error;
  const auto groups = ParseM3uPlaylist(*input, paid, key, &error);
  if (!groups) {
    io.err << "zeva-admin: " << playlist << ": " << error << "\n";
    return kExitUsage;
  }
  return Emit(*groups, key, out_file, io);
}

}  // namespace

int RunCatalogue(Args args, CommandIo& io) {
  std::string error;
  const std::optional<ParsedArgs> parsed = ParseArgs(args, kCatalogueOptions, &error);
  // Help is tested before the parse error, but only when parsing succeeded, so an unknown option
  // given before --help still ends in a usage error.
  if (parsed && parsed->help) {
    io.out << Usage();
    return kExitOk;
  }
  if (!parsed) return UsageError(io, error, "catalogue");
  if (parsed->operands.empty()) return UsageError(io, "missing show or build", "catalogue");

  CipherKey key = BuiltInCipherKey();
  // The key is checked before the action, so a bad --key is reported even for an unknown action.
  // Without --key the built-in key is used.
  if (const std::optional<std::string> hex = parsed->Value("--key")) {
    const std::optional<CipherKey> given = ParseCipherKey(*hex);
    if (!given) {
      return UsageError(io, "--key needs exactly 30 hexadecimal digits (15 bytes)", "catalogue");
    }
    key = *given;
  }

  const std::string& action = parsed->operands.front();
  // This is checked before the action is recognised, so 'catalogue frob -o x' reports these
  // options rather than the unknown action.
  if (action != "build" && (parsed->Has("--m3u") || parsed->Has("--paid") || parsed->Has("-o"))) {
    return UsageError(io, "--m3u, --paid and -o belong to build", "catalogue");
  }
  if (action == "show") {
    // operands holds the action word too, so show needs exactly two: the action and FILE.
    if (parsed->operands.size() != 2) {
      return UsageError(io, parsed->operands.size() < 2 ? "missing FILE" : "too many arguments",
                        "catalogue");
    }
    return Show(parsed->operands[1], key, io);
  }
  if (action == "build") {
    const std::optional<std::string> playlist = parsed->Value("--m3u");
    // build takes no operand beyond the word build itself; its input comes from standard input or
    // from the --m3u file.
    if (parsed->operands.size() != 1) {
      return UsageError(io,
                        playlist ? "build --m3u takes no other operand"
                                 : "build reads standard input only (or --m3u PLAYLIST)",
                        "catalogue");
    }
    const std::optional<std::string> out_file = parsed->Value("-o");
    if (!playlist) {
      // --paid only marks groups of a playlist, so it is refused for tab-separated input.
      if (parsed->Has("--paid")) return UsageError(io, "--paid needs --m3u", "catalogue");
      return Build(key, out_file, io);
    }
    // Values keeps the order in which --paid was given, and the parser checks that each one names
    // a group of the playlist.
    return BuildFromPlaylist(*playlist, parsed->Values("--paid"), key, out_file, io);
  }
  return UsageError(io, "unknown action '" + action + "' (show or build)", "catalogue");
}

}  // namespace zeva::admin
