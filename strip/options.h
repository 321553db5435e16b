// The command line in the GNU manner: options anywhere before "--", short
// ones alone or bundled ("-qh"), long ones whole or by an unambiguous prefix,
// and every other argument, a lone "-" too, a file name.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace strip {

// What the command line asks for.
enum class Action { kRun, kHelp, kVersion, kBadOption };

struct CommandLine {
  Action action = Action::kRun;
  bool quiet = false;              // draw no screen
  bool all = false;                // every apostrophe comment, not only " ' "
  bool verbose = false;            // a line on stderr for every file
  std::vector<std::string> files;  // as typed, in order
  std::string error;               // for kBadOption: the one-line message
};

// One option: its letter ('\0' for none), its long name, what --help says of
// it, and what it sets.
struct Option {
  char letter;
  std::string_view name;
  std::string_view help;
  void (*apply)(CommandLine& command_line);
};

// Returns every option, in the order --help lists them.
std::span<const Option> Options();

// Reads the arguments after the program's name and returns what they ask
// for. The first --help, --version
// or bad option decides the action and ends the reading.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments);

// Return the usage lines, the --help text and the --version text, each
// ending with a line end.
std::string UsageText();
std::string HelpText();
std::string VersionText();

}  // namespace strip
