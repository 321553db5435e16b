// Input that is not a BASIC file, and names at the edges of what a host
// allows: each ends with a clear failure and changes nothing, or is read as
// text with the input kept whole.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <functional>

#include "support/fault_run.h"
#include "support/fs_files.h"
#include "support/klovet_run.h"
#include "support/temp_dir.h"

namespace testing_support {
namespace {

// The run's memory must not grow with its input: buffers and one line.
constexpr long kMemoryBoundKib = 16 * 1024;

struct Refusal {
  const char* what;
  std::function<std::string(const TempDir&)> prepare;  // gives the argument
  const char* report;                                  // "" for "File Not Found"
};

const Refusal kRefusals[] = {
    {"a directory",
     [](const TempDir& d) {
       mkdir((d / "dir.bas").c_str(), 0755);
       return std::string("dir.bas");
     },
     "Path/File access error"},
    {"a device", [](const TempDir&) { return std::string("/dev/zero"); }, "Path/File access error"},
    {"a FIFO with no writer",
     [](const TempDir& d) {
       mkfifo((d / "pipe.bas").c_str(), 0644);
       return std::string("pipe.bas");
     },
     "Path/File access error"},
    {"only a dot", [](const TempDir&) { return std::string("."); }, "Path/File access error"},
    {"only dots and slashes", [](const TempDir&) { return std::string(".././/"); },
     "Path/File access error"},
    {"only slashes", [](const TempDir&) { return std::string("//"); }, "Path/File access error"},
    {"only backslashes", [](const TempDir&) { return std::string("\\\\"); },
     "Path/File access error"},
    {"three dots", [](const TempDir&) { return std::string("..."); }, ""},
    {"a name with a CR is not cut there",
     [](const TempDir& d) {
       WriteFile(d / "x.bas", "10 END ' x\r\n");
       return std::string("x.bas\rzzz");
     },
     ""},
    {"a leading blank is part of the name",
     [](const TempDir& d) {
       WriteFile(d / "x.bas", "10 END ' x\r\n");
       return std::string(" x.bas");
     },
     ""},
    {"a socket",
     [](const TempDir& d) {
       const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
       sockaddr_un address = {};
       address.sun_family = AF_UNIX;
       const std::string path = d / "sock.bas";
       path.copy(address.sun_path, sizeof address.sun_path - 1);
       bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
       close(fd);
       return std::string("sock.bas");
     },
     "Path/File access error"},
};

TEST(BadInput, RefusedAndNothingChanged) {
  for (const Refusal& c : kRefusals) {
    TempDir dir;
    WriteFile(dir / "keep.bas", "10 END ' keep\r\n");
    const std::string argument = c.prepare(dir);
    const auto before = Snapshot(dir.path());
    const BoundedResult result = RunBounded({dir.path(), {argument}, 10});
    EXPECT_FALSE(result.timed_out) << c.what;
    EXPECT_EQ(result.status, 1) << c.what;
    if (*c.report == '\0') {
      EXPECT_EQ(result.output, "") << c.what;
    } else {
      EXPECT_EQ(ReportText(result.output), c.report) << c.what << ": " << result.output;
    }
    EXPECT_EQ(Snapshot(dir.path()), before) << c.what;
  }
}

TEST(BadInput, EndlessLineIsOutOfStringSpaceInBoundedMemory) {
  // 64 MB of 'A' with no line end, then a sparse tail to 1 GB.
  TempDir dir;
  WriteRepeated(dir / "long.bas", "A", 64 << 20);
  ASSERT_EQ(truncate((dir / "long.bas").c_str(), int64_t{1} << 30), 0);
  const uint64_t digest = FileDigest(dir / "long.bas");
  const BoundedResult result = RunBounded({dir.path(), {"long.bas"}, 60});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(ReportText(result.output), "Out of string space") << result.output;
  EXPECT_LT(result.max_rss_kib, kMemoryBoundKib);
  EXPECT_EQ(FileDigest(dir / "long.bas"), digest);
  EXPECT_FALSE(Exists(dir / "temp.dat"));
  EXPECT_FALSE(Exists(dir / "long.bak"));
}

TEST(BadInput, GigabyteOfNulBytesIsOneEmptyLine) {
  // NUL bytes are dropped: the whole sparse gigabyte is read as one empty line.
  TempDir dir;
  const int fd = open((dir / "nul.bas").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_EQ(ftruncate(fd, int64_t{1} << 30), 0);
  close(fd);
  const BoundedResult result = RunBounded({dir.path(), {"nul.bas"}, 120});
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_LT(result.max_rss_kib, kMemoryBoundKib);
  EXPECT_EQ(ReadFile(dir / "nul.bas"), "\r\n");
  struct stat backup;
  ASSERT_EQ(stat((dir / "nul.bak").c_str(), &backup), 0);
  EXPECT_EQ(backup.st_size, int64_t{1} << 30);
}

TEST(BadInput, BinaryDataIsReadAsTextAndKeptWhole) {
  std::string bytes;
  uint32_t state = 12345;
  for (int i = 0; i < (1 << 20); ++i) {
    state = state * 1103515245u + 12345u;
    // No Ctrl-Z, so the whole megabyte goes through the reader.
    const char c = static_cast<char>(state >> 24);
    bytes += c == '\x1a' ? 'Z' : c;
  }
  TempDir dir;
  WriteFile(dir / "bin.bas", bytes);
  const BoundedResult result = RunBounded({dir.path(), {"bin.bas"}});
  ASSERT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(ReadFile(dir / "bin.bak"), bytes);
  // Well-formed text: CR LF or LF line ends (a lone CR becomes CR LF), no
  // NUL byte.
  const std::string text = ReadFile(dir / "bin.bas");
  EXPECT_GT(text.size(), bytes.size() / 4);
  for (size_t i = 0; i < text.size(); ++i) {
    ASSERT_NE(text[i], '\0') << i;
    if (text[i] == '\r') {
      ASSERT_EQ(text[i + 1], '\n') << i;
    }
  }
}

// Makes directories of 200-byte names under dir until the path is longer
// than length; gives the relative path of a file in the deepest one.
std::string DeepPath(const TempDir& dir, size_t length) {
  std::string relative;
  int at = open(dir.path().c_str(), O_RDONLY | O_DIRECTORY);
  while (relative.size() < length) {
    const std::string name(200, static_cast<char>('a' + relative.size() / 201 % 26));
    mkdirat(at, name.c_str(), 0755);
    const int next = openat(at, name.c_str(), O_RDONLY | O_DIRECTORY);
    close(at);
    at = next;
    relative += name + "/";
  }
  const int file = openat(at, "prog.bas", O_WRONLY | O_CREAT, 0644);
  const std::string text = "10 PRINT 1 ' one\r\n";
  EXPECT_EQ(write(file, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  close(file);
  close(at);
  return relative + "prog.bas";
}

TEST(BadInput, NamesAtTheEdges) {
  struct Case {
    const char* what;
    std::string file;  // created with the input text
    std::vector<std::string> arguments;
    const char* report;  // nullptr when the run completes
    std::string backup;
  };
  const std::string kText = "10 PRINT 1 ' one\r\n   ' two\r\n20 END\r\n";
  const std::string kFiltered = "10 PRINT 1\r\n20 END\r\n";
  const std::string longest(251, 'n');
  const std::vector<Case> cases = {
      {"blanks", "my prog.bas", {"my prog.bas"}, nullptr, "my prog.bak"},
      {"control bytes", "a\x01\x7f\tb.bas", {"a\x01\x7f\tb.bas"}, nullptr, "a\x01\x7f\tb.bak"},
      {"255-byte component", longest + ".bas", {longest + ".bas"}, nullptr, longest + ".bak"},
      {"255 bytes, backup too long", longest + "nnnn", {longest + "nnnn"}, "Bad file name", ""},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / c.file, kText);
    const BoundedResult result = RunBounded({dir.path(), c.arguments});
    if (c.report == nullptr) {
      EXPECT_EQ(result.status, 0) << c.what << ": " << result.output;
      EXPECT_EQ(ReadFile(dir / c.file), kFiltered) << c.what;
      EXPECT_EQ(ReadFile(dir / c.backup), kText) << c.what;
    } else {
      EXPECT_EQ(result.status, 1) << c.what;
      EXPECT_EQ(ReportText(result.output), c.report) << c.what << ": " << result.output;
      EXPECT_EQ(ReadFile(dir / c.file), kText) << c.what;
      EXPECT_FALSE(Exists(dir / "temp.dat")) << c.what;
    }
  }
}

TEST(BadInput, LongPaths) {
  // Just under the host's 4096-byte path limit the run works; at 4096 bytes
  // and more the name cannot be looked up and the file is not found.
  for (const size_t length : {size_t{3800}, size_t{4096}}) {
    TempDir dir;
    const std::string path = DeepPath(dir, length);
    const std::string backup = path.substr(0, path.size() - 3) + "bak";
    const BoundedResult result = RunBounded({dir.path(), {path}});
    if (path.size() < 4096) {
      EXPECT_EQ(result.status, 0) << path.size() << ": " << result.output;
      EXPECT_EQ(ReadFile(dir / path), "10 PRINT 1\r\n");
    } else {
      EXPECT_EQ(result.status, 1) << path.size();
      EXPECT_EQ(result.output, "");
      EXPECT_FALSE(Exists(dir / "temp.dat"));
    }
  }
}

}  // namespace
}  // namespace testing_support
