// The procedure library on Windows: drives, directories and copies ask the
// host's own drives and files (run under wine by the tests).
#include <windows.h>
// windows.h names CopyFileW CopyFile by a macro.
#undef CopyFile

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "dosproc/copy_file.h"
#include "dosproc/drives.h"
#include "dosproc/registers.h"
#include "files/channels.h"
#include "files/work_file.h"
#include "host/failure.h"
#include "names/directory.h"
#include "names/dos_name.h"

namespace {

namespace fs = std::filesystem;

std::string Utf8(const std::wstring& text) {
  std::string out(
      static_cast<size_t>(WideCharToMultiByte(
          CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr)),
      '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(),
                      static_cast<int>(out.size()), nullptr, nullptr);
  return out;
}

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void WriteAll(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// A fresh directory of its own, made current for the test.
class LibraryTest : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = fs::current_path();
    dir_ =
        fs::temp_directory_path() / ("klovet-" + std::to_string(GetCurrentProcessId()) + "-" +
                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(saved_);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  std::string Name(const char* file) const { return Utf8((dir_ / file).wstring()); }

  fs::path saved_, dir_;
};

TEST_F(LibraryTest, DriveListHasTheHostsDrives) {
  std::string expected = "AB";
  const DWORD drives = GetLogicalDrives();
  for (char letter = 'C'; letter <= 'Y'; ++letter)
    if (drives >> (letter - 'A') & 1) expected += letter;
  EXPECT_EQ(dosproc::DriveList(), expected);
}

TEST_F(LibraryTest, CurrentDirectoryIsTheHosts) {
  wchar_t path[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, path);
  std::string expected = Utf8(path);
  if (expected.back() != '\\') expected += '\\';
  EXPECT_EQ(dosproc::CurrentDirectory(), expected);
}

TEST_F(LibraryTest, CheckDriveAsksTheHost) {
  std::string drive = "c:";
  EXPECT_EQ(dosproc::CheckDrive(drive), dosproc::CheckDriveResult::kReady);
  EXPECT_EQ(drive, "C");
  const DWORD drives = GetLogicalDrives();
  for (char letter = 'Y'; letter >= 'C'; --letter) {
    if (drives >> (letter - 'A') & 1) continue;
    std::string missing(1, letter);
    EXPECT_EQ(dosproc::CheckDrive(missing), dosproc::CheckDriveResult::kNoSuchDrive) << letter;
    break;
  }
}

TEST_F(LibraryTest, CheckDirectoryLeavesTheCurrentDirectory) {
  fs::create_directory(dir_ / "SUB");
  const fs::path before = fs::current_path();
  EXPECT_EQ(dosproc::CheckDirectory("sub"), dosproc::CheckDirectoryResult::kUsable);
  EXPECT_EQ(dosproc::CheckDirectory(Name("SUB")), dosproc::CheckDirectoryResult::kUsable);
  EXPECT_EQ(dosproc::CheckDirectory("NONE"), dosproc::CheckDirectoryResult::kCannotChange);
  EXPECT_EQ(fs::current_path(), before);
}

TEST_F(LibraryTest, FileExistsWithoutRegardToCase) {
  WriteAll(dir_ / "Prog.Bas", "10 END\r\n");
  EXPECT_EQ(dosproc::FileExists("PROG.BAS"), dosproc::FileExistsResult::kExists);
  EXPECT_EQ(dosproc::FileExists("NOPE.BAS"), dosproc::FileExistsResult::kNotFound);
}

// A floppy drive without a disk (wine has none) is not ready, as on Linux.
TEST_F(LibraryTest, FileExistsOnAnEmptyFloppyDriveIsNotReady) {
  for (const char* name : {"A:\\X", "b:x.bas"}) {
    try {
      dosproc::FileExists(name);
      ADD_FAILURE() << name << ": no throw";
    } catch (const platform::Failure& failure) {
      EXPECT_EQ(failure.number, platform::FailureNumber::kDiskNotReady) << name;
    }
  }
}

TEST_F(LibraryTest, CopyFileCopiesBytesAndTime) {
  const std::string bytes = std::string("binary\0\x1a\r\n", 10) + std::string(3000, 'x');
  WriteAll(dir_ / "SRC.DAT", bytes);
  EXPECT_EQ(dosproc::CopyFile("SRC.DAT", Name("COPY.DAT")), dosproc::CopyFileResult::kCopied);
  EXPECT_TRUE(ReadAll(dir_ / "COPY.DAT") == bytes);
  // DOS's stamps count in two seconds.
  const auto source_time = fs::last_write_time(dir_ / "SRC.DAT");
  const auto copy_time = fs::last_write_time(dir_ / "COPY.DAT");
  EXPECT_LE(std::chrono::abs(source_time - copy_time), std::chrono::seconds(2));
}

TEST_F(LibraryTest, CopyFileResults) {
  WriteAll(dir_ / "SRC.DAT", "abc");
  EXPECT_EQ(dosproc::CopyFile("NONE.DAT", Name("COPY.DAT")), dosproc::CopyFileResult::kNoSource);
  EXPECT_EQ(dosproc::CopyFile("SRC.DAT", Name("src.dat")), dosproc::CopyFileResult::kSameFile);
  EXPECT_EQ(ReadAll(dir_ / "SRC.DAT"), "abc");
  try {
    dosproc::CopyFile("SRC.DAT", Name("NODIR\\COPY.DAT"));
    ADD_FAILURE() << "no throw";
  } catch (const platform::Failure& failure) {
    EXPECT_EQ(failure.number, platform::FailureNumber::kPathNotFound);
  }
  // Every channel was closed by the throw: the next copy works.
  EXPECT_EQ(dosproc::CopyFile("SRC.DAT", Name("COPY.DAT")), dosproc::CopyFileResult::kCopied);
}

TEST_F(LibraryTest, CopyFileOntoAReadOnlyFileIsRefused) {
  WriteAll(dir_ / "SRC.DAT", "new");
  WriteAll(dir_ / "OLD.DAT", "old");
  SetFileAttributesW((dir_ / "OLD.DAT").c_str(), FILE_ATTRIBUTE_READONLY);
  try {
    dosproc::CopyFile("SRC.DAT", Name("OLD.DAT"));
    ADD_FAILURE() << "no throw";
  } catch (const platform::Failure& failure) {
    EXPECT_EQ(failure.number, platform::FailureNumber::kPathFileAccessError);
  }
  EXPECT_EQ(ReadAll(dir_ / "OLD.DAT"), "old");
  SetFileAttributesW((dir_ / "OLD.DAT").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(LibraryTest, CheckFreeSpaceAsksTheHost) {
  std::string drive = "c";
  EXPECT_EQ(dosproc::CheckFreeSpace(drive, 1.0), dosproc::CheckFreeSpaceResult::kEnoughRoom);
  EXPECT_EQ(drive, "C");
  std::string same_drive = "C";
  EXPECT_EQ(dosproc::CheckFreeSpace(same_drive, 1e18),
            dosproc::CheckFreeSpaceResult::kTooLittleRoom);
}

TEST_F(LibraryTest, FileStampReadsAndSets) {
  WriteAll(dir_ / "STAMP.DAT", "x");
  int32_t handle = dosproc::OpenHandle("STAMP.DAT");
  ASSERT_GE(handle, 5);
  int32_t time = 0x6000, date = (2001 - 1980) << 9 | 2 << 5 | 3;  // 12:00:00, 3 Feb 2001
  dosproc::FileStamp(1, handle, time, date);
  int32_t read_time = 0, read_date = 0;
  dosproc::FileStamp(0, handle, read_time, read_date);
  dosproc::CloseHandle(handle);
  EXPECT_EQ(read_time, time);
  EXPECT_EQ(read_date, date);
}

// The work file is shared with no one while it is made, goes unless kept,
// and a kept one stays once its holder ends.
TEST_F(LibraryTest, WorkFileGoesUnlessKept) {
  platform::DosNames names;
  platform::ChannelTable channels(names);
  const platform::Directory directory(names, Name("PROG.BAS"));
  {
    platform::WorkFile work(channels, directory, "TEMP.DAT");
    EXPECT_TRUE(fs::exists(dir_ / "temp.dat"));
    std::ifstream probe(dir_ / "temp.dat");
    EXPECT_FALSE(probe.is_open());
  }
  EXPECT_FALSE(fs::exists(dir_ / "temp.dat"));
  {
    platform::WorkFile work(channels, directory, "TEMP.DAT");
    work.Keep();
  }
  EXPECT_TRUE(fs::exists(dir_ / "temp.dat"));
}

}  // namespace
