/*
 * Tells blank arguments from file names.
 */
#include "strip/file_argument.h"

namespace strip {

bool NamesNoFile(const std::string& argument) {
  // Empty gives npos too; a lone TAB does not.
  return argument.find_first_not_of(' ') == std::string::npos;
}

}  // namespace strip
