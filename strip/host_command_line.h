// The command line's host forms: how the host's users ask for the help, which
// arguments the host takes for options, and what the help says of the shell
// around the tool (its examples, its exit status for Ctrl-C, its manual).
#pragma once

#include <string>
#include <string_view>

namespace strip {

// Returns whether argument asks for the help in the host's own form ("/?" and
// "-?" on Windows; no argument elsewhere).
bool IsHostHelpForm(std::string_view argument);

// Returns whether argument is an option in the host's own form that names no
// file ("/help" on Windows, where "/" starts an option as well as a path; no
// argument elsewhere). Such an argument is refused as an unknown option is.
bool IsHostOptionForm(const std::string& argument);

// Returns the help's example lines that use the host's shell, each ending
// with a line end.
std::string_view HostHelpExamples();

// Returns the end of the help's first sentence on the exit status, from
// "usage error" to the status after a Ctrl-C, ending with a line end.
std::string_view HostBreakStatusText();

// Returns the help's last line: where the manual is.
std::string_view HostManualText();

}  // namespace strip
