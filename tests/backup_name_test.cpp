#include "strip/backup_name.h"

#include <gtest/gtest.h>

namespace strip {
namespace {

TEST(BackupName, TakesTheLastDotOfTheLastComponent) {
  const std::pair<const char*, const char*> cases[] = {
      {"PROG.BAS", "PROG.BAK"},
      {"PROG", "PROG.BAK"},
      {"PROG.V2.BAS", "PROG.V2.BAK"},
      {"../SRC/PROG.BAS", "../SRC/PROG.BAK"},
      {"..\\SRC\\PROG", "..\\SRC\\PROG.BAK"},
      {"MY.DIR/PROG", "MY.DIR/PROG.BAK"},
      {".PROFILE", ".PROFILE.BAK"},
      {"C:PROG", "C:PROG.BAK"},
      {"C:\\WORK\\GAME.BAS", "C:\\WORK\\GAME.BAK"},
      {"PROG.", "PROG.BAK"},
      {"PROG.BAS  ", "PROG.BAK"},
  };
  for (const auto& [name, backup] : cases) EXPECT_EQ(BackupName(name), backup) << name;
}

// The replaced part's letters decide: all upper case gives BAK, any lower
// case bak; a part without letters goes by the rest of the name.
TEST(BackupName, IsSpeltLikeTheInput) {
  const std::pair<const char*, const char*> cases[] = {
      {"prog.bas", "prog.bak"},
      {"Game.BAS", "Game.BAK"},
      {"GAME.Bas", "GAME.bak"},
      {"My Prog.bas", "My Prog.bak"},
      {"README", "README.BAK"},
      {"readme", "readme.bak"},
      {"Makefile", "Makefile.bak"},
      {"prog.v2.bas", "prog.v2.bak"},
      {"PROG.V2.bas", "PROG.V2.bak"},
      {"MY.DIR/prog", "MY.DIR/prog.bak"},
      {"my.dir/PROG", "my.dir/PROG.BAK"},
      {".profile", ".profile.bak"},
      {"PROG.001", "PROG.BAK"},
      {"prog.001", "prog.bak"},
      {"prog.", "prog.bak"},
      {"2024.01", "2024.bak"},
      {"\xc3\xa9T\xc3\xa9.BAS", "\xc3\xa9T\xc3\xa9.BAK"},  // bytes past ASCII are no letters
  };
  for (const auto& [name, backup] : cases) EXPECT_EQ(BackupName(name), backup) << name;
}

}  // namespace
}  // namespace strip
