#include "dosproc/drives.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <vector>

#include "dos/dos_machine.h"
#include "dosproc/copy_file.h"
#include "dosproc/registers.h"
#include "dosproc/segment_bytes.h"
#include "host/failure.h"
#include "support/drives_cwd.h"
#include "support/temp_dir.h"

namespace dosproc {
namespace {

using Drive = CheckDriveResult;
using Directory = CheckDirectoryResult;

using testing_support::HostCwd;
using testing_support::SavedDirectory;
using testing_support::TempDir;
using testing_support::WriteFile;

uint64_t Requests(uint8_t interrupt, uint8_t function) {
  return platform::DosMachine::Instance().RequestCount(interrupt, function);
}

platform::FailureNumber FailureOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const platform::Failure& failure) {
    return failure.number;
  }
  return platform::FailureNumber::kNone;
}

std::string DosPath(std::string host) {
  for (char& c : host)
    if (c == '/') c = '\\';
  return "C:" + host;
}

// A tree with a mixed-case directory, a one-letter one and a file, and the
// test inside it.
class DrivesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(mkdir((dir_ / "Work").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir_ / "Work/sub").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir_ / "x").c_str(), 0755), 0);
    WriteFile(dir_ / "file.txt", "x");
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
  }
  SavedDirectory saved_;
  TempDir dir_;
};

TEST_F(DrivesTest, DriveListProbesCToY) {
  const uint64_t before = Requests(0x21, 0x47);
  EXPECT_EQ(DriveList(), "ABC");
  EXPECT_EQ(Requests(0x21, 0x47), before + 23);
}

TEST_F(DrivesTest, CurrentDirectoryInTheHostsCase) {
  struct Case {
    std::string host;
    std::string text;
  };
  const std::vector<Case> cases = {
      {"/", "C:\\"},
      {dir_.path(), DosPath(dir_.path()) + "\\"},
      {dir_ / "x", DosPath(dir_ / "x") + "\\"},
      {dir_ / "Work/sub", DosPath(dir_ / "Work/sub") + "\\"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(chdir(c.host.c_str()), 0);
    EXPECT_EQ(CurrentDirectory(), c.text);
  }
}

// A directory that DOS cannot say is DOS's failure to read the drive, never
// another directory's text; the caller's channel is closed as by any throw.
TEST_F(DrivesTest, CurrentDirectoryThatWasRemovedIsNotRead) {
  ASSERT_EQ(chdir((dir_ / "x").c_str()), 0);
  ASSERT_EQ(rmdir((dir_ / "x").c_str()), 0);
  WriteFile(dir_ / "other.txt", "other");
  const platform::ChannelNumber callers{3};  // a channel of the caller's own
  platform::DosMachine::Instance().channels().OpenBinary(callers, DosPath(dir_ / "other.txt"));
  EXPECT_EQ(FailureOf([] { CurrentDirectory(); }), platform::FailureNumber::kDiskNotReady);
  EXPECT_FALSE(platform::DosMachine::Instance().channels().IsOpen(callers));
  EXPECT_EQ(DriveList(), "ABC");
}

// Far longer than DOS's 64 bytes, than PATH_MAX and than the data segment:
// given whole, about the edges of the pieces it comes in too.
TEST_F(DrivesTest, CurrentDirectoryOfALongHostPath) {
  for (const size_t length : {size_t{5000}, size_t{32767}, size_t{32768}, size_t{32769},
                              size_t{33148}, size_t{65536}, size_t{100 * 1024}}) {
    SCOPED_TRACE(length);
    ASSERT_EQ(chdir(dir_.path().c_str()), 0);
    const testing_support::DeepDirectory deep(length);
    ASSERT_EQ(deep.text().size(), length);
    EXPECT_EQ(CurrentDirectory(), "C:\\" + deep.text() + "\\");
  }
}

TEST_F(DrivesTest, CheckDrive) {
  struct Case {
    std::string drive;
    int16_t result;
    std::string after;
    uint64_t verifies;
  };
  const std::vector<Case> cases = {
      {"a", Drive::kNotReady, "A", 2},     {"B:\\", Drive::kNotReady, "B", 2},
      {"c:", Drive::kReady, "C", 0},       {"C", Drive::kReady, "C", 0},
      {"q", Drive::kNoSuchDrive, "Q", 0},  {"Zed", Drive::kNoSuchDrive, "Z", 0},
      {"1", Drive::kNoSuchDrive, "1", 0},  {"", Drive::kNoSuchDrive, "", 0},
      {" c", Drive::kNoSuchDrive, " ", 0},
  };
  for (const Case& c : cases) {
    std::string drive = c.drive;
    const uint64_t before = Requests(0x13, 0x04);
    EXPECT_EQ(CheckDrive(drive), c.result) << c.drive;
    EXPECT_EQ(drive, c.after) << c.drive;
    EXPECT_EQ(Requests(0x13, 0x04) - before, c.verifies) << c.drive;
  }
}

struct DirectoryCase {
  std::string path;
  int16_t result;
  uint64_t changes;  // directory changes made, the one back included
};

// Checks each path from `current`, which stays the current directory.
void CheckFrom(const std::string& current, const std::vector<DirectoryCase>& cases) {
  SCOPED_TRACE(current);
  ASSERT_EQ(chdir(current.c_str()), 0);
  const std::string before = HostCwd();
  for (const DirectoryCase& c : cases) {
    const uint64_t changes = Requests(0x21, 0x3B);
    EXPECT_EQ(CheckDirectory(c.path), c.result) << "[" << c.path << "]";
    EXPECT_EQ(Requests(0x21, 0x3B) - changes, c.changes) << "[" << c.path << "]";
    EXPECT_EQ(HostCwd(), before) << "[" << c.path << "]";
  }
}

TEST_F(DrivesTest, CheckDirectoryWithADriveLetter) {
  const std::string root = DosPath(dir_.path());
  const std::vector<DirectoryCase> cases = {
      {"C:\\", Directory::kUsable, 0},
      {"C:", Directory::kUsable, 0},
      {"c:", Directory::kUsable, 0},
      {root, Directory::kUsable, 2},
      {root + "\\WORK\\SUB\\", Directory::kUsable, 2},  // upper-cased, trailing backslash
      {root + "/work/Sub", Directory::kUsable, 2},
      {root + "\\X", Directory::kUsable, 2},  // a one-letter name
      {root + "\\MISSING", Directory::kCannotChange, 1},
      {root + "\\FILE.TXT", Directory::kCannotChange, 1},
      {root + "\\MISSING\\SUB", Directory::kCannotChange, 1},
      {"Q:\\WORK", Directory::kNoSuchDrive, 0},
      {"A:\\", Directory::kDriveNotReady, 0},
      {"b:\\work", Directory::kDriveNotReady, 0},
      // Leading blanks: the drive letter after them.
      {"   " + root + "\\WORK  ", Directory::kUsable, 2},
      {"  C:", Directory::kUsable, 0},
      {"  Q:\\WORK", Directory::kNoSuchDrive, 0},
  };
  for (const std::string& current : {dir_.path(), dir_ / "Work/sub", std::string("/")})
    CheckFrom(current, cases);
}

// A path without a drive letter is relative to the current directory of the
// current drive, not a drive letter of its own.
TEST_F(DrivesTest, CheckDirectoryWithoutADriveLetter) {
  CheckFrom(dir_.path(), {
                             {"WORK", Directory::kUsable, 2},
                             {"work/sub", Directory::kUsable, 2},
                             {"WORK\\SUB\\", Directory::kUsable, 2},
                             {"X", Directory::kUsable, 2},
                             {"..", Directory::kUsable, 2},
                             {"\\", Directory::kUsable, 2},
                             {"SUB", Directory::kCannotChange, 1},
                             {"MISSING", Directory::kCannotChange, 1},
                             {"FILE.TXT", Directory::kCannotChange, 1},
                             {"  WORK", Directory::kUsable, 2},
                             {"", Directory::kCannotChange, 0},
                             {"   ", Directory::kCannotChange, 0},
                         });
  CheckFrom(dir_ / "Work", {{"SUB", Directory::kUsable, 2},
                            {"Sub\\", Directory::kUsable, 2},
                            {"WORK", Directory::kCannotChange, 1}});
}

TEST_F(DrivesTest, CheckDirectoryOnADirectoryBelowTheRootReturnsToTheRoot) {
  ASSERT_EQ(chdir("/"), 0);
  EXPECT_EQ(CheckDirectory(DosPath(dir_ / "Work")), Directory::kUsable);
  EXPECT_EQ(HostCwd(), "/");
  EXPECT_EQ(CheckDirectory("TMP"), Directory::kUsable);
  EXPECT_EQ(HostCwd(), "/");
}

// A host directory whose name holds a backslash cannot be named in DOS: it
// is never read as two names, and the procedures neither lose nor leave it.
TEST_F(DrivesTest, AHostDirectoryWithABackslashIsNeverSplit) {
  const std::string odd = dir_ / "a\\b";
  ASSERT_EQ(mkdir(odd.c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir_ / "a").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir_ / "a/b").c_str(), 0755), 0);
  WriteFile(odd + "/file.txt", "odd");
  ASSERT_EQ(chdir(odd.c_str()), 0);
  EXPECT_EQ(DriveList(), "ABC");
  EXPECT_EQ(FailureOf([] { CurrentDirectory(); }), platform::FailureNumber::kDiskNotReady);
  EXPECT_EQ(FileExists("FILE.TXT"), FileExistsResult::kExists);
  EXPECT_EQ(FileExists(DosPath(dir_.path()) + "\\A\\B\\FILE.TXT"), FileExistsResult::kNotFound);
  for (const std::string& path :
       {DosPath(dir_ / "Work"), std::string("C:\\TMP"), std::string("..")}) {
    EXPECT_EQ(CheckDirectory(path), Directory::kUsable) << path;
    EXPECT_EQ(HostCwd(), odd) << path;
  }
  EXPECT_EQ(CopyFile("FILE.TXT", DosPath(dir_ / "copy.txt")), CopyFileResult::kCopied);
  EXPECT_EQ(testing_support::ReadFile(dir_ / "copy.txt"), "odd");
  EXPECT_EQ(HostCwd(), odd);
}

// 47h writes DOS's 64 bytes at most: a longer directory is "path not found"
// and the bytes after the buffer stay as they were, also when cx still holds
// a count from another request (36h leaves the bytes per sector there).
TEST_F(DrivesTest, CurrentDirectoryRequestKeepsToItsBuffer) {
  const std::string guard_bytes(16, '\xA5');
  struct Case {
    size_t length;  // of the directory's DOS text
    uint16_t cx;
  };
  for (const Case& c : {Case{63, 0}, Case{64, 0}, Case{90, 0}, Case{63, 512}, Case{90, 512}}) {
    SCOPED_TRACE(testing::Message() << c.length << " cx " << c.cx);
    // The DOS text is the host path without its leading slash.
    const std::string host = dir_.path() + "/" + std::string(c.length - dir_.path().size(), 'd');
    mkdir(host.c_str(), 0755);
    ASSERT_EQ(chdir(host.c_str()), 0);
    SegmentBytes buffer(std::string(64, ' '));
    SegmentBytes guard(guard_bytes);
    Registers in{}, out{};
    in.ax = 0x4700;
    in.cx = c.cx;
    in.ds = buffer.segment();
    in.si = buffer.offset();
    int16_t number = 0x21;
    CallInterrupt(number, in, out);
    const bool fits = c.length < 64;
    EXPECT_EQ(out.flags & 1, fits ? 0 : 1);
    if (!fits) {
      EXPECT_EQ(out.ax, 3);
    }
    EXPECT_EQ(buffer.ReadAsciiz(), fits ? DosPath(host).substr(3) : std::string(64, ' '));
    EXPECT_EQ(guard.Read(), guard_bytes);
    EXPECT_EQ(CurrentDirectory(), DosPath(host) + "\\");  // whole, by its own request
  }
}

}  // namespace
}  // namespace dosproc
