// The file name as a command-line argument gives it.
#pragma once

#include <string>

namespace strip {

// Returns the name as typed in an argument: leading blanks dropped, cut at
// the first CR or NUL. The screen shows it upper-cased.
std::string NameAsTyped(const std::string& argument);

}  // namespace strip
