// zeva-admin: the operators' command line. Each subcommand is one line of
// kCommands; its code is in a file of its own (see commands.h).
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "base/text.h"
#include "tools/admin/commands.h"

#if defined(_WIN32)
#include <windows.h>

#include <cstdio>
#endif

namespace zeva::admin {
namespace {

constexpr Command kCommands[] = {
    {"encipher", "encipher a text as the client stores addresses and passwords", RunEncipher},
    {"decipher", "show the text that enciphered digits stand for", RunDecipher},
    {"catalogue", "show a catalogue file, or build one from tab-separated lines or an M3U playlist",
     RunCatalogue},
    {"manifest", "build an update manifest from a release folder, or show one", RunManifest},
};

void PrintOverview(std::ostream& out) {
  out << "usage: zeva-admin COMMAND [OPTIONS] [ARGUMENTS]\n\n"
         "Commands:\n";
  for (const Command& c : kCommands) {
    out << "  " << c.name << std::string(c.name.size() < 10 ? 12 - c.name.size() : 2, ' ')
        << c.summary << "\n";
  }
  out << "\n'zeva-admin COMMAND --help' describes one command.\n";
}

int Run(Args args, CommandIo& io) {
  if (args.empty()) return UsageError(io, "missing command");
  const std::string& name = args.front();
  if (name == "--help" || name == "-h" || name == "help") {
    PrintOverview(io.out);
    return kExitOk;
  }
  for (const Command& c : kCommands) {
    if (c.name == name) return c.run(args.subspan(1), io);
  }
  return UsageError(io, "unknown command '" + name + "'");
}

}  // namespace
}  // namespace zeva::admin

#if defined(_WIN32)

namespace {

// A console takes UTF-16 (its own code page would garble Korean); a pipe or a
// file gets the UTF-8 bytes as they are.
bool Emit(DWORD which, FILE* file, const std::string& utf8) {
  if (utf8.empty()) return true;
  HANDLE handle = GetStdHandle(which);
  DWORD mode = 0;
  if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
    const zeva::Text text = zeva::Utf8ToUtf16(utf8);
    DWORD written = 0;
    return WriteConsoleW(handle, zeva::WinStr(text), DWORD(text.size()), &written, nullptr) &&
           written == text.size();
  }
  return std::fwrite(utf8.data(), 1, utf8.size(), file) == utf8.size() && std::fflush(file) == 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(zeva::Utf16ToUtf8(zeva::FromWin(argv[i])));
  std::ostringstream out, err;
  zeva::admin::CommandIo io{out, err};
  const int status = zeva::admin::Run(args, io);
  const bool printed = Emit(STD_OUTPUT_HANDLE, stdout, out.str());
  Emit(STD_ERROR_HANDLE, stderr, err.str());
  // A result that never reached its reader is no success.
  return status == zeva::admin::kExitOk && !printed ? zeva::admin::kExitFailure : status;
}

#else

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  zeva::admin::CommandIo io{std::cout, std::cerr};
  const int status = zeva::admin::Run(args, io);
  // A result that never reached its reader is no success.
  std::cout.flush();
  return status == zeva::admin::kExitOk && !std::cout ? zeva::admin::kExitFailure : status;
}

#endif
