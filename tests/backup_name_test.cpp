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

}  // namespace
}  // namespace strip
