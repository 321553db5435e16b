#include "host/write_all.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace platform {
namespace {

// A piece larger than a pipe holds goes out whole while the other end reads.
TEST(WriteAll, WritesEveryByteAndCountsThem) {
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  const std::string piece(256 * 1024, 'x');
  const pid_t reader = fork();
  ASSERT_GE(reader, 0);
  if (reader == 0) {
    close(ends[1]);
    char buffer[4096];
    size_t total = 0;
    for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) > 0;) total += got;
    _exit(total == piece.size() ? 0 : 1);
  }
  close(ends[0]);
  // The first 1000 bytes count as gone already; they go again by hand.
  size_t done = 1000;
  ASSERT_EQ(write(ends[1], piece.data(), done), static_cast<ssize_t>(done));
  EXPECT_EQ(WriteAll(ends[1], piece.data(), piece.size(), done), 0);
  EXPECT_EQ(done, piece.size());
  close(ends[1]);
  int status = 0;
  waitpid(reader, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(WriteAll, GivesTheRefusal) {
  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full < 0) GTEST_SKIP() << "no /dev/full here";
  size_t done = 0;
  EXPECT_EQ(WriteAll(full, "abc", 3, done), ENOSPC);
  EXPECT_EQ(done, 0u);
  close(full);
  done = 0;
  EXPECT_EQ(WriteAll(-1, "abc", 3, done), EBADF);
}

}  // namespace
}  // namespace platform
