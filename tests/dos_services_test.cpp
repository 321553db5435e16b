// The emulated DOS and BIOS answers for drives, directories and handles,
// asked through CallInterrupt as the procedures ask them.
#include "dos/dos_services.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <vector>

#include "dos/dos_machine.h"
#include "dosproc/registers.h"
#include "dosproc/segment_bytes.h"
#include "host/failure.h"
#include "names/dos_name.h"
#include "support/copy_tmpfs.h"
#include "support/drives_cwd.h"
#include "support/fresh_dos_machine.h"
#include "support/temp_dir.h"

namespace dosproc {
namespace {

using testing_support::HostCwd;
using testing_support::SavedDirectory;
using testing_support::TempDir;
using testing_support::WriteFile;

constexpr uint64_t kMaxCount = 0xFFFF;

Registers Raise(int16_t interrupt, Registers in) {
  Registers out{};
  CallInterrupt(interrupt, in, out);
  return out;
}

Registers Dos(uint16_t ax, uint16_t bx = 0, uint16_t cx = 0, uint16_t dx = 0) {
  Registers in{};
  in.ax = ax;
  in.bx = bx;
  in.cx = cx;
  in.dx = dx;
  return Raise(0x21, in);
}

// A request that hands DOS an ASCIIZ name in ds:dx.
Registers DosName(uint16_t ax, const std::string& name) {
  dosproc::SegmentBytes asciiz(name + '\0');
  Registers in{};
  in.ax = ax;
  in.ds = DataSegment();
  in.dx = asciiz.offset();
  return Raise(0x21, in);
}

bool Carry(const Registers& r) {
  return (r.flags & 1) != 0;
}

struct DirectoryAnswer {
  Registers out;
  std::string path;
};

// 47h with a buffer longer than DOS's 64 bytes, its length named in cx.
DirectoryAnswer AskDirectory(uint16_t drive) {
  constexpr uint16_t kBuffer = 16384;
  dosproc::SegmentBytes buffer(std::string(kBuffer, ' '));
  Registers in{};
  in.ax = 0x4700;
  in.cx = kBuffer;
  in.dx = drive;
  in.ds = DataSegment();
  in.si = buffer.offset();
  const Registers out = Raise(0x21, in);
  const std::string bytes = buffer.Read();
  return {out, bytes.substr(0, bytes.find('\0'))};
}

std::string DosPath(std::string host) {
  for (char& c : host)
    if (c == '/') c = '\\';
  return "C:" + host;
}

// The host path as 47h gives it: no leading slash, backslashes between.
std::string DirectoryText(const std::string& host) {
  return DosPath(host).substr(3);
}

TEST(DosDrives, CurrentDriveIsC) {
  EXPECT_EQ(Dos(0x1900).ax & 0xFF, 2);
}

TEST(DosDrives, CurrentDirectoryByDrive) {
  SavedDirectory saved;
  TempDir dir;
  ASSERT_EQ(mkdir((dir / "Mixed").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((dir / "Mixed/x").c_str(), 0755), 0);
  ASSERT_EQ(chdir("/"), 0);
  struct Case {
    uint16_t drive;
    bool carry;
    const char* path;
  };
  for (const Case& c :
       {Case{0, false, ""}, Case{3, false, ""}, Case{1, false, ""}, Case{2, false, ""},
        Case{4, true, ""}, Case{26, true, ""}, Case{0x80, true, ""}}) {
    const DirectoryAnswer answer = AskDirectory(c.drive);
    EXPECT_EQ(Carry(answer.out), c.carry) << c.drive;
    EXPECT_EQ(answer.out.ax == 15, c.carry) << c.drive;
    if (!c.carry) {
      EXPECT_EQ(answer.path, c.path) << c.drive;
    }
  }
  ASSERT_EQ(chdir((dir / "Mixed/x").c_str()), 0);
  EXPECT_EQ(AskDirectory(0).path, DirectoryText(HostCwd()));
  EXPECT_EQ(AskDirectory(3).path, DirectoryText(dir.path() + "/Mixed/x"));
  EXPECT_EQ(AskDirectory(1).path, "");
}

// A host path far longer than DOS's 64 bytes, and than PATH_MAX, comes whole
// into a buffer that is long enough.
TEST(DosDrives, CurrentDirectoryAsLongAsTheHostPath) {
  SavedDirectory saved;
  TempDir dir;
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  const std::string component(200, 'd');
  constexpr int kDepth = 25;
  std::string expected = DirectoryText(dir.path());
  for (int level = 0; level < kDepth; ++level) {
    ASSERT_EQ(mkdir(component.c_str(), 0755), 0);
    ASSERT_EQ(chdir(component.c_str()), 0);
    expected += "\\" + component;
  }
  ASSERT_GT(expected.size(), 4096u);
  const DirectoryAnswer answer = AskDirectory(0);
  EXPECT_FALSE(Carry(answer.out));
  EXPECT_EQ(answer.path, expected);
  for (int level = 0; level < kDepth; ++level) {
    ASSERT_EQ(chdir(".."), 0);
    ASSERT_EQ(rmdir(component.c_str()), 0);
  }
}

// 47h with al 1 gives piece bx of the path in pieces of the buffer's length
// (cx, at least DOS's 64): a piece ends with the zero byte where the path
// ends inside it, else fills the buffer; a piece past the end is "path not
// found", a buffer longer than its stretch an invalid address. A path of
// 100 KiB, longer than the data segment, comes whole piece by piece.
TEST(DosDrives, CurrentDirectoryInPieces) {
  SavedDirectory saved;
  TempDir dir;
  struct Case {
    size_t length;  // of the directory's DOS text
    uint16_t cx;
    size_t stretch;  // of the SegmentBytes
    uint16_t piece;
    uint16_t ax;          // 0x0100, or the error with the carry set
    size_t start, count;  // the part of the text it gives
    bool zero;            // followed by its zero byte
  };
  const Case cases[] = {
      {100, 64, 64, 0, 0x0100, 0, 64, false},
      {100, 64, 64, 1, 0x0100, 64, 36, true},
      {100, 64, 64, 2, 3, 0, 0, false},
      {100, 0, 64, 1, 0x0100, 64, 36, true},
      {100, 10, 64, 1, 0x0100, 64, 36, true},
      {128, 64, 64, 1, 0x0100, 64, 64, false},
      {128, 64, 64, 2, 0x0100, 128, 0, true},
      {100, 200, 200, 0, 0x0100, 0, 100, true},
      {100, 200, 64, 0, 9, 0, 0, false},
      {32768, 32768, 32768, 0, 0x0100, 0, 32768, false},
      {32768, 32768, 32768, 1, 0x0100, 32768, 0, true},
      {102400, 32768, 32768, 3, 0x0100, 98304, 4096, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.length << " cx " << c.cx << " piece " << c.piece);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    const testing_support::DeepDirectory deep(c.length);
    ASSERT_EQ(deep.text().size(), c.length);
    dosproc::SegmentBytes buffer(std::string(c.stretch, ' '));
    Registers in{};
    in.ax = 0x4701;
    in.bx = c.piece;
    in.cx = c.cx;
    in.ds = DataSegment();
    in.si = buffer.offset();
    const Registers out = Raise(0x21, in);
    EXPECT_EQ(out.ax, c.ax);
    EXPECT_EQ(Carry(out), c.ax != 0x0100);
    std::string expected(c.stretch, ' ');
    if (c.ax == 0x0100) {
      expected.replace(0, c.count, deep.text().substr(c.start, c.count));
      if (c.zero) expected[c.count] = '\0';
    }
    EXPECT_TRUE(buffer.Read() == expected);
  }
}

TEST(DosDrives, ChangeDirectory) {
  SavedDirectory saved;
  TempDir dir;
  ASSERT_EQ(mkdir((dir / "sub").c_str(), 0755), 0);
  WriteFile(dir / "file.txt", "x");
  struct Case {
    std::string name;
    bool carry;
    std::string cwd_after;  // for a change that works
  };
  const std::vector<Case> cases = {
      {platform::DosUpper(DosPath(dir / "sub")), false, dir / "sub"},
      {DosPath(dir.path()) + "\\SUB\\", false, dir / "sub"},
      {"c:" + DosPath(dir.path()).substr(2) + "/Sub", false, dir / "sub"},
      {"..", false, dir.path()},
      {"C:\\", false, "/"},
      {DosPath(dir / "missing"), true, ""},
      {DosPath(dir / "file.txt"), true, ""},
      {DosPath(dir / "missing/sub"), true, ""},
      {"Q:\\", true, ""},
      {"", true, ""},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(chdir((dir / "sub").c_str()), 0);
    const std::string before = HostCwd();
    const Registers out = DosName(0x3B00, c.name);
    EXPECT_EQ(Carry(out), c.carry) << c.name;
    EXPECT_EQ(HostCwd(), c.carry ? before : c.cwd_after) << c.name;
    if (c.carry) {
      EXPECT_EQ(out.ax, 3) << c.name;
    }
  }
  try {
    DosName(0x3B00, "A:\\");
    ADD_FAILURE() << "a floppy drive answered";
  } catch (const platform::Failure& failure) {
    EXPECT_EQ(failure.number, platform::FailureNumber::kDiskNotReady);
  }
}

uint64_t HostFreeBytes() {
  struct statvfs info;
  if (statvfs(".", &info) != 0) return 0;
  return uint64_t{info.f_bavail} * info.f_frsize;
}

uint64_t FreeProduct(const Registers& out) {
  return uint64_t{out.ax} * out.bx * out.cx;
}

// Other programs write to this file system meanwhile: the answer is taken
// while the free space holds still, and the known sizes are checked on a
// tmpfs of their own below.
TEST(DosDrives, FreeSpaceOfTheCurrentFileSystem) {
  for (uint16_t drive : {0, 3}) {
    uint64_t before = 0, after = 1;
    Registers out{};
    for (int attempt = 0; attempt < 20 && before != after; ++attempt) {
      before = HostFreeBytes();
      out = Dos(0x3600, 0, 0, drive);
      after = HostFreeBytes();
    }
    // Other tests write and delete files on this file system meanwhile; the
    // exact bound is shown on tmpfs mounts of their own below.
    constexpr uint64_t kOthersAtWork = uint64_t{1} << 30;
    EXPECT_LE(FreeProduct(out), std::max(before, after) + kOthersAtWork) << drive;
    EXPECT_GE(FreeProduct(out) + kOthersAtWork,
              std::min({before, after, kMaxCount * kMaxCount * kMaxCount}) / 100 * 99)
        << drive;
  }
  EXPECT_EQ(Dos(0x3600, 0, 0, 4).ax, 0xFFFF);
  try {
    Dos(0x3600, 0, 0, 1);
    ADD_FAILURE() << "a floppy drive answered";
  } catch (const platform::Failure& failure) {
    EXPECT_EQ(failure.number, platform::FailureNumber::kDiskNotReady);
  }
}

// Free space of known sizes: exact where three counts can hold it, all
// counts full beyond what they can hold, and never wrapped.
TEST(DosDrives, FreeSpaceOnTmpfsOfKnownSizes) {
  TempDir dir;
  struct Case {
    const char* size;
    uint64_t allowed_shortfall;
  };
  for (const Case& c : {Case{"1m", 0}, Case{"8g", 0}, Case{"100t", 1u << 20}, Case{"300t", 0}}) {
    const int result = testing_support::RunOnTmpfs(dir.path(), c.size, [&c] {
      const uint64_t free_bytes = HostFreeBytes();
      const uint64_t reachable = std::min(free_bytes, kMaxCount * kMaxCount * kMaxCount);
      const uint64_t product = FreeProduct(Dos(0x3600, 0, 0, 3));
      if (product > free_bytes) return 1;
      return reachable - product <= c.allowed_shortfall ? 0 : 2;
    });
    if (result == testing_support::kNoTmpfs) GTEST_SKIP() << "no tmpfs mount allowed here";
    EXPECT_EQ(result, 0) << c.size;
  }
}

TEST(DosDrives, VerifyFailsForFloppiesAndUnknownUnits) {
  struct Case {
    uint16_t unit;
    bool carry;
  };
  for (const Case& c :
       {Case{0, true}, Case{1, true}, Case{2, true}, Case{0x80, false}, Case{0x81, true}}) {
    const uint64_t before = platform::DosMachine::Instance().RequestCount(0x13, 0x04);
    Registers in{};
    in.ax = 0x0401;
    in.cx = 0x0101;
    in.dx = c.unit;
    EXPECT_EQ(Carry(Raise(0x13, in)), c.carry) << c.unit;
    EXPECT_EQ(platform::DosMachine::Instance().RequestCount(0x13, 0x04), before + 1);
  }
}

TEST(DosHandles, OpenReadAndClose) {
  TempDir dir;
  WriteFile(dir / "data.bin", "bytes");
  const Registers open = DosName(0x3D00, platform::DosUpper(DosPath(dir / "data.bin")));
  ASSERT_FALSE(Carry(open));
  EXPECT_GE(open.ax, 5);
  const int fd = platform::DosMachine::Instance().handles().HostDescriptor(open.ax);
  ASSERT_GE(fd, 0);
  char bytes[8] = {};
  EXPECT_EQ(read(fd, bytes, sizeof bytes), 5);
  EXPECT_STREQ(bytes, "bytes");
  EXPECT_FALSE(Carry(Dos(0x3E00, open.ax)));
  EXPECT_EQ(platform::DosMachine::Instance().handles().HostDescriptor(open.ax), -1);
  const Registers again = Dos(0x3E00, open.ax);
  EXPECT_TRUE(Carry(again));
  EXPECT_EQ(again.ax, 6);
  EXPECT_TRUE(Carry(Dos(0x3E00, 1)));  // the standard handles stay the host's
  EXPECT_EQ(platform::DosMachine::Instance().handles().HostDescriptor(1), 1);
}

// A machine put in place answers the requests with its own handles; the one
// before keeps its open file and closes it once it is back.
TEST(DosHandles, AFreshMachineHasItsOwnHandles) {
  TempDir dir;
  WriteFile(dir / "data.bin", "bytes");
  const std::string name = platform::DosUpper(DosPath(dir / "data.bin"));
  const Registers open = DosName(0x3D00, name);
  ASSERT_FALSE(Carry(open));
  platform::DosMachine& before = platform::DosMachine::Instance();
  {
    const testing_support::FreshDosMachine fresh;
    EXPECT_EQ(&platform::DosMachine::Instance(), &*fresh);
    EXPECT_EQ(fresh->handles().HostDescriptor(open.ax), -1);
    const Registers inner = DosName(0x3D00, name);
    ASSERT_FALSE(Carry(inner));
    EXPECT_EQ(inner.ax, 5);  // the first file handle of a table of its own
    EXPECT_EQ(fresh->RequestCount(0x21, 0x3D), 1u);
  }
  EXPECT_EQ(&platform::DosMachine::Instance(), &before);
  EXPECT_GE(before.handles().HostDescriptor(open.ax), 0);
  EXPECT_FALSE(Carry(Dos(0x3E00, open.ax)));
}

TEST(DosHandles, OpenErrors) {
  TempDir dir;
  WriteFile(dir / "locked.txt", "x");
  ASSERT_EQ(chmod((dir / "locked.txt").c_str(), 0444), 0);
  struct Case {
    uint16_t ax;
    std::string name;
    uint16_t error;  // 0: opens
  };
  const std::vector<Case> cases = {
      {0x3D00, DosPath(dir / "missing.txt"), 2}, {0x3D00, DosPath(dir / "no/file.txt"), 3},
      {0x3D00, DosPath(dir.path()), 5},          {0x3D01, DosPath(dir / "locked.txt"), 5},
      {0x3D02, DosPath(dir / "locked.txt"), 5},  {0x3D00, DosPath(dir / "locked.txt"), 0},
      {0x3D03, DosPath(dir / "locked.txt"), 12}, {0x3D00, "Q:\\FILE.TXT", 3},
  };
  for (const Case& c : cases) {
    const Registers out = DosName(c.ax, c.name);
    EXPECT_EQ(Carry(out), c.error != 0) << c.name;
    if (c.error != 0) {
      EXPECT_EQ(out.ax, c.error) << c.name;
    } else {
      Dos(0x3E00, out.ax);
    }
  }
}

TEST(DosHandles, TableFullGivesTooManyFiles) {
  TempDir dir;
  WriteFile(dir / "f", "x");
  std::vector<uint16_t> handles;
  Registers out{};
  for (int i = 0; i < 40; ++i) {
    out = DosName(0x3D00, DosPath(dir / "f"));
    if (Carry(out)) break;
    handles.push_back(out.ax);
  }
  EXPECT_TRUE(Carry(out));
  EXPECT_EQ(out.ax, 4);
  EXPECT_EQ(handles.size(), 15u);  // handles 5 to 19
  for (uint16_t handle : handles) EXPECT_FALSE(Carry(Dos(0x3E00, handle)));
}

time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return mktime(&t);
}

void SetModified(const std::string& path, time_t when) {
  const struct timespec times[2] = {{when, 0}, {when, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

time_t Modified(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? info.st_mtim.tv_sec : -1;
}

TEST(DosHandles, DateAndTimeFromTheModificationTime) {
  TempDir dir;
  const std::string file = dir / "stamp.txt";
  WriteFile(file, "x");
  struct Case {
    time_t modified;
    uint16_t time, date;
  };
  const std::vector<Case> cases = {
      {LocalTime(2021, 6, 15, 13, 45, 31), 13 << 11 | 45 << 5 | 15, 41 << 9 | 6 << 5 | 15},
      {LocalTime(1980, 1, 1, 0, 0, 0), 0, 1 << 5 | 1},
      {LocalTime(1975, 7, 4, 12, 0, 0), 0, 1 << 5 | 1},
      {LocalTime(2107, 12, 31, 23, 59, 59), 23 << 11 | 59 << 5 | 29, 127 << 9 | 12 << 5 | 31},
      {LocalTime(2200, 3, 1, 8, 0, 0), 23 << 11 | 59 << 5 | 29, 127 << 9 | 12 << 5 | 31},
  };
  for (const Case& c : cases) {
    SetModified(file, c.modified);
    const Registers open = DosName(0x3D00, DosPath(file));
    ASSERT_FALSE(Carry(open));
    const Registers got = Dos(0x5700, open.ax);
    EXPECT_FALSE(Carry(got));
    EXPECT_EQ(got.cx, c.time) << c.modified;
    EXPECT_EQ(got.dx, c.date) << c.modified;
    Dos(0x3E00, open.ax);
  }
}

TEST(DosHandles, SetDateAndTimeThroughAReadHandle) {
  TempDir dir;
  const std::string file = dir / "stamp.txt";
  WriteFile(file, "x");
  const Registers open = DosName(0x3D00, DosPath(file));
  ASSERT_FALSE(Carry(open));
  const uint16_t time = 17 << 11 | 5 << 5 | 21, date = 44 << 9 | 2 << 5 | 29;
  EXPECT_FALSE(Carry(Dos(0x5701, open.ax, time, date)));
  const Registers got = Dos(0x5700, open.ax);
  EXPECT_EQ(got.cx, time);
  EXPECT_EQ(got.dx, date);
  Dos(0x3E00, open.ax);
  EXPECT_EQ(Modified(file), LocalTime(2024, 2, 29, 17, 5, 42));
  EXPECT_TRUE(Carry(Dos(0x5702, open.ax)));
  const Registers closed = Dos(0x5700, open.ax);
  EXPECT_TRUE(Carry(closed));
  EXPECT_EQ(closed.ax, 6);
}

}  // namespace
}  // namespace dosproc
