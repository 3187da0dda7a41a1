// The subcommands of zeva-admin. Each one lives in a file of its own, parses
// its own arguments with args.h, prints its usage on --help and returns one
// of the exit statuses of args.h. A new subcommand is declared here and gets
// one line in the table of main.cc.
#pragma once

#include <string_view>

#include "tools/admin/args.h"

namespace zeva::admin {

using CommandFunction = int (*)(Args args, CommandIo& io);

struct Command {
  std::string_view name;
  std::string_view summary;  // one line in the overview of zeva-admin --help
  CommandFunction run;
};

// cipher_commands.cc
int RunEncipher(Args args, CommandIo& io);
int RunDecipher(Args args, CommandIo& io);

// catalogue_command.cc
int RunCatalogue(Args args, CommandIo& io);

// manifest_command.cc
int RunManifest(Args args, CommandIo& io);

}  // namespace zeva::admin
