// The command line on POSIX hosts: options start with "-" only, and the help
// shows the POSIX shell's forms.
#include "strip/host_command_line.h"

namespace strip {

bool IsHostHelpForm(std::string_view) {
  return false;
}

bool IsHostOptionForm(const std::string&) {
  return false;
}

std::string_view HostHelpExamples() {
  return "  klovet -c PROG.BAS > dist/PROG.BAS    a stripped copy for a release\n"
         "  klovet --diff PROG.BAS                a preview of the changes\n"
         "  klovet --check -r src                 a CI check: are they stripped?\n"
         "  klovet --no-backup -q *.BAS           in place, without PROG.BAK\n";
}

std::string_view HostBreakStatusText() {
  return "usage error; a Ctrl-C during a file's run stops the batch after that file\n"
         "(130).\n";
}

std::string_view HostManualText() {
  return "See klovet(1) for the comment rule, the names and the failure reports.\n";
}

}  // namespace strip
