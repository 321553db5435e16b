// The long-path form of host paths: Windows's classic calls refuse a path
// past 260 characters that does not have it, wine takes either, so the form
// itself is what is checked here.
#include <gtest/gtest.h>

#include <string>

#include "host/host-win32.h"

namespace platform {
namespace {

const std::string kDeep = std::string(100, 'd') + "\\" + std::string(100, 'e') + "\\" +
                          std::string(100, 'f') + "\\PROG.BAS";

TEST(HostPath, ShortPathsAndTheLongFormStayAsGiven) {
  EXPECT_EQ(HostPath("C:\\WORK\\PROG.BAS"), L"C:\\WORK\\PROG.BAS");
  EXPECT_EQ(HostPath("sub/prog.bas"), L"sub/prog.bas");
  EXPECT_EQ(HostPath("\\\\?\\C:\\" + kDeep), Wide("\\\\?\\C:\\" + kDeep));
}

TEST(HostPath, LongPathsTakeTheLongFormWhole) {
  EXPECT_EQ(HostPath("C:/" + kDeep), Wide("\\\\?\\C:\\" + kDeep));
  EXPECT_EQ(HostPath("C:\\x\\..\\" + kDeep), Wide("\\\\?\\C:\\" + kDeep));
  EXPECT_EQ(HostPath("\\\\server\\share\\" + kDeep), Wide("\\\\?\\UNC\\server\\share\\" + kDeep));
  // A relative path is made whole first.
  const std::wstring relative = HostPath(kDeep);
  EXPECT_EQ(relative.substr(0, 4), L"\\\\?\\");
  EXPECT_EQ(relative.substr(relative.size() - 9), L"\\PROG.BAS");
}

}  // namespace
}  // namespace platform
