#include "dosproc/copy_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>

#include "dos/dos_machine.h"
#include "dos/dos_services.h"
#include "dosproc/drives.h"
#include "dosproc/registers.h"
#include "files/channels.h"
#include "host/failure.h"
#include "names/dos_name.h"
#include "support/copy_tmpfs.h"
#include "support/drives_cwd.h"
#include "support/fresh_dos_machine.h"
#include "support/temp_dir.h"

namespace dosproc {
namespace {

using platform::ChannelNumber;
using testing_support::Exists;
using testing_support::ReadFile;
using testing_support::SavedDirectory;
using testing_support::TempDir;
using testing_support::WriteFile;

// A channel of the caller's own and one more, beside the copy's; no channel.
constexpr ChannelNumber kCallersChannel{3};
constexpr ChannelNumber kOtherChannel{4};
constexpr ChannelNumber kNoChannel{0};

std::string DosPath(std::string host) {
  for (char& c : host)
    if (c == '/') c = '\\';
  return "C:" + host;
}

// Bytes that a text copy would change: NUL, CR, LF, Ctrl-Z, high bytes.
std::string Bytes(size_t count) {
  std::string bytes(count, '\0');
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<char>((i * 7919 + i / 251) % 256);
  return bytes;
}

time_t StampTime() {
  std::tm t{};
  t.tm_year = 2019 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 4;
  t.tm_hour = 17;  // a time word above 7FFFh
  t.tm_min = 6;
  t.tm_sec = 8;
  t.tm_isdst = -1;
  return mktime(&t);
}

void SetModified(const std::string& path, time_t when) {
  const struct timespec times[2] = {{when, 0}, {when, 0}};
  utimensat(AT_FDCWD, path.c_str(), times, 0);
}

time_t Modified(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? info.st_mtim.tv_sec : -1;
}

platform::ChannelTable& Channels() {
  return platform::DosMachine::Instance().channels();
}

// No channel and no DOS handle of the program is open.
bool NothingOpen() {
  for (int number = 1; number <= platform::ChannelTable::kChannels; ++number)
    if (Channels().IsOpen(ChannelNumber{number})) return false;
  for (uint16_t handle = 5; handle < 20; ++handle)
    if (platform::DosMachine::Instance().handles().HostDescriptor(handle) >= 0) return false;
  return true;
}

// Runs body in a forked child that is stopped after `seconds`: body's
// result, or -1 when the child had to be stopped (it waited) or died.
int InChildWithin(unsigned seconds, const std::function<int()>& body) {
  const pid_t child = fork();
  if (child == 0) {
    alarm(seconds);
    int result = 99;
    try {
      result = body();
    } catch (...) {
    }
    _exit(result);
  }
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

platform::FailureNumber FailureOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const platform::Failure& failure) {
    return failure.number;
  }
  return platform::FailureNumber::kNone;
}

using Copy = CopyFileResult;
using Room = CheckFreeSpaceResult;
using enum platform::FailureNumber;

// The test runs in Work, a mixed-case directory of a fresh tree, with the
// source SRC.BIN there.
class CopyFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(mkdir(work_.c_str(), 0755), 0);
    ASSERT_EQ(chdir(work_.c_str()), 0);
    WriteFile(source_, Bytes(1000));
    SetModified(source_, StampTime());
  }

  // Opens a file of the caller's own as channel kCallersChannel.
  void OpenCallersChannel() {
    WriteFile(dir_ / "other.txt", "other");
    Channels().OpenBinary(kCallersChannel, DosPath(dir_ / "other.txt"));
  }

  // Closes every channel and handle of the test when it ends.
  testing_support::FreshDosMachine machine_;
  SavedDirectory saved_;
  TempDir dir_;
  const std::string work_ = dir_ / "Work";
  const std::string source_ = work_ + "/src.bin";
  const std::string dos_work_ = DosPath(work_);
};

TEST_F(CopyFileTest, CopiesTheBytesAndTheDateAndTime) {
  for (size_t size : {0, 1, 1000, 32767, 32768, 65534, 65535, 100 * 1024}) {
    SCOPED_TRACE(size);
    WriteFile(source_, Bytes(size));
    SetModified(source_, StampTime());
    const std::string copy = work_ + "/copy" + std::to_string(size) + ".bin";
    OpenCallersChannel();
    ASSERT_EQ(CopyFile(dos_work_ + "\\SRC.BIN", DosPath(copy)), Copy::kCopied);
    EXPECT_EQ(ReadFile(copy), Bytes(size));
    EXPECT_EQ(Modified(copy), StampTime());
    EXPECT_EQ(ReadFile(source_), Bytes(size));
    EXPECT_TRUE(NothingOpen());  // the caller's channel too
  }
}

// The copy over a longer file leaves exactly the source's bytes.
TEST_F(CopyFileTest, OverALongerDestinationLeavesNoTail) {
  for (size_t size : {0, 10, 40000}) {
    SCOPED_TRACE(size);
    WriteFile(source_, Bytes(size));
    WriteFile(work_ + "/old.bin", std::string(100 * 1024, 'Z'));
    ASSERT_EQ(CopyFile("src.bin", dos_work_ + "\\OLD.BIN"), Copy::kCopied);
    EXPECT_EQ(ReadFile(work_ + "/old.bin"), Bytes(size));
  }
}

TEST_F(CopyFileTest, AReadOnlySourceIsCopied) {
  ASSERT_EQ(chmod(source_.c_str(), 0444), 0);
  ASSERT_EQ(CopyFile(DosPath(source_), dos_work_ + "\\COPY.BIN"), Copy::kCopied);
  EXPECT_EQ(ReadFile(work_ + "/copy.bin"), Bytes(1000));
}

TEST_F(CopyFileTest, ASourceOnTheCurrentDriveWithoutADirectory) {
  ASSERT_EQ(CopyFile("c:src.bin", "C:COPY.BIN"), Copy::kCopied);
  EXPECT_EQ(ReadFile(work_ + "/copy.bin"), Bytes(1000));
  EXPECT_EQ(CopyFile("C:SRC.BIN", "SRC.BIN"), Copy::kSameFile);
}

// Without a separator the destination is in the current directory and its
// directory is not tested; with one it is.
TEST_F(CopyFileTest, DirectoryTestOnlyForADirectoryPart) {
  struct Case {
    std::string destination;
    std::string host;
    uint64_t changes;
  };
  const std::vector<Case> cases = {
      {"COPY.BIN", work_ + "/copy.bin", 0},
      {"out.bin", work_ + "/out.bin", 0},
      {"  nEw.BiN ", work_ + "/new.bin", 0},
      {dos_work_ + "\\SUB.BIN", work_ + "/sub.bin", 2},
      {"../Work/slash.bin", work_ + "/slash.bin", 2},
  };
  for (const Case& c : cases) {
    const uint64_t before = machine_->RequestCount(0x21, 0x3B);
    EXPECT_EQ(CopyFile("SRC.BIN", c.destination), Copy::kCopied) << c.destination;
    EXPECT_EQ(ReadFile(c.host), Bytes(1000)) << c.destination;
    EXPECT_EQ(machine_->RequestCount(0x21, 0x3B) - before, c.changes) << c.destination;
  }
}

// Source and destination are looked up as FileExists and the tool look
// names up: the spelling as given, then upper case, then without regard to
// case; a new destination gets the lower-case spelling of new names.
TEST_F(CopyFileTest, NamesAreFoundAsGivenFirst) {
  struct Case {
    std::vector<std::string> present;  // each holds its own name
    std::string source, destination;
    std::string read, written;  // the host files the copy read and wrote
  };
  const std::vector<std::string> four = {"notes.txt", "NOTES.TXT", "out.txt", "OUT.TXT"};
  const std::vector<Case> cases = {
      {four, "notes.txt", "out.txt", "notes.txt", "out.txt"},
      {four, "NOTES.TXT", "OUT.TXT", "NOTES.TXT", "OUT.TXT"},
      {four, "notes.txt", "OUT.TXT", "notes.txt", "OUT.TXT"},
      {four, "Notes.Txt", "Out.Txt", "NOTES.TXT", "OUT.TXT"},
      {four, "  notes.txt ", " out.txt  ", "notes.txt", "out.txt"},
      {{"NOTES.TXT"}, "notes.txt", "out.txt", "NOTES.TXT", "out.txt"},
      {{"NOTES.TXT", "Out.Txt"}, "notes.txt", "out.txt", "NOTES.TXT", "Out.Txt"},
      {{"notes.txt", "OUT.TXT"}, "NOTES.TXT", "New.Txt", "notes.txt", "new.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source + " " + c.destination);
    TempDir place;
    ASSERT_EQ(chdir(place.path().c_str()), 0);
    for (const std::string& name : c.present) WriteFile(place / name, name);
    ASSERT_EQ(CopyFile(c.source, c.destination), Copy::kCopied);
    EXPECT_EQ(ReadFile(place / c.written), c.read);
    for (const std::string& name : c.present)
      if (name != c.written) {
        EXPECT_EQ(ReadFile(place / name), name);
      }
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(place.path()))
      files += entry.is_regular_file();
    const bool made = std::find(c.present.begin(), c.present.end(), c.written) == c.present.end();
    EXPECT_EQ(files, c.present.size() + made);
    EXPECT_TRUE(NothingOpen());
  }
}

// Codes given before anything is opened: no file is made, the caller's
// channel stays open.
TEST_F(CopyFileTest, ChecksBeforeTheOpens) {
  ASSERT_EQ(symlink(source_.c_str(), (work_ + "/link.bin").c_str()), 0);
  const std::string upper_work = platform::DosUpper(dos_work_);
  struct Case {
    std::string source, destination;
    int16_t result;
  };
  const std::vector<Case> cases = {
      {dos_work_ + "\\SRC.BIN", dos_work_ + "\\SRC.BIN", Copy::kSameFile},
      {"  " + platform::DosLower(dos_work_) + "\\src.bin ", " " + upper_work + "\\SRC.BIN",
       Copy::kSameFile},
      // The current directory comes in the host's case.
      {"SRC.BIN", upper_work + "\\SRC.BIN", Copy::kSameFile},
      {"src.bin", "SRC.BIN", Copy::kSameFile},
      {"MISSING.BIN", upper_work + "\\MISSING.BIN", Copy::kSameFile},
      // One host file under two names.
      {"SRC.BIN", dos_work_ + "\\..\\WORK\\.\\SRC.BIN", Copy::kSameFile},
      {"SRC.BIN", dos_work_ + "\\LINK.BIN", Copy::kSameFile},
      {"Q:\\SRC.BIN", dos_work_ + "\\NEW.BIN", Copy::kNoSourceDrive},
      {"SRC.BIN", "Q:\\NEW.BIN", Copy::kNoDestinationDrive},
      {"SRC.BIN", "", Copy::kNoDestinationDrive},
      {"MISSING.BIN", dos_work_ + "\\NEW.BIN", Copy::kNoSource},
      {dos_work_ + "\\NO\\SRC.BIN", dos_work_ + "\\NEW.BIN", Copy::kNoSource},
  };
  OpenCallersChannel();
  for (const Case& c : cases) {
    EXPECT_EQ(CopyFile(c.source, c.destination), c.result) << c.source << " " << c.destination;
    EXPECT_FALSE(Exists(work_ + "/new.bin"));
    EXPECT_EQ(ReadFile(source_), Bytes(1000));
    EXPECT_TRUE(Channels().IsOpen(kCallersChannel));
  }
}

// A copy that is gone once the files are closed: the state of channel 1's
// descriptor under /proc, which goes with it.
TEST_F(CopyFileTest, CopyNotFoundAfterwardsGivesSeven) {
  if (!Exists("/proc/self/fdinfo")) GTEST_SKIP() << "no /proc here";
  WriteFile(source_, "");
  OpenCallersChannel();
  const int probe = open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(probe, 0);
  close(probe);  // channel 1 gets this descriptor next
  EXPECT_EQ(CopyFile("SRC.BIN", "C:\\PROC\\SELF\\FDINFO\\" + std::to_string(probe)),
            Copy::kCopyMissing);
  EXPECT_TRUE(NothingOpen());
}

// Failures of the file operations themselves end the run.
TEST_F(CopyFileTest, FileFailuresAreRaised) {
  struct Case {
    std::string source, destination;
    ChannelNumber open_channel;  // kNoChannel: none
    platform::FailureNumber failure;
  };
  const std::vector<Case> cases = {
      {"SRC.BIN", dos_work_ + "\\MISSING\\NEW.BIN", kNoChannel, kPathNotFound},
      {"SRC.BIN", dos_work_ + "\\NEW.BIN", ChannelNumber::kCopySource, kFileAlreadyOpen},
      {"SRC.BIN", dos_work_ + "\\NEW.BIN", ChannelNumber::kCopy, kFileAlreadyOpen},
      {"A:\\SRC.BIN", dos_work_ + "\\NEW.BIN", kNoChannel, kDiskNotReady},
      {"SRC.BIN", "B:\\NEW.BIN", kNoChannel, kDiskNotReady},
      {"SRC.BIN", dos_work_, kNoChannel, kPathFileAccessError},
  };
  WriteFile(dir_ / "other.txt", "other");
  for (const Case& c : cases) {
    if (c.open_channel != kNoChannel)
      Channels().OpenBinary(c.open_channel, DosPath(dir_ / "other.txt"));
    EXPECT_EQ(FailureOf([&c] { CopyFile(c.source, c.destination); }), c.failure)
        << c.source << " " << c.destination;
    // The caller's channel too: a failure leaves no file of the program open.
    EXPECT_TRUE(NothingOpen()) << c.source << " " << c.destination;
    Channels().CloseAllQuietly();
    EXPECT_EQ(ReadFile(source_), Bytes(1000));
  }
}

// On a full tmpfs: code 3, and only a destination that this copy created
// goes again.
TEST_F(CopyFileTest, TooLittleRoomGivesThree) {
  WriteFile(source_, Bytes(100 * 1024));
  const std::string full = dir_ / "full";
  ASSERT_EQ(mkdir(full.c_str(), 0755), 0);
  const std::string source = DosPath(source_);
  const int result = testing_support::RunOnTmpfs(full, "64k", [&] {
    WriteFile(full + "/old.bin", "keep");
    SetModified(full + "/old.bin", StampTime());
    WriteFile(dir_ / "other.txt", "other");
    Channels().OpenBinary(kCallersChannel, DosPath(dir_ / "other.txt"));
    if (CopyFile(source, DosPath(full) + "\\NEW.BIN") != Copy::kNoRoom) return 1;
    if (Exists(full + "/new.bin") || !NothingOpen()) return 2;
    if (CopyFile(source, DosPath(full) + "\\OLD.BIN") != Copy::kNoRoom) return 3;
    if (ReadFile(full + "/old.bin") != "keep" || Modified(full + "/old.bin") != StampTime())
      return 4;
    if (!NothingOpen()) return 5;
    WriteFile(source_, "small");  // room enough: copied
    if (CopyFile(source, DosPath(full) + "\\NEW.BIN") != Copy::kCopied) return 6;
    return ReadFile(full + "/new.bin") == "small" ? 0 : 7;
  });
  if (result == testing_support::kNoTmpfs) GTEST_SKIP() << "no tmpfs mount allowed here";
  EXPECT_EQ(result, 0);
}

// The room that counts is where the destination is, not where the current
// directory is: a 64 KiB tmpfs beside a roomy disk, each way round.
TEST_F(CopyFileTest, RoomIsCountedWhereTheCopyGoes) {
  WriteFile(source_, Bytes(100 * 1024));
  const std::string full = dir_ / "full";
  ASSERT_EQ(mkdir(full.c_str(), 0755), 0);
  const int result = testing_support::RunOnTmpfs(full, "64k", [&] {
    if (chdir(work_.c_str()) != 0) return 10;
    if (CopyFile("SRC.BIN", DosPath(full) + "\\NEW.BIN") != Copy::kNoRoom) return 1;
    if (Exists(full + "/new.bin") || !NothingOpen()) return 2;
    std::string drive = DosPath(full);
    if (CheckFreeSpace(drive, 100 * 1024) != Room::kTooLittleRoom || drive != "C") return 3;
    if (chdir(full.c_str()) != 0) return 10;
    if (CopyFile(DosPath(source_), dos_work_ + "\\COPY.BIN") != Copy::kCopied) return 4;
    if (ReadFile(work_ + "/copy.bin") != Bytes(100 * 1024) || !NothingOpen()) return 5;
    drive = dos_work_;
    if (CheckFreeSpace(drive, 100 * 1024) != Room::kEnoughRoom) return 6;
    // Room that the disk does not have cannot be reserved.
    Channels().OpenBinary(kOtherChannel, "RESERVE.BIN");
    const bool reserved = Channels().Binary(kOtherChannel).Reserve(1024 * 1024);
    const int64_t length = Channels().Binary(kOtherChannel).Length();
    Channels().CloseAll();
    return !reserved && length == 0 ? 0 : 7;
  });
  if (result == testing_support::kNoTmpfs) GTEST_SKIP() << "no tmpfs mount allowed here";
  EXPECT_EQ(result, 0);
}

// A disk that fills during the copy, after the room was counted and where it
// could not be reserved: strace makes the room reservation unsupported and
// the second write find the disk full. A destination the copy made goes; an
// older, shorter one is put back as it was (the bytes past its end went
// first); an older, longer one that the copy had begun to write over goes
// too, so that no torn file keeps its name. Each copy runs in this test
// binary started again under strace, with only this test and its name for
// the copy in the environment.
TEST_F(CopyFileTest, ACopyThatRunsOutOfRoomGivesThree) {
  if (const char* copy = getenv("KLOVET_COPY_RUNS_OUT")) {
    WriteFile(source_, Bytes(100 * 1024));
    EXPECT_EQ(CopyFile("SRC.BIN", DosPath(copy)), Copy::kNoRoom);
    EXPECT_TRUE(NothingOpen());
    return;
  }
  if (system("strace -qq -o /dev/null true 2>/dev/null") != 0) GTEST_SKIP() << "no strace here";
  char self[4096] = {};
  ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
  struct Case {
    bool older;         // a destination was there before
    std::string bytes;  // of the older destination
    bool kept;          // it is there afterwards, as it was
  };
  const std::vector<Case> cases = {
      {false, "", false},
      {true, "keep", true},
      {true, std::string(200 * 1024, 'O'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes.size());
    const std::string copy = dir_ / "copy.bin";
    unlink(copy.c_str());
    if (c.older) {
      WriteFile(copy, c.bytes);
      SetModified(copy, StampTime());
    }
    const pid_t child = fork();
    if (child == 0) {
      setenv("KLOVET_COPY_RUNS_OUT", copy.c_str(), 1);
      execlp("strace", "strace", "-qq", "-o", "/dev/null", "-e",
             "inject=fallocate:error=EOPNOTSUPP", "-e", "inject=pwrite64:error=ENOSPC:when=2", self,
             "--gtest_filter=CopyFileTest.ACopyThatRunsOutOfRoomGivesThree",
             static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Exists(copy), c.kept);
    if (c.kept) {
      EXPECT_TRUE(ReadFile(copy) == c.bytes);
      EXPECT_EQ(Modified(copy), StampTime());
    }
  }
}

// A source whose length the file system reports short is read to its end:
// files under /proc report 0 bytes.
TEST_F(CopyFileTest, ASourceIsCopiedToItsRealEnd) {
  if (!Exists("/proc/self/status")) GTEST_SKIP() << "no /proc here";
  struct Case {
    std::string source;
    std::string starts;  // what the copy begins with
  };
  const std::vector<Case> cases = {
      {"C:\\PROC\\VERSION", ReadFile("/proc/version")},
      {"C:\\proc\\self\\status", "Name:\t"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(CopyFile(c.source, "OUT2.TXT"), Copy::kCopied) << c.source;
    const std::string copy = ReadFile(work_ + "/out2.txt");
    EXPECT_EQ(copy.substr(0, c.starts.size()), c.starts) << c.source;
    EXPECT_GT(copy.size(), c.starts.size() / 2 + 1) << c.source;
    EXPECT_EQ(copy.back(), '\n') << c.source;
    EXPECT_TRUE(NothingOpen());
  }
  // The status of the process that reads it: every line of it is there.
  const std::string status = ReadFile(work_ + "/out2.txt");
  EXPECT_NE(status.find("\nPid:\t" + std::to_string(getpid()) + "\n"), std::string::npos);
  EXPECT_NE(status.find("\nVmRSS:"), std::string::npos);
}

bool HaveStrace() {
  return system("strace -qq -o /dev/null true 2>/dev/null") == 0;
}

// Starts this test binary again under strace with its options, running only
// `test`, with KLOVET_COPY_FROM and KLOVET_COPY_TO naming the host files it is
// to copy. strace runs detached (-D): the child is the traced program itself.
pid_t UnderStrace(const std::vector<std::string>& options, const std::string& test,
                  const std::string& from, const std::string& to) {
  char self[4096] = {};
  if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0) return -1;
  std::vector<std::string> arguments = {"strace", "-D", "-qq", "-o", "/dev/null"};
  arguments.insert(arguments.end(), options.begin(), options.end());
  arguments.push_back(self);
  arguments.push_back("--gtest_filter=" + test);
  const pid_t child = fork();
  if (child == 0) {
    setenv("KLOVET_COPY_FROM", from.c_str(), 1);
    setenv("KLOVET_COPY_TO", to.c_str(), 1);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    execvp("strace", argv.data());
    _exit(127);
  }
  return child;
}

// The exit status of a child, or -1 when it did not exit.
int ExitStatus(pid_t child) {
  int status = 0;
  if (child <= 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// Whether process pid is held at the entry of a pread64 at position.
bool HeldInReadAt(pid_t pid, uint64_t position) {
  std::istringstream fields(ReadFile("/proc/" + std::to_string(pid) + "/syscall"));
  long number = -1;
  std::string fd, buffer, count, at;
  fields >> number >> fd >> buffer >> count >> at;
  return number == SYS_pread64 && std::strtoull(at.c_str(), nullptr, 16) == position;
}

// A source that grows during the copy is copied to the end it has then: the
// copy's second read is held at its entry (strace), the test appends to the
// source meanwhile, and the copy has every byte, the appended ones too.
TEST_F(CopyFileTest, ASourceThatGrowsDuringTheCopyIsCopiedWhole) {
  constexpr size_t kReported = 100 * 1024, kAppended = 50 * 1024;
  if (const char* copy = getenv("KLOVET_COPY_TO")) {
    EXPECT_EQ(CopyFile(DosPath(getenv("KLOVET_COPY_FROM")), DosPath(copy)), Copy::kCopied);
    EXPECT_TRUE(NothingOpen());
    return;
  }
  if (!HaveStrace()) GTEST_SKIP() << "no strace here";
  WriteFile(source_, Bytes(kReported));
  const std::string copy = dir_ / "copy.bin";
  const pid_t child = UnderStrace(
      {"-P", source_, "-e", "trace=pread64", "-e", "inject=pread64:delay_enter=2s:when=2"},
      "CopyFileTest.ASourceThatGrowsDuringTheCopyIsCopiedWhole", source_, copy);
  ASSERT_GT(child, 0);
  bool held = false;
  for (int tries = 0; tries < 20000 && !held; ++tries) {
    held = HeldInReadAt(child, 32767);
    if (!held) usleep(1000);
  }
  EXPECT_TRUE(held) << "the second read was not seen held";
  const std::string all = Bytes(kReported + kAppended);
  {
    std::ofstream out(source_, std::ios::binary | std::ios::app);
    out << all.substr(kReported);
  }
  EXPECT_EQ(ExitStatus(child), 0);
  EXPECT_TRUE(ReadFile(copy) == all) << ReadFile(copy).size() << " bytes copied";
}

// A source that cannot be read to its end (a read error on the second pass,
// made by strace) raises the read's failure, never a short copy with 0: a
// destination the copy made is gone, an older, shorter one is as it was.
TEST_F(CopyFileTest, ASourceThatCannotBeReadToItsEndIsNoCopy) {
  if (const char* copy = getenv("KLOVET_COPY_TO")) {
    const std::string from = DosPath(getenv("KLOVET_COPY_FROM"));
    EXPECT_EQ(FailureOf([&] { CopyFile(from, DosPath(copy)); }), kDeviceIoError);
    EXPECT_TRUE(NothingOpen());
    return;
  }
  if (!HaveStrace()) GTEST_SKIP() << "no strace here";
  WriteFile(source_, Bytes(100 * 1024));
  for (const bool older : {false, true}) {
    SCOPED_TRACE(older);
    const std::string copy = dir_ / "copy.bin";
    unlink(copy.c_str());
    if (older) {
      WriteFile(copy, "keep");
      SetModified(copy, StampTime());
    }
    const pid_t child =
        UnderStrace({"-P", source_, "-e", "trace=pread64", "-e", "inject=pread64:error=EIO:when=2"},
                    "CopyFileTest.ASourceThatCannotBeReadToItsEndIsNoCopy", source_, copy);
    EXPECT_EQ(ExitStatus(child), 0);
    EXPECT_EQ(Exists(copy), older);
    if (older) {
      EXPECT_EQ(ReadFile(copy), "keep");
      EXPECT_EQ(Modified(copy), StampTime());
    }
  }
}

// A FIFO or a device is refused with 75 and never waited on, as source or as
// destination; nothing of the program stays open.
TEST_F(CopyFileTest, FifosAndDevicesAreRefusedWithoutWaiting) {
  WriteFile(source_, Bytes(100 * 1024));  // more than a pipe holds
  ASSERT_EQ(mkfifo((work_ + "/in.fifo").c_str(), 0444), 0);
  ASSERT_EQ(mkfifo((work_ + "/out.fifo").c_str(), 0644), 0);
  struct Case {
    std::string source, destination;
  };
  const std::vector<Case> cases = {
      {"IN.FIFO", "NEW.BIN"},
      {"SRC.BIN", "OUT.FIFO"},
      {"C:\\DEV\\ZERO", "NEW.BIN"},
      {"SRC.BIN", "C:\\DEV\\NULL"},
  };
  for (const Case& c : cases) {
    const int result = InChildWithin(10, [&c] {
      const platform::FailureNumber failure =
          FailureOf([&c] { CopyFile(c.source, c.destination); });
      return NothingOpen() ? static_cast<int>(failure) : 98;
    });
    EXPECT_EQ(result, static_cast<int>(kPathFileAccessError)) << c.source << " " << c.destination;
  }
  EXPECT_EQ(ReadFile(source_), Bytes(100 * 1024));
}

// A destination that can be opened only for reading takes no byte: 75, every
// channel closed, and the next copy works.
TEST_F(CopyFileTest, AReadOnlyDestinationGives75) {
  struct Case {
    std::string bytes;  // of the read-only destination
    size_t source_size;
  };
  for (const Case& c : {Case{"keep", 1000}, Case{"", 1000}, Case{"keep", 0}}) {
    const std::string old = work_ + "/old.bin";
    chmod(old.c_str(), 0644);
    WriteFile(old, c.bytes);
    ASSERT_EQ(chmod(old.c_str(), 0444), 0);
    WriteFile(source_, Bytes(c.source_size));
    OpenCallersChannel();
    EXPECT_EQ(FailureOf([] { CopyFile("SRC.BIN", "OLD.BIN"); }), kPathFileAccessError)
        << c.bytes << " " << c.source_size;
    EXPECT_EQ(ReadFile(old), c.bytes);
    EXPECT_TRUE(NothingOpen());
    EXPECT_EQ(CopyFile("SRC.BIN", "NEW.BIN"), Copy::kCopied);
    EXPECT_EQ(ReadFile(work_ + "/new.bin"), Bytes(c.source_size));
  }
}

// A source that the caller may only write, or not open at all, is refused
// with 75 before the destination is made; nothing stays open, and the next
// copy works. The copies run as a second user, in a child.
TEST_F(CopyFileTest, ASourceThatCannotBeReadGives75) {
  constexpr uid_t kUser = 4321;
  ASSERT_EQ(chmod(dir_.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(work_.c_str(), 0777), 0);
  struct Case {
    const char* name;
    mode_t mode;
    bool users_own;
  };
  for (const Case& c : {Case{"writeonly.bin", 0200, true}, Case{"closed.bin", 0000, false}}) {
    const std::string path = work_ + "/" + c.name;
    WriteFile(path, "secret");
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    if (c.users_own) {
      ASSERT_EQ(chown(path.c_str(), kUser, kUser), 0);
    }
    const int result = InChildWithin(10, [&c] {
      if (setgid(kUser) != 0 || setuid(kUser) != 0) return 97;
      const platform::FailureNumber failure =
          FailureOf([&c] { CopyFile(platform::DosUpper(c.name), "OUT.BIN"); });
      if (!NothingOpen() || Exists("out.bin")) return 98;
      if (CopyFile("SRC.BIN", "NEXT.BIN") != Copy::kCopied) return 96;
      unlink("next.bin");
      return static_cast<int>(failure);
    });
    EXPECT_EQ(result, static_cast<int>(kPathFileAccessError)) << c.name;
  }
}

// A program that is running is read like a read-only file, and is never
// written over.
TEST_F(CopyFileTest, ARunningProgramIsCopiedButNotWrittenOver) {
  const std::string program = work_ + "/prog";
  const std::string bytes = ReadFile("/bin/sleep");
  ASSERT_NE(bytes, "<missing>");
  WriteFile(program, bytes);
  ASSERT_EQ(chmod(program.c_str(), 0755), 0);
  const pid_t child = fork();
  if (child == 0) {
    execl(program.c_str(), "prog", "30", static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_GT(child, 0);
  // Running once /proc names the program as the child's executable.
  const std::string exe = "/proc/" + std::to_string(child) + "/exe";
  char target[4096] = {};
  for (int tries = 0; tries < 500; ++tries) {
    const ssize_t got = readlink(exe.c_str(), target, sizeof target - 1);
    if (got > 0 && std::string(target, got) == program) break;
    usleep(10000);
  }
  EXPECT_EQ(CopyFile("PROG", "COPY"), Copy::kCopied);
  EXPECT_EQ(ReadFile(work_ + "/copy"), bytes);
  EXPECT_EQ(FailureOf([] { CopyFile("SRC.BIN", "PROG"); }), kPathFileAccessError);
  EXPECT_EQ(ReadFile(program), bytes);
  EXPECT_TRUE(NothingOpen());
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
}

// A source without a backslash: a name on the current drive and a relative
// path are taken from the current directory; a name on another drive gets
// the current directory in front and is not found. None of them raises.
TEST_F(CopyFileTest, SourceNamesAreCompletedFromTheCurrentDirectory) {
  ASSERT_EQ(mkdir((work_ + "/Sub").c_str(), 0755), 0);
  WriteFile(work_ + "/Sub/src.txt", "sub");
  struct Case {
    std::string source;
    int16_t result;
    std::string bytes;  // of the copy after kCopied
  };
  const std::vector<Case> cases = {
      {"C:SRC.BIN", Copy::kCopied, Bytes(1000)}, {"D:SRC.BIN", Copy::kNoSource, ""},
      {"A:SRC.BIN", Copy::kNoSource, ""},        {"SUB\\SRC.TXT", Copy::kCopied, "sub"},
      {"sub/src.txt", Copy::kCopied, "sub"},
  };
  for (const Case& c : cases) {
    int16_t result = -1;
    EXPECT_EQ(FailureOf([&] { result = CopyFile(c.source, dos_work_ + "\\NEW.BIN"); }), kNone)
        << c.source;
    EXPECT_EQ(result, c.result) << c.source;
    if (c.result == Copy::kCopied) {
      EXPECT_EQ(ReadFile(work_ + "/new.bin"), c.bytes) << c.source;
    }
    unlink((work_ + "/new.bin").c_str());
    EXPECT_TRUE(NothingOpen());
  }
}

// A caller that counts its descriptors finds none of the library's left
// after a call, whether the call answered or threw, and whatever names it
// looked for in another case.
TEST_F(CopyFileTest, CallsLeaveNoDescriptorOpen) {
  auto descriptors = [] {
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
      static_cast<void>(entry);
      ++count;
    }
    return count;
  };
  if (!Exists("/proc/self/fd")) GTEST_SKIP() << "no /proc here";
  // A directory large enough that a listing of it would pay.
  for (int i = 0; i < 2000; ++i) WriteFile(work_ + "/" + std::to_string(i) + ".bas", "");
  WriteFile(work_ + "/old.bin", "keep");
  ASSERT_EQ(chmod((work_ + "/old.bin").c_str(), 0444), 0);
  struct Case {
    const char* call;
    std::function<void()> step;
  };
  const std::vector<Case> cases = {
      {"FileExists", [] { FileExists("MISSING.BIN"); }},
      {"CopyFile", [] { CopyFile("src.bin", "New.Bin"); }},
      {"CopyFile onto a read-only file", [] { CopyFile("SRC.BIN", "OLD.BIN"); }},
      {"CopyFile from a floppy", [] { CopyFile("A:\\SRC.BIN", "NEW2.BIN"); }},
      {"CheckDirectory", [] { CheckDirectory("NO_SUCH"); }},
      {"OpenHandle",
       [] {
         int32_t handle = OpenHandle("Src.Bin");
         CloseHandle(handle);
       }},
  };
  for (const Case& c : cases) {
    const int before = descriptors();
    FailureOf(c.step);
    EXPECT_EQ(descriptors(), before) << c.call;
  }
}

TEST_F(CopyFileTest, CheckFreeSpace) {
  struct Case {
    std::string drive;
    double needed;
    int16_t result;
    std::string after;
  };
  const std::vector<Case> cases = {
      {"c", 0, Room::kEnoughRoom, "C"},       {"C:\\", 1024, Room::kEnoughRoom, "C"},
      {"c", 1e18, Room::kTooLittleRoom, "C"}, {"a", 0, Room::kDriveNotReady, "A"},
      {"B:", 1, Room::kDriveNotReady, "B"},   {"q", 0, Room::kNoSuchDrive, "q"},
      {"", 0, Room::kNoSuchDrive, ""},
  };
  for (const Case& c : cases) {
    std::string drive = c.drive;
    EXPECT_EQ(CheckFreeSpace(drive, c.needed), c.result) << c.drive;
    EXPECT_EQ(drive, c.after) << c.drive;
  }
}

// Room on large disks is counted in 64 bits: neither wrapped nor lost.
TEST_F(CopyFileTest, CheckFreeSpaceOnLargeDisks) {
  const std::string big = dir_ / "big";
  ASSERT_EQ(mkdir(big.c_str(), 0755), 0);
  struct Case {
    const char* size;
    double fits, too_much;
  };
  for (const Case& c : {Case{"8g", 8e9, 9e9}, Case{"300t", 2.8e14, 3e14}}) {
    const int result = testing_support::RunOnTmpfs(big, c.size, [&c] {
      std::string drive = "c";
      if (CheckFreeSpace(drive, c.fits) != Room::kEnoughRoom) return 1;
      return CheckFreeSpace(drive, c.too_much) == Room::kTooLittleRoom ? 0 : 2;
    });
    if (result == testing_support::kNoTmpfs) GTEST_SKIP() << "no tmpfs mount allowed here";
    EXPECT_EQ(result, 0) << c.size;
  }
}

TEST_F(CopyFileTest, HandlesAndStamps) {
  int32_t missing = OpenHandle(dos_work_ + "\\MISSING.BIN");
  EXPECT_EQ(missing, 2);  // DOS's error code in place of a handle
  int32_t handle = OpenHandle("SRC.BIN");
  ASSERT_GE(handle, 5);
  int32_t time = 0, date = 0;
  FileStamp(0, handle, time, date);
  EXPECT_EQ(time, static_cast<int16_t>(17 << 11 | 6 << 5 | 4));  // sign-extended
  EXPECT_EQ(date, 39 << 9 | 3 << 5 | 4);
  const StampParts parts = DecodeStamp(time, date);  // 4 March 2019, 17:06:08
  EXPECT_EQ(parts.year, 2019);
  EXPECT_EQ(parts.month, 3);
  EXPECT_EQ(parts.day, 4);
  EXPECT_EQ(parts.hour, 17);
  EXPECT_EQ(parts.minute, 6);
  EXPECT_EQ(parts.second, 8);
  int32_t later = static_cast<int16_t>(17 << 11 | 8 << 5 | 4);  // two minutes on
  FileStamp(1, handle, later, date);
  CloseHandle(handle);
  EXPECT_EQ(Modified(source_), StampTime() + 120);
  EXPECT_TRUE(NothingOpen());
}

}  // namespace
}  // namespace dosproc
