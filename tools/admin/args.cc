/*
 * Parses a subcommand's argument list in one left-to-right pass. Words that do not start with a
 * dash, and the lone "-", become operands. Known options go into a multimap keyed by their dashed
 * name, and the first bad word stops the pass with a message for the user. Value and Values read
 * that multimap back, while UsageError and ExpectOperands turn problems into the shared exit
 * status and messages.
 */
#include "tools/admin/args.h"

namespace zeva::admin {

std::optional<std::string> ParsedArgs::Value(std::string_view name) const {
  const auto it = options.find(name);
  // Returns one stored value. ParseArgs keeps at most one for an option that is not repeatable,
  // and a flag's value is the empty string.
  if (it == options.end()) return std::nullopt;
  return it->second;
}

std::vector<std::string> ParsedArgs::Values(std::string_view name) const {
  std::vector<std::string> values;
  const auto [first, last] = options.equal_range(name);
  for (auto it = first; it != last; ++it) values.push_back(it->second);
  return values;
}

std::optional<ParsedArgs> ParseArgs(Args args, std::span<const OptionSpec> specs,
                                    std::string* error) {
  ParsedArgs parsed;
  bool operands_only = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Once "--" has been seen, even "--help" or "-x" is an operand; a lone "-" is always one.
    if (operands_only || arg.size() < 2 || arg[0] != '-') {
      parsed.operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      operands_only = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      parsed.help = true;
      continue;
    }
    // With --key=abc the name is "--key" and the value "abc"; without '=' the npos makes substr
    // take the whole word as the name.
    const size_t equals = arg.find('=');
    const std::string_view name = std::string_view(arg).substr(0, equals);
    const OptionSpec* spec = nullptr;
    for (const OptionSpec& s : specs) {
      if (s.name == name) spec = &s;
    }
    if (spec == nullptr) {
      *error = "unknown option " + std::string(name) +
               " (write -- before an operand that begins with -)";
      return std::nullopt;
    }
    if (parsed.Has(name) && !spec->repeatable) {
      *error = "option " + std::string(name) + " given twice";
      return std::nullopt;
    }
    if (!spec->takes_value) {
      if (equals != std::string::npos) {
        *error = "option " + std::string(name) + " takes no value";
        return std::nullopt;
      }
      parsed.options.emplace(name, std::string());
    } else if (equals != std::string::npos) {
      parsed.options.emplace(name, arg.substr(equals + 1));
    } else if (i + 1 < args.size()) {
      // The next word is taken as the value even when it begins with a dash, so "--key -o" gives
      // --key the value "-o".
      parsed.options.emplace(name, args[++i]);
    } else {
      *error = "option " + std::string(name) + " needs a value";
      return std::nullopt;
    }
  }
  return parsed;
}

int UsageError(CommandIo& io, std::string_view message, std::string_view command) {
  io.err << "zeva-admin: " << message << "\n"
         << "Try 'zeva-admin " << command << (command.empty() ? "" : " ") << "--help'.\n";
  return kExitUsage;
}

bool ExpectOperands(const ParsedArgs& parsed, size_t count, std::string_view what,
                    std::string* error) {
  if (parsed.operands.size() == count) return true;
  if (parsed.operands.size() < count) {
    *error = "missing " + std::string(what);
  } else {
    *error = "unexpected argument '" + parsed.operands[count] + "'";
  }
  return false;
}

}  // namespace zeva::admin
