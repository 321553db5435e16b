/*
 * Tests how wildcard arguments are recognised and matched, and which names count as BASIC files.
 * Matching ignores the case of plain letters, while the bytes E9 and C9 stay different.
 */
#include "strip/file_list.h"

#include <gtest/gtest.h>

#include <string>

namespace strip {
namespace {

TEST(MatchesWildcard, StarAndQuestionMarkWithoutRegardToCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  };
  // "*.*" matches README although it has no dot, "?" takes exactly one character, which may be a
  // dot, and "*" may match nothing.
  const Case cases[] = {
      {"*.bas", "MENU.BAS", true}, {"*.BAS", "menu.bas", true},    {"*.bas", "MENU.BI", false},
      {"?ENU.*", "menu.bi", true}, {"?ENU.*", "MMENU.BI", false},  {"*", "", true},
      {"*.*", "README", true},     {"a*b*c", "aXbYbZc", true},     {"a*b*c", "aXbYbZ", false},
      {"R*.*", "XREADME", false},  {"M?NU.BAS", "M.NU.BAS", true}, {"*u*", "MENU", true},
      {"\xe9*", "\xc9X", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MatchesWildcard(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

TEST(HasWildcard, OnlyInTheLastComponent) {
  EXPECT_TRUE(HasWildcard("*.bas"));
  EXPECT_TRUE(HasWildcard("SRC\\?.BAS"));
  EXPECT_FALSE(HasWildcard("S*C/MENU.BAS"));
  EXPECT_FALSE(HasWildcard("MENU.BAS"));
}

TEST(IsBasicFile, BasBiAndBmInAnyCase) {
  for (const char* name : {"a.bas", "B.BAS", "inc.Bi", "mod.bM", "x.y.bas"})
    EXPECT_TRUE(IsBasicFile(name)) << name;
  // A bare ".bas" is refused, since something must stand before the dot.
  for (const char* name : {".bas", "a.basic", "a.b", "bas", "a.bak", "TEMP.DAT"})
    EXPECT_FALSE(IsBasicFile(name)) << name;
}

}  // namespace
}  // namespace strip
