// The command line in the GNU manner: options anywhere before "--", short
// ones alone or bundled ("-qh"), long ones whole or by an unambiguous prefix,
// an option's value after it ("-S .orig", "-S.orig", "--suffix=.orig",
// "--suffix .orig"), and every other argument a file name; a lone "-" is
// standard input with --stdout and refused otherwise.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace strip {

// What the command line asks for.
enum class Action { kRun, kHelp, kVersion, kBadOption };

// Where each file's stripped text goes.
enum class Delivery {
  kInPlace,   // under the file's name, the original under its backup name
  kNoBackup,  // under the file's name, the original gone
  kStdout,    // to standard output; no file changes
  kCheck,     // nowhere: the files that would change are named
  kDiff,      // nowhere: a unified diff of each file that would change
};

// Returns whether the delivery changes the files: a run in place, with its
// screen, its key prompt and the break keys off.
inline bool InPlace(Delivery delivery) {
  return delivery == Delivery::kInPlace || delivery == Delivery::kNoBackup;
}

struct CommandLine {
  Action action = Action::kRun;
  Delivery delivery = Delivery::kInPlace;
  bool quiet = false;      // draw no screen
  bool all = false;        // every apostrophe comment, not only " ' "
  bool verbose = false;    // a line on stderr for every file
  bool recursive = false;  // directories: the BASIC files under them
  // With kDiff: the exit status of --check as well.
  bool check_status = false;
  // The backup is the input's name as typed and this; "" for the DOS name.
  std::string backup_suffix;
  std::vector<std::string> files;  // as typed, in order
  // For each of files, whether it is a lone "-" that stands for standard
  // input (not one given after "--").
  std::vector<bool> standard_input;
  std::string error;  // for kBadOption: the one-line message
};

// One option: its letter ('\0' for none), its long name, the name of its
// value ("" for an option without one), what --help says of it, and what it
// sets (value is "" for an option without one).
struct Option {
  char letter;
  std::string_view name;
  std::string_view value_name;
  std::string_view help;
  void (*apply)(CommandLine& command_line, std::string_view value);
};

// Returns every option, in the order --help lists them.
std::span<const Option> Options();

// Reads the arguments after the program's name and returns what they ask
// for. The first --help, --version, bad option or option that contradicts an
// earlier one (--stdout, --check, --diff, --no-backup exclude each other,
// but --diff takes --check as its exit status) decides the action and ends
// the reading. With --stdout and no FILE, standard input is the file when
// input_is_terminal is false.
CommandLine ParseCommandLine(const std::vector<std::string>& arguments,
                             bool input_is_terminal = true);

// Return the usage lines, the --help text and the --version text, each
// ending with a line end.
std::string UsageText();
std::string HelpText();
std::string VersionText();

}  // namespace strip
