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

TEST(FileNameFromTail, TrimsLeadingBlanksAndUpperCases) {
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},
      {"   ", ""},
      {"prog.bas", "PROG.BAS"},
      {"  prog.bas  ", "PROG.BAS  "},
      {"\tprog.bas", "\tPROG.BAS"},
      {"two words.bas", "TWO WORDS.BAS"},
      {"prog.bas\rrest", "PROG.BAS"},
      {std::string("prog\0.bas", 9), "PROG"},
      {"\xe4ndern.bas", "\xe4NDERN.BAS"},
  };
  for (const auto& [tail, name] : cases) EXPECT_EQ(FileNameFromTail(tail), name) << tail;
}

}  // namespace
}  // namespace strip
