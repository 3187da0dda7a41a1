// Argument helpers shared by the subcommands of zeva-admin: options of the
// form --name VALUE or --name=VALUE, flags, "--" before operands that begin
// with "-", and the exit statuses every subcommand uses.
#pragma once

#include <map>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zeva::admin {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;  // the command ran and failed (a file, a check)
inline constexpr int kExitUsage = 2;    // bad arguments; nothing was done

// Arguments arrive as UTF-8 on every platform (main converts wmain's UTF-16).
using Args = std::span<const std::string>;

struct CommandIo {
  std::ostream& out;
  std::ostream& err;
};

struct OptionSpec {
  std::string_view name;  // with its dashes: "--key"
  bool takes_value;
  bool repeatable = false;  // may be given more than once (see ParsedArgs::Values)
};

struct ParsedArgs {
  bool help = false;  // --help or -h was given
  // A repeatable option's values are in the order they were given.
  std::multimap<std::string, std::string, std::less<>> options;
  std::vector<std::string> operands;

  bool Has(std::string_view name) const { return options.find(name) != options.end(); }
  std::optional<std::string> Value(std::string_view name) const;
  // Every value of a repeatable option, in the order given.
  std::vector<std::string> Values(std::string_view name) const;
};

// Parses `args` against `specs` (--help and -h are always known). On a bad
// argument returns nothing and sets *error to a sentence for the user.
std::optional<ParsedArgs> ParseArgs(Args args, std::span<const OptionSpec> specs,
                                    std::string* error);

// Writes "zeva-admin: <message>" and a hint to the help on io.err and returns
// kExitUsage, for `return UsageError(io, "...")` in a command.
int UsageError(CommandIo& io, std::string_view message, std::string_view command = {});

// Checks that exactly `count` operands were given; otherwise reports which
// way it is wrong (`what` names them in the message: "TEXT").
bool ExpectOperands(const ParsedArgs& parsed, size_t count, std::string_view what,
                    std::string* error);

}  // namespace zeva::admin
