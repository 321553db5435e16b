/*
 * Checks that an argument names no file only when it is empty or all blanks; a tab or a CR already
 * makes it a name.
 */
#include "strip/file_argument.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace strip {
namespace {

TEST(NamesNoFile, OnlyAnEmptyOrBlankArgument) {
  const std::pair<std::string, bool> cases[] = {
      {"", true},          {"   ", true},
      {"prog.bas", false}, {"  Prog.bas  ", false},
      {"\t", false},       {"prog.bas\rrest", false},
      {"\r", false},
  };
  for (const auto& [argument, none] : cases) EXPECT_EQ(NamesNoFile(argument), none) << argument;
}

}  // namespace
}  // namespace strip
