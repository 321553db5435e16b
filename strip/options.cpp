#include "strip/options.h"

#include <algorithm>

#include "strip/host_command_line.h"

namespace strip {
namespace {

// One row per option; a new option is one more row and a field of CommandLine.
constexpr Option kOptions[] = {
    {'a', "all", "", "strip every comment: every apostrophe and REM statement",
     [](CommandLine& line, std::string_view) { line.all = true; }},
    {'c', "stdout", "", "write the stripped text to stdout; change no file",
     [](CommandLine& line, std::string_view) { line.delivery = Delivery::kStdout; }},
    {'\0', "check", "", "change no file; name those that would change (exit 1)",
     [](CommandLine& line, std::string_view) { line.delivery = Delivery::kCheck; }},
    {'\0', "diff", "", "change no file; show the changes as a unified diff",
     [](CommandLine& line, std::string_view) { line.delivery = Delivery::kDiff; }},
    {'\0', "no-backup", "", "strip in place and keep no backup",
     [](CommandLine& line, std::string_view) { line.delivery = Delivery::kNoBackup; }},
    {'S', "suffix", "SUFFIX", "keep the original as FILE plus SUFFIX, not as its .BAK",
     [](CommandLine& line, std::string_view value) { line.backup_suffix = value; }},
    {'r', "recursive", "", "strip the .bas, .bi and .bm files under each directory",
     [](CommandLine& line, std::string_view) { line.recursive = true; }},
    {'h', "help", "", "show this help and exit",
     [](CommandLine& line, std::string_view) { line.action = Action::kHelp; }},
    {'\0', "version", "", "show the version and exit",
     [](CommandLine& line, std::string_view) { line.action = Action::kVersion; }},
    {'q', "quiet", "", "draw no status screen and never wait for a key",
     [](CommandLine& line, std::string_view) { line.quiet = true; }},
    {'v', "verbose", "", "tell on stderr what was removed from each file",
     [](CommandLine& line, std::string_view) { line.verbose = true; }},
};

constexpr std::string_view kEndOfOptions = "--";

CommandLine Refuse(CommandLine line, std::string message) {
  line.action = Action::kBadOption;
  line.error = std::move(message);
  return line;
}

// Applies option with its value; an option that asks for another delivery
// than an earlier one refuses the command line, except that --diff takes
// --check as its exit status. Returns false when it was refused.
bool Apply(const Option& option, std::string_view value, CommandLine& line,
           std::string_view& delivery_option) {
  const Delivery before = line.delivery;
  option.apply(line, value);
  if (line.delivery == before) return true;
  if (before == Delivery::kInPlace) {
    delivery_option = option.name;
    return true;
  }
  const Delivery after = line.delivery;
  if ((before == Delivery::kCheck && after == Delivery::kDiff) ||
      (before == Delivery::kDiff && after == Delivery::kCheck)) {
    line.delivery = Delivery::kDiff;
    line.check_status = true;
    return true;
  }
  line.action = Action::kBadOption;
  line.error = "options '--" + std::string(delivery_option) + "' and '--" +
               std::string(option.name) + "' cannot be combined";
  return false;
}

// Refuses a value an option cannot take: an empty suffix, or one with a
// separator, would not name a backup beside the file. Returns false then.
bool CheckValue(const Option& option, std::string_view value, CommandLine& line) {
  if (option.value_name.empty()) return true;
  if (!value.empty() && value.find_first_of("/\\") == std::string_view::npos) return true;
  line.action = Action::kBadOption;
  line.error = "option '--" + std::string(option.name) + "' needs a " +
               std::string(option.value_name) + " that is not empty and has no '/' or '\\'";
  return false;
}

const Option* ByLetter(char letter) {
  for (const Option& option : kOptions)
    if (option.letter != '\0' && option.letter == letter) return &option;
  return nullptr;
}

// A long option "--name" or "--name=value": the whole name wins, else the one
// option the name begins. Gives the option, or an error message; has_value
// tells whether "=value" followed.
const Option* ByName(std::string_view argument, std::string& error, bool& has_value) {
  const size_t equals = argument.find('=');
  const std::string_view name =
      argument.substr(2, equals == std::string_view::npos ? std::string_view::npos : equals - 2);
  const Option* found = nullptr;
  std::string possibilities;
  int matches = 0;
  for (const Option& option : kOptions) {
    if (option.name == name) {
      found = &option;
      matches = 1;
      break;
    }
    if (option.name.substr(0, name.size()) == name) {
      found = &option;
      ++matches;
      possibilities.append(" '--").append(option.name).append("'");
    }
  }
  const std::string typed(argument.substr(0, equals));
  if (matches == 0 || name.empty()) {
    error = "unrecognized option '" + std::string(argument) + "'";
    return nullptr;
  }
  if (matches > 1) {
    error = "option '" + typed + "' is ambiguous; possibilities:" + possibilities;
    return nullptr;
  }
  has_value = equals != std::string_view::npos;
  if (has_value && found->value_name.empty()) {
    error = "option '--" + std::string(found->name) + "' doesn't allow an argument";
    return nullptr;
  }
  return found;
}

// The arguments as they are read, one after another.
struct ArgumentCursor {
  const std::vector<std::string>& arguments;
  size_t next = 0;
  // Takes the next argument as an option's value: false when there is none.
  bool TakeValue(std::string_view& value) {
    if (next == arguments.size()) return false;
    value = arguments[next++];
    return true;
  }
};

// Reads the long option argument, with its value; false when the command
// line was refused.
bool ReadLong(const std::string& argument, ArgumentCursor& cursor, CommandLine& line,
              std::string_view& delivery_option) {
  std::string error;
  bool has_value = false;
  const Option* option = ByName(argument, error, has_value);
  if (option == nullptr) {
    line = Refuse(line, error);
    return false;
  }
  std::string_view value;
  if (has_value) {
    value = std::string_view(argument).substr(argument.find('=') + 1);
  } else if (!option->value_name.empty() && !cursor.TakeValue(value)) {
    line = Refuse(line, "option '--" + std::string(option->name) + "' requires an argument");
    return false;
  }
  return CheckValue(*option, value, line) && Apply(*option, value, line, delivery_option);
}

// Reads a bundle of short options ("-qv", "-S.orig"); false when the
// command line was refused or an option ended the reading.
bool ReadShort(const std::string& argument, ArgumentCursor& cursor, CommandLine& line,
               std::string_view& delivery_option) {
  const std::string_view letters = std::string_view(argument).substr(1);
  for (size_t at = 0; at < letters.size(); ++at) {
    const char letter = letters[at];
    const Option* option = ByLetter(letter);
    if (option == nullptr) {
      line = Refuse(line, std::string("invalid option -- '") + letter + "'");
      return false;
    }
    std::string_view value;
    const bool takes_value = !option->value_name.empty();
    if (takes_value && at + 1 < letters.size()) {
      value = letters.substr(at + 1);
    } else if (takes_value && !cursor.TakeValue(value)) {
      line = Refuse(line, std::string("option requires an argument -- '") + letter + "'");
      return false;
    }
    if (!CheckValue(*option, value, line) || !Apply(*option, value, line, delivery_option) ||
        line.action != Action::kRun)
      return false;
    if (takes_value) break;
  }
  return true;
}

}  // namespace

std::span<const Option> Options() {
  return kOptions;
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments, bool input_is_terminal) {
  CommandLine line;
  bool options_ended = false;
  std::string_view delivery_option;  // the option that chose the delivery
  ArgumentCursor cursor{arguments};
  while (cursor.next < arguments.size()) {
    const std::string& argument = arguments[cursor.next++];
    // The host's own forms: its way to ask for the help, and its options
    // that name no file.
    if (!options_ended && IsHostHelpForm(argument)) {
      line.action = Action::kHelp;
      return line;
    }
    if (!options_ended && IsHostOptionForm(argument))
      return Refuse(line, "unrecognized option '" + argument + "'");
    // Every other argument that starts with "-" is an option; a lone "-" is
    // standard input, and a file named "-" is given after "--".
    if (options_ended || argument.empty() || argument[0] != '-' || argument.size() == 1) {
      line.files.push_back(argument);
      line.standard_input.push_back(!options_ended && argument == "-");
      continue;
    }
    if (argument == kEndOfOptions) {
      options_ended = true;
      continue;
    }
    const bool read = argument[1] == '-' ? ReadLong(argument, cursor, line, delivery_option)
                                         : ReadShort(argument, cursor, line, delivery_option);
    if (!read || line.action != Action::kRun) return line;
  }
  if (!line.backup_suffix.empty() && line.delivery == Delivery::kNoBackup)
    return Refuse(line, "options '--suffix' and '--no-backup' cannot be combined");
  // Only the text written to standard output may be read from it: in place
  // there is no standard input to strip.
  const bool reads_input = std::find(line.standard_input.begin(), line.standard_input.end(),
                                     true) != line.standard_input.end();
  if (reads_input && line.delivery != Delivery::kStdout)
    return Refuse(line, "'-' (standard input) can be stripped only with -c");
  // As gzip -c: no FILE is standard input, unless a person would type it.
  if (line.delivery == Delivery::kStdout && line.files.empty() && !input_is_terminal) {
    line.files.push_back("-");
    line.standard_input.push_back(true);
  }
  return line;
}

std::string UsageText() {
  return "Usage: klovet [OPTION]... FILE...\n"
         "Try 'klovet --help' for more information.\n";
}

// "--name" or "--name=VALUE", as --help lists an option.
std::string Spelled(const Option& option) {
  std::string spelled = std::string("--").append(option.name);
  if (!option.value_name.empty()) spelled.append("=").append(option.value_name);
  return spelled;
}

std::string HelpText() {
  size_t width = kEndOfOptions.size();
  for (const Option& option : kOptions) width = std::max(width, Spelled(option).size());
  std::string text =
      "Usage: klovet [OPTION]... FILE...\n"
      "Strip the comments from BASIC source files in place: each FILE is filtered\n"
      "through the work file TEMP.DAT and keeps its original under its backup name,\n"
      "spelt like it (PROG.BAS gives PROG.BAK, prog.bas gives prog.bak, README gives\n"
      "README.BAK), or under FILE plus SUFFIX with -S. Files are stripped one after\n"
      "another, in order; with -r a directory FILE stands for its .bas, .bi and .bm\n"
      "files, in name order. With -c, FILE - is standard input, and so is no FILE\n"
      "when standard input is not a terminal.\n"
      "\n";
  const auto add = [&](char letter, std::string_view name, std::string_view help) {
    text += letter != '\0' ? std::string("  -") + letter + ", " : std::string(6, ' ');
    text.append(name).append(width + 2 - name.size(), ' ').append(help) += '\n';
  };
  for (const Option& option : kOptions) add(option.letter, Spelled(option), option.help);
  add('\0', kEndOfOptions, "end of the options: every later argument is a file name");
  text +=
      "\n"
      "Examples:\n"
      "  klovet PROG.BAS    cut X = 1 ' set x to X = 1; 'a note in column 1 stays\n"
      "  klovet -a *.BAS    also cut X = 1 'set x to X = 1 and drop 'a note lines\n"
      "  klovet -qv *.bas   no screen; for each file one line on stderr such as\n"
      "                     klovet: prog.bas: 12 comment lines dropped, 40 comments\n"
      "                     cut, 2,345 of 10,000 bytes removed (23 %)\n"
      "  klovet -q -S .orig MENU.BAS MENU.BI   backups MENU.BAS.orig, MENU.BI.orig\n"
      "  klovet -qr src                        every BASIC file under src\n";
  text.append(HostHelpExamples());
  text +=
      "\n"
      "A file that is not stripped is named with the reason and its cause, as in\n"
      "klovet: c.bas: File already exists (c.bak exists): on stderr when no screen\n"
      "is drawn; when one is, a batch lists every file with its outcome below the\n"
      "last screen. The failure report goes to stdout as always. A FILE with * or ?\n"
      "that names no file stands for the names it matches in its directory, in any\n"
      "case.\n"
      "\n"
      "Exit status: 0 when every file was stripped, 1 when any was not, 2 for a\n";
  text.append(HostBreakStatusText());
  text +=
      "With --check, and --diff --check: 0 when no file would change, 1 when any\n"
      "would, 2 when any could not be read (2 wins). With -c and --diff 1 when any\n"
      "could not be read. With -c, --check and --diff a failure is a line on\n"
      "standard error, and the other files go on; with -v every file read,\n"
      "changed or not, gets its counts line there too (--check still names on\n"
      "stdout only those that would change). NO_COLOR set and not empty draws\n"
      "the screen without colour.\n";
  text.append(HostManualText());
  return text;
}

std::string VersionText() {
  return "klovet " KLOVET_VERSION
         "\n"
         "Strips the comments from BASIC source files in place, as a small DOS tool did.\n";
}

}  // namespace strip
