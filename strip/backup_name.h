// The name the input keeps as its backup.
#pragma once

#include <string>

namespace strip {

// Returns the backup name of a file name, spelt like it: the name up to and
// including the last "." of its last component (a "." that starts the
// component does not count), then "BAK" when the part after that "." has
// letters that are all upper case, else "bak"; a last component without such
// a "." gets ".BAK" or ".bak" by the same test of the whole component. A part
// without letters goes by the rest of the component, and a component without
// any by "bak". PROG.BAS gives PROG.BAK, Game.BAS Game.BAK, My Prog.bas
// My Prog.bak, README README.BAK, MY.DIR\prog gives MY.DIR\prog.bak.
std::string BackupName(const std::string& file_name);

}  // namespace strip
