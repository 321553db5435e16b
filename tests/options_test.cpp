#include "strip/options.h"

#include <gtest/gtest.h>

namespace strip {
namespace {

struct ParseCase {
  std::vector<std::string> arguments;
  Action action;
  bool quiet;
  std::vector<std::string> files;
  std::string error;
  bool all = false;
  Delivery delivery = Delivery::kInPlace;
  bool verbose = false;
};

const std::string kStdoutAndCheck = "options '--stdout' and '--check' cannot be combined";

const ParseCase kParseCases[] = {
    {{}, Action::kRun, false, {}, ""},
    {{"a.bas", "b.bas"}, Action::kRun, false, {"a.bas", "b.bas"}, ""},
    {{"my prog.bas"}, Action::kRun, false, {"my prog.bas"}, ""},
    {{"-q", "a.bas"}, Action::kRun, true, {"a.bas"}, ""},
    {{"a.bas", "--quiet", "b.bas"}, Action::kRun, true, {"a.bas", "b.bas"}, ""},
    {{"--qu", "a.bas"}, Action::kRun, true, {"a.bas"}, ""},
    {{"--", "-odd.bas", "--help"}, Action::kRun, false, {"-odd.bas", "--help"}, ""},
    {{"-q", "--", "--"}, Action::kRun, true, {"--"}, ""},
    {{"", "   "}, Action::kRun, false, {"", "   "}, ""},
    {{"-q", "-"},
     Action::kBadOption,
     true,
     {"-"},
     "'-' (standard input) can be stripped only with -c"},
    {{"-q", "--", "-"}, Action::kRun, true, {"-"}, ""},
    {{"-h"}, Action::kHelp, false, {}, ""},
    {{"a.bas", "--help", "--bogus"}, Action::kHelp, false, {"a.bas"}, ""},
    {{"-qh"}, Action::kHelp, true, {}, ""},
    {{"--he"}, Action::kHelp, false, {}, ""},
    {{"--version"}, Action::kVersion, false, {}, ""},
    {{"--vers"}, Action::kVersion, false, {}, ""},
    {{"--v"},
     Action::kBadOption,
     false,
     {},
     "option '--v' is ambiguous; possibilities: '--version' '--verbose'"},
    {{"-v", "a.bas"}, Action::kRun, false, {"a.bas"}, "", false, Delivery::kInPlace, true},
    {{"a.bas", "--verb"}, Action::kRun, false, {"a.bas"}, "", false, Delivery::kInPlace, true},
    {{"-qva", "a.bas"}, Action::kRun, true, {"a.bas"}, "", true, Delivery::kInPlace, true},
    {{"--verbose=1"},
     Action::kBadOption,
     false,
     {},
     "option '--verbose' doesn't allow an argument"},
    {{"--bogus", "--help"}, Action::kBadOption, false, {}, "unrecognized option '--bogus'"},
    {{"-x"}, Action::kBadOption, false, {}, "invalid option -- 'x'"},
    {{"-qx"}, Action::kBadOption, true, {}, "invalid option -- 'x'"},
    {{"-V"}, Action::kBadOption, false, {}, "invalid option -- 'V'"},
    {{"--=q"}, Action::kBadOption, false, {}, "unrecognized option '--=q'"},
    {{"--quiet=yes"}, Action::kBadOption, false, {}, "option '--quiet' doesn't allow an argument"},
    {{"--hel=1"}, Action::kBadOption, false, {}, "option '--help' doesn't allow an argument"},
    {{"-a", "a.bas"}, Action::kRun, false, {"a.bas"}, "", true},
    {{"a.bas", "--all"}, Action::kRun, false, {"a.bas"}, "", true},
    {{"-qa", "--al", "a.bas"}, Action::kRun, true, {"a.bas"}, "", true},
    {{"--", "-a"}, Action::kRun, false, {"-a"}, ""},
    {{"--all=1"}, Action::kBadOption, false, {}, "option '--all' doesn't allow an argument"},
    {{"-c", "a.bas"}, Action::kRun, false, {"a.bas"}, "", false, Delivery::kStdout},
    {{"a.bas", "--stdout", "-"}, Action::kRun, false, {"a.bas", "-"}, "", false, Delivery::kStdout},
    {{"-", "-ca"}, Action::kRun, false, {"-"}, "", true, Delivery::kStdout},
    {{"-c", "-c", "--std", "a"}, Action::kRun, false, {"a"}, "", false, Delivery::kStdout},
    {{"--check", "a.bas"}, Action::kRun, false, {"a.bas"}, "", false, Delivery::kCheck},
    {{"--ch", "-a", "a"}, Action::kRun, false, {"a"}, "", true, Delivery::kCheck},
    {{"--no-backup", "-q", "a"}, Action::kRun, true, {"a"}, "", false, Delivery::kNoBackup},
    {{"--no", "a"}, Action::kRun, false, {"a"}, "", false, Delivery::kNoBackup},
    {{"-c", "--check", "a"},
     Action::kBadOption,
     false,
     {},
     kStdoutAndCheck,
     false,
     Delivery::kCheck},
    {{"--check", "a", "-c", "--help"},
     Action::kBadOption,
     false,
     {"a"},
     "options '--check' and '--stdout' cannot be combined",
     false,
     Delivery::kStdout},
    {{"-qc", "--no-backup"},
     Action::kBadOption,
     true,
     {},
     "options '--stdout' and '--no-backup' cannot be combined",
     false,
     Delivery::kNoBackup},
    {{"--no-b", "--check"},
     Action::kBadOption,
     false,
     {},
     "options '--no-backup' and '--check' cannot be combined",
     false,
     Delivery::kCheck},
    {{"--check", "-"},
     Action::kBadOption,
     false,
     {"-"},
     "'-' (standard input) can be stripped only with -c",
     false,
     Delivery::kCheck},
    {{"--no-backup", "-"},
     Action::kBadOption,
     false,
     {"-"},
     "'-' (standard input) can be stripped only with -c",
     false,
     Delivery::kNoBackup},
    {{"--stdout=1"}, Action::kBadOption, false, {}, "option '--stdout' doesn't allow an argument"},
};

TEST(ParseCommandLine, OptionsInTheGnuManner) {
  for (const ParseCase& c : kParseCases) {
    std::string what;
    for (const std::string& argument : c.arguments) what += "[" + argument + "]";
    const CommandLine line = ParseCommandLine(c.arguments);
    EXPECT_EQ(line.action, c.action) << what;
    EXPECT_EQ(line.quiet, c.quiet) << what;
    EXPECT_EQ(line.files, c.files) << what;
    EXPECT_EQ(line.error, c.error) << what;
    EXPECT_EQ(line.all, c.all) << what;
    EXPECT_EQ(line.verbose, c.verbose) << what;
    EXPECT_EQ(line.delivery, c.delivery) << what;
  }
}

// A lone "-" is standard input; one after "--" is a file of that name.
TEST(ParseCommandLine, StandardInputOnlyForALoneDashBeforeTheEnd) {
  const CommandLine line = ParseCommandLine({"-c", "-", "a.bas", "--", "-", "--"});
  EXPECT_EQ(line.action, Action::kRun);
  EXPECT_EQ(line.files, (std::vector<std::string>{"-", "a.bas", "-", "--"}));
  EXPECT_EQ(line.standard_input, (std::vector<bool>{true, false, false, false}));
}

// As gzip -c: no FILE is standard input with -c, only when it is no terminal.
TEST(ParseCommandLine, StdoutWithoutFileReadsStandardInputThatIsNoTerminal) {
  struct Case {
    std::vector<std::string> arguments;
    bool input_is_terminal;
    std::vector<std::string> files;
  };
  const Case cases[] = {
      {{"-c"}, false, {"-"}},       {{"-c"}, true, {}},
      {{"--check"}, false, {}},     {{"-c", "a.bas"}, false, {"a.bas"}},
      {{"-c", "--"}, false, {"-"}},
  };
  for (const Case& c : cases) {
    const CommandLine line = ParseCommandLine(c.arguments, c.input_is_terminal);
    EXPECT_EQ(line.action, Action::kRun);
    EXPECT_EQ(line.files, c.files) << c.arguments[0] << " " << c.input_is_terminal;
    EXPECT_EQ(line.standard_input,
              std::vector<bool>(c.files.size(), c.files == std::vector<std::string>{"-"}));
  }
}

// Values of options, and --diff with --check.
TEST(ParseCommandLine, SuffixValuesAndDiffWithCheck) {
  for (const std::vector<std::string>& arguments : {std::vector<std::string>{"-S", ".orig", "a"},
                                                    {"-qS.orig", "a"},
                                                    {"--suffix=.orig", "a"},
                                                    {"--suf", ".orig", "a"}}) {
    const CommandLine line = ParseCommandLine(arguments);
    EXPECT_EQ(line.action, Action::kRun) << arguments[0];
    EXPECT_EQ(line.backup_suffix, ".orig") << arguments[0];
    EXPECT_EQ(line.files, std::vector<std::string>{"a"}) << arguments[0];
  }
  const std::pair<std::vector<std::string>, std::string> refused[] = {
      {{"-S"}, "option requires an argument -- 'S'"},
      {{"--suffix"}, "option '--suffix' requires an argument"},
      {{"--suffix="}, "option '--suffix' needs a SUFFIX that is not empty and has no '/' or '\\'"},
      {{"-S", "a/b"}, "option '--suffix' needs a SUFFIX that is not empty and has no '/' or '\\'"},
      {{"-S.x", "--no-backup", "a"}, "options '--suffix' and '--no-backup' cannot be combined"},
      {{"--diff", "-c"}, "options '--diff' and '--stdout' cannot be combined"},
      {{"--quiet=1"}, "option '--quiet' doesn't allow an argument"},
  };
  for (const auto& [arguments, error] : refused) {
    const CommandLine line = ParseCommandLine(arguments);
    EXPECT_EQ(line.action, Action::kBadOption) << arguments[0];
    EXPECT_EQ(line.error, error) << arguments[0];
  }
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--diff", "--check", "a"}, {"--check", "--diff", "a"}}) {
    const CommandLine line = ParseCommandLine(arguments);
    EXPECT_EQ(line.delivery, Delivery::kDiff);
    EXPECT_TRUE(line.check_status);
  }
}

TEST(ParseCommandLine, HelpListsEveryOptionWithinEightyColumns) {
  const std::string help = HelpText();
  for (const Option& option : Options()) {
    std::string spelled = std::string("--").append(option.name);
    if (option.value_name.empty())
      spelled += ' ';
    else
      spelled.append("=").append(option.value_name);
    EXPECT_NE(help.find(spelled), std::string::npos) << option.name;
    if (option.letter != '\0') {
      EXPECT_NE(help.find(std::string("-") + option.letter + ", --"), std::string::npos);
    }
  }
  size_t start = 0;
  for (size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
  EXPECT_EQ(start, help.size()) << "the help ends with a line end";
  const std::string version = VersionText();
  EXPECT_EQ(version.substr(0, version.find('\n') + 1), "klovet " KLOVET_VERSION "\n");
}

}  // namespace
}  // namespace strip
