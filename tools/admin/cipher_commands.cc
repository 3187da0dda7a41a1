// encipher / decipher: the operators' side of the client's text cipher, for
// the ServerUrl of an installed config.ini and the stream addresses of a
// catalogue.
#include <string>

#include "base/codepage.h"
#include "base/text.h"
#include "client/text_cipher.h"
#include "tools/admin/commands.h"

namespace zeva::admin {
namespace {

constexpr OptionSpec kCipherOptions[] = {{"--key", true}, {"--codepage", true}};

#if defined(_WIN32)
// Shown in the usage text under --codepage.
constexpr char kCodePageNote[] = "the system's own ANSI code page; no other is accepted";
#else
constexpr char kCodePageNote[] = "an iconv name such as CP949 or CP1252; default CP949";
#endif

// operand is the name of the one argument (TEXT or DIGITS); what is the paragraph that describes
// this direction.
void PrintUsage(std::ostream& out, std::string_view command, std::string_view operand,
                std::string_view what) {
  out << "usage: zeva-admin " << command << " [--key HEX30] [--codepage NAME] " << operand << "\n\n"
      << what << "\n\n"
      << "  --key HEX30      the 15-byte key as 30 hexadecimal digits; default: this\n"
      << "                   build's key, the one the client is built with\n"
      << "  --codepage NAME  the ANSI code page of the users' systems:\n"
      << "                   " << kCodePageNote << "\n";
}

// Only a to z change. Every other byte, including each byte of a multi-byte UTF-8 character, is
// widened unchanged to one char16_t, so "cp949" becomes "CP949".
Text ToUpperAscii(std::string_view s) {
  Text out;
  for (char c : s) out.push_back(char16_t(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c));
  return out;
}

// Parses the arguments common to both directions; returns the one operand, or
// nothing after printing the usage or an error (`*status` says which).
std::optional<std::string> ParseCipherArgs(Args args, CommandIo& io, std::string_view command,
                                           std::string_view operand, std::string_view what,
                                           CipherKey* key, int* status) {
  std::string error;
  const std::optional<ParsedArgs> parsed = ParseArgs(args, kCipherOptions, &error);
  // --help is answered before the operands are checked, and it exits with success.
  if (parsed && parsed->help) {
    PrintUsage(io.out, command, operand, what);
    *status = kExitOk;
    return std::nullopt;
  }
  // The operand count must be 1; a parse failure or a wrong count goes to UsageError, which also
  // sets the status.
  if (!parsed || !ExpectOperands(*parsed, 1, operand, &error)) {
    *status = UsageError(io, error, command);
    return std::nullopt;
  }
  *key = BuiltInCipherKey();
  if (const std::optional<std::string> hex = parsed->Value("--key")) {
    const std::optional<CipherKey> given = ParseCipherKey(*hex);
    if (!given) {
      *status = UsageError(io, "--key needs exactly 30 hexadecimal digits (15 bytes)", command);
      return std::nullopt;
    }
    *key = *given;
  }
  if (const std::optional<std::string> name = parsed->Value("--codepage")) {
    // iconv names are case-blind, and the Windows side compares with "CP" + number.
    const std::string page = Utf16ToUtf8(ToUpperAscii(*name));
    // On Windows the message names the system's own code page, because only that one is accepted.
    if (!SetAnsiCodePage(page)) {
#if defined(_WIN32)
      *status = UsageError(io,
                           "code page '" + *name + "' is not this system's ANSI code page (" +
                               AnsiCodePageName() + ")",
                           command);
#else
      *status = UsageError(io, "unknown code page '" + *name + "'", command);
#endif
      return std::nullopt;
    }
  }
  // ExpectOperands has passed by this point, so operands holds the one operand.
  return parsed->operands.front();
}

}  // namespace

int RunEncipher(Args args, CommandIo& io) {
  CipherKey key;
  int status = kExitOk;
  const std::optional<std::string> text =
      ParseCipherArgs(args, io, "encipher", "TEXT",
                      "Prints TEXT enciphered as the client stores it: the text in the ANSI code\n"
                      "page, triple DES block by block, in lower-case hexadecimal digits.",
                      &key, &status);
  if (!text) return status;
  // TEXT arrives as UTF-8 and is widened to UTF-16 for the cipher; the hexadecimal result is
  // narrowed back to UTF-8 for printing.
  io.out << Utf16ToUtf8(EncipherText(Utf8ToUtf16(*text), key)) << "\n";
  return kExitOk;
}

int RunDecipher(Args args, CommandIo& io) {
  CipherKey key;
  int status = kExitOk;
  const std::optional<std::string> digits = ParseCipherArgs(
      args, io, "decipher", "DIGITS",
      "Prints the text that the hexadecimal DIGITS (either letter case) stand for,\n"
      "as UTF-8. Digits of another key give meaningless text, not an error.",
      &key, &status);
  if (!digits) return status;
  // Digits made with another key still decipher to some text, so once the arguments parse the
  // status is always success.
  io.out << Utf16ToUtf8(DecipherText(Utf8ToUtf16(*digits), key)) << "\n";
  return kExitOk;
}

}  // namespace zeva::admin
