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

TEST(NameAsTyped, TrimsLeadingBlanksAndKeepsTheCase) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"   ", ""},
      {"prog.bas", "prog.bas"},
      {"  Prog.bas  ", "Prog.bas  "},
      {"\tprog.bas", "\tprog.bas"},
      {"two words.bas", "two words.bas"},
      {"prog.bas\rrest", "prog.bas"},
      {std::string("prog\0.bas", 9), "prog"},
      {"\xe4ndern.bas", "\xe4ndern.bas"},
  };
  for (const auto& [argument, name] : cases) EXPECT_EQ(NameAsTyped(argument), name) << argument;
}

}  // namespace
}  // namespace strip
