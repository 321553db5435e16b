// The name the input keeps as its backup.
#pragma once

#include <string>

namespace strip {

// Returns the backup name of a file name: the name up to and including the last
// "." of its last component (a "." that starts the component does not count),
// then "BAK"; a last component without such a "." gets ".BAK". PROG.BAS gives
// PROG.BAK, MY.DIR\PROG gives MY.DIR\PROG.BAK.
std::string BackupName(const std::string& file_name);

}  // namespace strip
