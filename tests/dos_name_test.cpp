#include "names/dos_name.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>

#include "host/failure.h"
#include "names/directory.h"
#include "names/drive_letter.h"
#include "support/drives_cwd.h"
#include "support/temp_dir.h"

namespace platform {
namespace {

using testing_support::TempDir;
using testing_support::WriteFile;

class DosNameTest : public testing::Test {
 protected:
  void SetUp() override {
    mkdir((dir_ / "Sub").c_str(), 0755);
    WriteFile(dir_ / "Sub/Game.BAS", "x");
    WriteFile(dir_ / "Sub/game.bas", "y");
    WriteFile(dir_ / "Sub/GAME.bas", "z");
    WriteFile(dir_ / "file.txt", "f");
  }
  TempDir dir_;
  DosNames names_;
};

TEST_F(DosNameTest, MatchesComponentsWithoutRegardToCase) {
  struct Case {
    std::string name, path;
    bool exists;
    int error;
  };
  const std::string d = dir_.path();
  const Case cases[] = {
      {d + "/SUB/GAME.BAS", d + "/Sub/GAME.bas", true, 0},  // first in byte order
      {d + "/Sub/game.bas", d + "/Sub/game.bas", true, 0},  // an exact match wins
      {d + "\\SUB\\FILE.TXT", d + "/Sub/file.txt", false, 0},
      {d + "/SUB/NEW.BAK", d + "/Sub/new.bak", false, 0},
      {"c:" + d + "/FILE.TXT", d + "/file.txt", true, 0},
      {d + "/MISSING/X.BAS", "", false, ENOTDIR},
      {d + "/FILE.TXT/X", "", false, ENOTDIR},
      {"Q:\\X.BAS", "", false, ENOTDIR},
      {d + "/SUB/", d + "/Sub", true, 0},
      {"", "", false, ENOENT},
  };
  for (const Case& c : cases) {
    const HostName host = names_.Resolve(c.name);
    EXPECT_EQ(host.path, c.path) << c.name;
    EXPECT_EQ(host.exists, c.exists) << c.name;
    EXPECT_EQ(host.error, c.error) << c.name;
  }
}

TEST_F(DosNameTest, RemembersTheHostNameOfAFileThatWentAway) {
  const std::string dos = dir_.path() + "/SUB/GAME.BAS";
  EXPECT_EQ(names_.Resolve(dos).path, dir_ / "Sub/GAME.bas");
  unlink((dir_ / "Sub/GAME.bas").c_str());
  unlink((dir_ / "Sub/game.bas").c_str());
  unlink((dir_ / "Sub/Game.BAS").c_str());
  const HostName again = names_.Resolve(dos);
  EXPECT_FALSE(again.exists);
  EXPECT_EQ(again.path, dir_ / "Sub/GAME.bas");
}

// A relative name met in one current directory never spells a new name of
// the same letters in another; in its own it still does.
TEST_F(DosNameTest, ANameMetInOneCurrentDirectoryIsNotUsedInAnother) {
  const testing_support::SavedDirectory saved;
  ASSERT_EQ(mkdir((dir_ / "Other").c_str(), 0755), 0);
  ASSERT_EQ(chdir((dir_ / "Sub").c_str()), 0);
  EXPECT_EQ(names_.Resolve("GAME.BAS").path, "GAME.bas");
  ASSERT_EQ(chdir((dir_ / "Other").c_str()), 0);
  const HostName other = names_.Resolve("GAME.BAS");
  EXPECT_FALSE(other.exists);
  EXPECT_EQ(other.path, "game.bas");
  EXPECT_EQ(names_.Resolve("..\\SUB\\GAME.BAS").path, "../Sub/GAME.bas");
  ASSERT_EQ(chdir((dir_ / "Sub").c_str()), 0);
  for (const char* name : {"GAME.bas", "game.bas", "Game.BAS"}) unlink(name);
  EXPECT_EQ(names_.Resolve("GAME.BAS").path, "GAME.bas");
}

// Only the last kMetNamesKept names met are remembered: an older one is
// created in lower case again, a recent one keeps the spelling it had.
TEST_F(DosNameTest, RemembersOnlyTheLastNamesItMet) {
  const std::string game = dir_.path() + "/SUB/GAME.BAS";
  EXPECT_EQ(names_.Resolve(game).path, dir_ / "Sub/GAME.bas");
  std::string last;
  for (size_t i = 0; i < kMetNamesKept; ++i) {
    last = "Fx" + std::to_string(i);
    WriteFile(dir_ / last, "x");
    EXPECT_TRUE(names_.Resolve(dir_.path() + "/" + DosUpper(last)).exists);
  }
  for (const char* name : {"Sub/GAME.bas", "Sub/game.bas", "Sub/Game.BAS"})
    unlink((dir_ / name).c_str());
  unlink((dir_ / last).c_str());
  EXPECT_EQ(names_.Resolve(game).path, dir_ / "Sub/game.bas");
  EXPECT_EQ(names_.Resolve(dir_.path() + "/" + DosUpper(last)).path, dir_ / last);
}

// The listing kept of a directory follows every entry another process makes,
// renames or removes there, so a look for a name in another case is right
// each time, in a directory large enough that a scan would cost.
// The steps of FollowsEntriesMadeAndRemovedByOthers in the directory dir_.
void FollowOthers(DosNames& names_, const TempDir& dir_) {
  const std::string dos = dir_.path() + "/PROG.BAK";
  auto by_other = [](const std::function<void()>& change) {
    const pid_t child = fork();
    if (child == 0) {
      change();
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
  };
  struct Step {
    std::function<void()> change;
    bool exists;
    std::string host;
  };
  const Step steps[] = {
      {[] {}, false, "prog.bak"},
      {[&] { WriteFile(dir_ / "Prog.Bak", "b"); }, true, "Prog.Bak"},
      {[&] { WriteFile(dir_ / "PROG.bak", "b"); }, true, "PROG.bak"},
      {[&] { rename((dir_ / "PROG.bak").c_str(), (dir_ / "other").c_str()); }, true, "Prog.Bak"},
      {[&] { unlink((dir_ / "Prog.Bak").c_str()); }, false, "Prog.Bak"},
      {[&] { rename((dir_ / "other").c_str(), (dir_ / "prog.BAK").c_str()); }, true, "prog.BAK"},
  };
  // Each step is looked at several times, so the later ones go through the
  // listing that many looks into one directory bring.
  for (const Step& step : steps) {
    by_other(step.change);
    for (int look = 0; look < 4; ++look) {
      const HostName host = names_.Resolve(dos);
      EXPECT_EQ(host.exists, step.exists) << step.host;
      EXPECT_EQ(host.path, dir_ / step.host);
    }
  }
  for (const char* left : {"prog.BAK", "other"}) unlink((dir_ / left).c_str());
}

TEST_F(DosNameTest, FollowsEntriesMadeAndRemovedByOthers) {
  names_.KeepListings(true);
  for (int i = 0; i < 2000; ++i) WriteFile(dir_ / (std::to_string(i) + ".bas"), "");
  FollowOthers(names_, dir_);
}

TEST_F(DosNameTest, FollowsOthersInASmallDirectoryReadOnce) {
  // A small directory is read once and its names kept while its change
  // time stays; every change by another process is still seen.
  names_.KeepListings(true);
  FollowOthers(names_, dir_);
}

TEST_F(DosNameTest, FollowsOthersInAHugeDirectoryWithoutReadingIt) {
  // A directory of over 1 MiB: a name of few letters is looked for in each
  // of its spellings, with the same answers as a listing gives.
  names_.KeepListings(true);
  const std::string padding(200, 'x');
  std::string first;
  struct stat info = {};
  for (int i = 0; i < 200000 && stat(dir_.path().c_str(), &info) == 0 && info.st_size < (1 << 20);
       ++i) {
    const std::string name = dir_ / (padding + std::to_string(i));
    if (i % 60000 == 0) {
      first = name;
      WriteFile(first, "");
    } else {
      ASSERT_EQ(link(first.c_str(), name.c_str()), 0);
    }
  }
  ASSERT_GE(info.st_size, 1 << 20);
  FollowOthers(names_, dir_);
}

TEST_F(DosNameTest, FloppyDrivesAreNeverReady) {
  for (const char* name : {"A:X.BAS", "b:\\X.BAS"}) {
    try {
      names_.Resolve(name);
      ADD_FAILURE() << name;
    } catch (const Failure& failure) {
      EXPECT_EQ(failure.number, FailureNumber::kDiskNotReady) << name;
    }
  }
}

TEST(DosPlace, SplitsBeforeTheLastComponent) {
  struct Case {
    const char* name;
    const char* directory;
    const char* component;
  };
  const Case cases[] = {
      {"PROG.BAS", "", "PROG.BAS"},
      {"SUB\\PROG.BAS", "SUB\\", "PROG.BAS"},
      {"..\\SRC/P.BAS", "..\\SRC/", "P.BAS"},
      {"C:PROG.BAS", "C:", "PROG.BAS"},
      {"c:\\PROG", "c:\\", "PROG"},
      {"DIR\\", "DIR\\", ""},
      {"1:X", "", "1:X"},  // no drive letter: the colon is part of the name
  };
  for (const Case& c : cases) {
    const DosPlace place = SplitDosName(c.name);
    EXPECT_EQ(place.directory, c.directory) << c.name;
    EXPECT_EQ(place.component, c.component) << c.name;
  }
}

TEST(DriveLetter, SplitsTheDrivePartOff) {
  struct Case {
    std::string name;
    char letter;
    std::string rest;
  };
  const Case cases[] = {
      {"c:\\WORK", 'C', "\\WORK"}, {"B:", 'B', ""}, {"C:FILE", 'C', "FILE"}, {"1:X", '1', "X"},
      {"FILE", 0, "FILE"},         {":X", 0, ":X"}, {"C", 0, "C"},           {"", 0, ""},
      {"\\C:", 0, "\\C:"},
  };
  for (const Case& c : cases) {
    const DrivePart part = SplitDrive(c.name);
    EXPECT_EQ(part.letter, c.letter) << c.name;
    EXPECT_EQ(part.rest, c.rest) << c.name;
  }
  EXPECT_TRUE(IsFloppy('A') && IsFloppy('B'));
  EXPECT_FALSE(IsFloppy('C') || IsFloppy('a') || IsFloppy(0));
  EXPECT_EQ(DriveNumber('A'), 1);
  EXPECT_EQ(DriveLetter(3), 'C');
}

TEST(DosCase, ChangesOnlyTheLettersAToZ) {
  EXPECT_EQ(DosUpper("abz{}\xe4 AZ"), "ABZ{}\xe4 AZ");
  EXPECT_EQ(DosLower("ABZ[]\xc4 az"), "abz[]\xc4 az");
}

}  // namespace
}  // namespace platform
