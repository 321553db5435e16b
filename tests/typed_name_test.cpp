#include "strip/typed_name.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace strip {
namespace {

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
