// The command line on Windows: "/?" and "-?" ask for the help as for every
// console program, an argument "/word" that names no file is an option, and
// the help shows cmd's forms.
#include "strip/host_command_line.h"

#include "host/host-win32.h"

namespace strip {

bool IsHostHelpForm(std::string_view argument) {
  return argument == "/?" || argument == "-?";
}

// "/word" with no other separator, and no file of that name in the current
// drive's root (asked for as "\\word": wine would take "/word" for a Unix path).
bool IsHostOptionForm(const std::string& argument) {
  if (!platform::IsSlashOption(argument)) return false;
  std::string in_root = argument;
  in_root[0] = '\\';
  return GetFileAttributesW(platform::HostPath(in_root).c_str()) == INVALID_FILE_ATTRIBUTES;
}

std::string_view HostHelpExamples() {
  return "  klovet -c PROG.BAS > dist\\PROG.BAS      a stripped copy for a release\n"
         "  klovet -c PROG.BAS > NEW.BAS & fc PROG.BAS NEW.BAS\n"
         "                                          a preview of the changes\n"
         "  klovet --check src\\*.BAS || exit /b 1   a CI check: are they stripped?\n"
         "  klovet --no-backup -q *.BAS             in place, without PROG.BAK\n";
}

std::string_view HostBreakStatusText() {
  return "usage error, as %ERRORLEVEL% shows it; a Ctrl-C during a file's run stops\n"
         "the batch after that file (-1073741510, STATUS_CONTROL_C_EXIT).\n";
}

std::string_view HostManualText() {
  return "See klovet.txt beside klovet.exe for the comment rule, the names and the\n"
         "failure reports.\n";
}

}  // namespace strip
