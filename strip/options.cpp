#include "strip/options.h"

#include <algorithm>

#include "strip/host_command_line.h"

namespace strip {
namespace {

#ifndef KLOVET_VERSION
#define KLOVET_VERSION "1.0"
#endif

// One row per option; a new option is one more row and a field of CommandLine.
constexpr Option kOptions[] = {
    {'a', "all", "strip every comment: every apostrophe and REM statement",
     [](CommandLine& line) { line.all = true; }},
    {'c', "stdout", "write the stripped text to standard output; change no file",
     [](CommandLine& line) { line.delivery = Delivery::kStdout; }},
    {'\0', "check", "change no file; name those that would change (exit 1)",
     [](CommandLine& line) { line.delivery = Delivery::kCheck; }},
    {'\0', "no-backup", "strip in place and keep no backup",
     [](CommandLine& line) { line.delivery = Delivery::kNoBackup; }},
    {'h', "help", "show this help and exit",
     [](CommandLine& line) { line.action = Action::kHelp; }},
    {'\0', "version", "show the version and exit",
     [](CommandLine& line) { line.action = Action::kVersion; }},
    {'q', "quiet", "draw no status screen and never wait for a key",
     [](CommandLine& line) { line.quiet = true; }},
    {'v', "verbose", "tell on stderr what was removed from each file",
     [](CommandLine& line) { line.verbose = true; }},
};

constexpr std::string_view kEndOfOptions = "--";

CommandLine Refuse(CommandLine line, std::string message) {
  line.action = Action::kBadOption;
  line.error = std::move(message);
  return line;
}

// Applies option; an option that asks for another delivery than an earlier
// one refuses the command line. Returns false when it was refused.
bool Apply(const Option& option, CommandLine& line, std::string_view& delivery_option) {
  const Delivery before = line.delivery;
  option.apply(line);
  if (line.delivery == before) return true;
  if (before == Delivery::kInPlace) {
    delivery_option = option.name;
    return true;
  }
  line.action = Action::kBadOption;
  line.error = "options '--" + std::string(delivery_option) + "' and '--" +
               std::string(option.name) + "' cannot be combined";
  return false;
}

const Option* ByLetter(char letter) {
  for (const Option& option : kOptions)
    if (option.letter != '\0' && option.letter == letter) return &option;
  return nullptr;
}

// A long option "--name" or "--name=value": the whole name wins, else the one
// option the name begins. Gives the option, or an error message.
const Option* ByName(std::string_view argument, std::string& error) {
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
  if (equals != std::string_view::npos) {
    error = "option '--" + std::string(found->name) + "' doesn't allow an argument";
    return nullptr;
  }
  return found;
}

}  // namespace

std::span<const Option> Options() {
  return kOptions;
}

CommandLine ParseCommandLine(const std::vector<std::string>& arguments) {
  CommandLine line;
  bool options_ended = false;
  std::string_view delivery_option;  // the option that chose the delivery
  for (const std::string& argument : arguments) {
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
    if (argument[1] == '-') {
      std::string error;
      const Option* option = ByName(argument, error);
      if (option == nullptr) return Refuse(line, error);
      if (!Apply(*option, line, delivery_option)) return line;
    } else {
      for (const char letter : std::string_view(argument).substr(1)) {
        const Option* option = ByLetter(letter);
        if (option == nullptr)
          return Refuse(line, std::string("invalid option -- '") + letter + "'");
        if (!Apply(*option, line, delivery_option) || line.action != Action::kRun) return line;
      }
    }
    if (line.action != Action::kRun) return line;
  }
  // Only the text written to standard output may be read from it: in place
  // there is no standard input to strip.
  const bool reads_input = std::find(line.standard_input.begin(), line.standard_input.end(),
                                     true) != line.standard_input.end();
  if (reads_input && line.delivery != Delivery::kStdout)
    return Refuse(line, "unrecognized option '-'");
  return line;
}

std::string UsageText() {
  return "Usage: klovet [OPTION]... FILE...\n"
         "Try 'klovet --help' for more information.\n";
}

std::string HelpText() {
  size_t width = kEndOfOptions.size();
  for (const Option& option : kOptions) width = std::max(width, option.name.size() + 2);
  std::string text =
      "Usage: klovet [OPTION]... FILE...\n"
      "Strip the comments from BASIC source files in place: each FILE is filtered\n"
      "through the work file TEMP.DAT and keeps its original under its backup name,\n"
      "spelt like it (PROG.BAS gives PROG.BAK, prog.bas gives prog.bak, README gives\n"
      "README.BAK). Files are stripped one after another, in order.\n"
      "With -c, FILE - is standard input.\n"
      "\n";
  const auto add = [&](char letter, std::string_view name, std::string_view help) {
    text += letter != '\0' ? std::string("  -") + letter + ", " : std::string(6, ' ');
    text.append(name).append(width + 2 - name.size(), ' ').append(help) += '\n';
  };
  for (const Option& option : kOptions)
    add(option.letter, std::string("--").append(option.name), option.help);
  add('\0', kEndOfOptions, "end of the options: every later argument is a file name");
  text +=
      "\n"
      "Examples:\n"
      "  klovet PROG.BAS    cut X = 1 ' set x to X = 1; 'a note in column 1 stays\n"
      "  klovet -a *.BAS    also cut X = 1 'set x to X = 1 and drop 'a note lines\n"
      "  klovet -qv *.bas   no screen; for each file one line on stderr such as\n"
      "                     klovet: prog.bas: 12 comment lines dropped, 40 comments\n"
      "                     cut, 2,345 of 10,000 bytes removed (23 %)\n";
  text.append(HostHelpExamples());
  text +=
      "\n"
      "A file that is not stripped is named with the reason, as in\n"
      "klovet: c.bas: File already exists: on stderr when no screen is drawn, and\n"
      "below the screen after the last file of a batch when one is. The failure\n"
      "report goes to stdout as always.\n"
      "\n"
      "Exit status: 0 when every file was stripped, 1 when any was not, 2 for a\n";
  text.append(HostBreakStatusText());
  text +=
      "With --check: 0 when no file would change, 1 when any would or\n"
      "failed. With -c and --check a failure is a line on standard error, and\n"
      "the other files go on; with -v every file read, changed or not, gets its\n"
      "counts line there too (--check still names on stdout only those that would\n"
      "change). NO_COLOR set and not empty draws the screen without colour.\n";
  text.append(HostManualText());
  return text;
}

std::string VersionText() {
  return "klovet " KLOVET_VERSION
         "\n"
         "Strips the comments from BASIC source files in place, as a small DOS tool did.\n";
}

}  // namespace strip
