#include "dosproc/registers.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "dos/dos_machine.h"
#include "dosproc/copy_file.h"
#include "dosproc/drives.h"
#include "dosproc/segment_bytes.h"
#include "files/channels.h"
#include "host/failure.h"
#include "support/temp_dir.h"

namespace dosproc {
namespace {

using testing_support::TempDir;
using testing_support::WriteFile;

constexpr Registers kUntouched{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

// A parameter that a procedure only reads takes a literal or a temporary; one
// it writes back (CallInterrupt's number and out, the drive letter that
// CheckDrive and CheckFreeSpace upper-case, the words FileStamp reads) takes
// only a variable.
template <typename F, typename... Args>
constexpr bool kTakes = std::is_invocable_v<F, Args...>;
static_assert(kTakes<decltype(&FileExists), const char*>);
static_assert(kTakes<decltype(&CallInterrupt), int16_t&, Registers, Registers&>);
static_assert(!kTakes<decltype(&CallInterrupt), int16_t, Registers, Registers&>);
static_assert(!kTakes<decltype(&CallInterrupt), int16_t&, Registers, Registers>);
static_assert(kTakes<decltype(&CheckDirectory), const char*>);
static_assert(kTakes<decltype(&CheckDrive), std::string&>);
static_assert(!kTakes<decltype(&CheckDrive), const char*>);
static_assert(kTakes<decltype(&CopyFile), const char*, const char*>);
static_assert(kTakes<decltype(&CheckFreeSpace), std::string&, int>);
static_assert(!kTakes<decltype(&CheckFreeSpace), const char*, double>);
static_assert(kTakes<decltype(&OpenHandle), const char*>);
static_assert(kTakes<decltype(&FileStamp), int, int, int32_t&, int32_t&>);
static_assert(!kTakes<decltype(&FileStamp), int, int, int32_t, int32_t>);
static_assert(kTakes<decltype(&CloseHandle), int>);
static_assert(kTakes<decltype(&DecodeStamp), int, int>);

TEST(CallInterrupt, NumbersOutsideAByteAreRefused) {
  for (int16_t wrong : {int16_t{256}, int16_t{-1}, int16_t{-300}, int16_t{32767}}) {
    int16_t number = wrong;
    Registers in{}, out = kUntouched;
    in.ax = 0x3000;
    CallInterrupt(number, in, out);
    EXPECT_EQ(number, -1) << wrong;
    EXPECT_EQ(out.ax, kUntouched.ax) << wrong;
    EXPECT_EQ(out.es, kUntouched.es) << wrong;
  }
}

TEST(CallInterrupt, PassesRegistersAndMasksTheFlags) {
  int16_t number = 0x60;  // no service: the registers come back as they went
  const Registers in{0x1111, 0x2222, 0x3333, 0x4444, 0x5555,
                     0x6666, 0x7777, 0xFFFF, 0x0042, 0x0043};
  Registers out{};
  CallInterrupt(number, in, out);
  EXPECT_EQ(number, 0x60);
  EXPECT_EQ(out.ax, 0x1111);
  EXPECT_EQ(out.di, 0x7777);
  EXPECT_EQ(out.flags, 0x0FD5);
  EXPECT_EQ(out.ds, 0x0042);
  EXPECT_EQ(out.es, 0x0043);
}

TEST(CallInterrupt, MinusOneKeepsTheSegmentInForce) {
  int16_t number = 0x60;
  Registers in{}, out{};
  in.ds = 0xFFFF;
  in.es = 0xFFFF;
  CallInterrupt(number, in, out);
  EXPECT_EQ(out.ds, DataSegment());
  EXPECT_EQ(out.es, DataSegment());
}

TEST(CallInterrupt, AddressesOutsideTheDataSegmentSetTheCarry) {
  int16_t number = 0x21;
  Registers in{}, out{};
  in.ax = 0x4300;
  in.ds = static_cast<uint16_t>(DataSegment() + 1);
  in.dx = 0;
  CallInterrupt(number, in, out);
  EXPECT_EQ(out.flags & 1, 1);
  // A name that runs to the end of the segment without its zero byte.
  std::string filler(platform::DosMachine::kSegmentSize, 'A');
  platform::DosMachine::Instance().WriteBytes(DataSegment(), 0xFFF0, filler.data(), 16);
  in.ds = DataSegment();
  in.dx = 0xFFF0;
  CallInterrupt(number, in, out);
  EXPECT_EQ(out.flags & 1, 1);
}

TEST(CallInterrupt, AnswersTheVersionAsDosFive) {
  int16_t number = 0x21;
  Registers in{}, out{};
  in.ax = 0x3000;
  CallInterrupt(number, in, out);
  EXPECT_EQ(out.ax & 0xFF, 5);
  EXPECT_EQ(out.ax >> 8, 0);
}

TEST(FileExists, FindsFilesAndDirectoriesWithoutRegardToCase) {
  TempDir dir;
  WriteFile(dir / "prog.bas", "x");
  EXPECT_EQ(FileExists(dir / "prog.bas"), FileExistsResult::kExists);
  EXPECT_EQ(FileExists(dir / "PROG.BAS"), FileExistsResult::kExists);
  EXPECT_EQ(FileExists(dir.path()), FileExistsResult::kExists);
  EXPECT_EQ(FileExists(dir / "MISSING.BAS"), FileExistsResult::kNotFound);
  EXPECT_EQ(FileExists(dir / "NO/PROG.BAS"), FileExistsResult::kNotFound);
  EXPECT_EQ(FileExists("Q:\\PROG.BAS"), FileExistsResult::kNotFound);
  EXPECT_EQ(FileExists(""), FileExistsResult::kNotFound);
}

// A caller that knows only the standard library catches a failure as a
// std::exception with its text, and finds no channel of the program open.
TEST(FileExists, AFloppyNameThrowsAStdExceptionAndLeavesNothingOpen) {
  TempDir dir;
  WriteFile(dir / "mine.txt", "x");
  const platform::ChannelNumber callers{3};  // a channel of the caller's own
  platform::DosMachine::Instance().channels().OpenBinary(callers, dir / "mine.txt");
  std::string text;
  try {
    FileExists("A:\\X.BAS");
  } catch (const std::exception& failure) {
    text = failure.what();
  }
  EXPECT_EQ(text, "Disk not ready");
  EXPECT_FALSE(platform::DosMachine::Instance().channels().IsOpen(callers));
}

// Bytes placed in the data segment come back as the service left them, and
// areas given back out of order never make a newer one share its bytes.
TEST(SegmentBytes, HoldsBytesForARequest) {
  TempDir dir;
  auto first = std::make_unique<SegmentBytes>(std::string(dir.path()) + '\0');
  SegmentBytes second("second");
  first.reset();
  SegmentBytes third(std::string(32, 'x'));
  EXPECT_EQ(second.Read(), "second");
  EXPECT_EQ(third.Read(), std::string(32, 'x'));
  SegmentBytes name(dir.path() + '\0');
  EXPECT_EQ(name.ReadAsciiz(), dir.path());
  Registers in{}, out{};
  in.ax = 0x4300;
  in.ds = name.segment();
  in.dx = name.offset();
  int16_t number = 0x21;
  CallInterrupt(number, in, out);
  EXPECT_EQ(out.flags & 1, 0);
  EXPECT_EQ(out.cx & 0x10, 0x10);  // a directory
  name.Write("Q:");
  EXPECT_EQ(name.ReadAsciiz(), "Q:" + dir.path().substr(2));
}

// The attributes of a name are the entry's own, or its target's through a
// symbolic link, whichever spelling finds it.
TEST(CallInterrupt, AnswersAttributesOfTheEntryOrItsTarget) {
  TempDir dir;
  WriteFile(dir / "plain.bas", "x");
  WriteFile(dir / "ro.bas", "x");
  chmod((dir / "ro.bas").c_str(), 0444);
  mkdir((dir / "sub").c_str(), 0755);
  symlink("sub", (dir / "tosub").c_str());
  symlink("ro.bas", (dir / "toro").c_str());
  const struct {
    const char* name;
    uint16_t attributes;
  } cases[] = {{"plain.bas", 0x20}, {"PLAIN.BAS", 0x20}, {"Plain.Bas", 0x20}, {"ro.bas", 0x21},
               {"sub", 0x10},       {"tosub", 0x10},     {"TOSUB", 0x10},     {"toro", 0x21}};
  for (const auto& c : cases) {
    SegmentBytes name(dir.path() + "/" + c.name + '\0');
    Registers in{}, out{};
    in.ax = 0x4300;
    in.ds = name.segment();
    in.dx = name.offset();
    int16_t number = 0x21;
    CallInterrupt(number, in, out);
    EXPECT_EQ(out.flags & 1, 0) << c.name;
    EXPECT_EQ(out.cx, c.attributes) << c.name;
  }
}

// The procedures that may throw, and what; the others answer a floppy drive
// without a disk with their result codes.
TEST(Procedures, ThrowOnlyWhereTheirHeadersSay) {
  using enum platform::FailureNumber;
  struct Case {
    const char* call;
    std::function<void()> step;
    platform::FailureNumber failure;
  };
  int32_t handle = 0;
  const std::vector<Case> cases = {
      {"FileExists", [] { FileExists("A:X.BAS"); }, kDiskNotReady},
      {"OpenHandle", [] { OpenHandle("b:\\X.BAS"); }, kDiskNotReady},
      {"CopyFile", [] { CopyFile("A:\\X.BAS", "C:\\TMP\\X.BAS"); }, kDiskNotReady},
      {"CheckDirectory",
       [] { EXPECT_EQ(CheckDirectory("A:\\DIR"), CheckDirectoryResult::kDriveNotReady); }, kNone},
      {"CheckDrive",
       [] {
         std::string a = "a";
         EXPECT_EQ(CheckDrive(a), CheckDriveResult::kNotReady);
       },
       kNone},
      {"CheckFreeSpace",
       [] {
         std::string b = "B:";
         EXPECT_EQ(CheckFreeSpace(b, 1), CheckFreeSpaceResult::kDriveNotReady);
       },
       kNone},
      {"DriveList", [] { DriveList(); }, kNone},
      {"CurrentDirectory", [] { CurrentDirectory(); }, kNone},
      {"FileStamp",
       [&handle] {
         int32_t t = 0, d = 0;
         FileStamp(0, handle, t, d);
       },
       kNone},
      {"CloseHandle", [&handle] { CloseHandle(handle); }, kNone},
  };
  for (const Case& c : cases) {
    platform::FailureNumber failure = kNone;
    try {
      c.step();
    } catch (const platform::Failure& thrown) {
      failure = thrown.number;
    }
    EXPECT_EQ(failure, c.failure) << c.call;
  }
}

}  // namespace
}  // namespace dosproc
