// A command-line argument as the name of a file.
#pragma once

#include <string>

namespace strip {

// Returns whether an argument names no file: it is empty or only blanks.
// Any other argument is a file name whole, every byte as typed.
bool NamesNoFile(const std::string& argument);

}  // namespace strip
