// Many runs at once: each in its own directory always completes; many in one
// directory share the work file, so each either completes or is refused with
// "Permission denied" before it touches anything, and no file ever gets
// another file's text.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/fault_run.h"
#include "support/fs_files.h"
#include "support/klovet_run.h"
#include "support/temp_dir.h"

namespace testing_support {
namespace {

constexpr int kRounds = 20;
constexpr int kLines = 400;  // about 25 KB a file: runs overlap

std::string Owner(int n) {
  return "FILE" + std::to_string(n);
}

// Built piece by piece: GCC 12 warns wrongly about "f" + to_string(n) + "...".
std::string NumberedName(const char* prefix, int n, const char* suffix) {
  std::string name = prefix;
  name += std::to_string(n);
  name += suffix;
  return name;
}

std::string FileName(int n) {
  return NumberedName("f", n, ".bas");
}

std::string BackupFileName(int n) {
  return NumberedName("f", n, ".bak");
}

struct Ended {
  int status;
  std::string output;
};

// Starts every run before waiting for any; gives how each ended.
std::vector<Ended> RunAll(const std::vector<std::pair<std::string, std::string>>& runs) {
  std::vector<std::pair<pid_t, int>> children;
  for (const auto& [directory, name] : runs) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
      dup2(fds[1], STDOUT_FILENO);
      ResetSignalsForChild();
      if (chdir(directory.c_str()) == 0) ExecKlovet({name});
      _exit(127);
    }
    close(fds[1]);
    children.emplace_back(child, fds[0]);
  }
  std::vector<Ended> ended;
  for (const auto& [child, output] : children) {
    std::string text;
    char buffer[512];
    ssize_t got;
    while ((got = read(output, buffer, sizeof buffer)) > 0) text.append(buffer, got);
    close(output);
    ended.push_back({WaitFor(child, 120), text});
  }
  return ended;
}

TEST(Parallel, SixtyFourRunsInTheirOwnDirectories) {
  constexpr int kRuns = 64;
  int completed = 0;
  for (int round = 0; round < kRounds; ++round) {
    TempDir base;
    std::vector<std::pair<std::string, std::string>> runs;
    for (int n = 0; n < kRuns; ++n) {
      const std::string directory = base / NumberedName("d", n, "");
      mkdir(directory.c_str(), 0755);
      WriteFile(directory + "/" + FileName(n), OwnedBasic(Owner(n), kLines));
      runs.emplace_back(directory, FileName(n));
    }
    const std::vector<Ended> ended = RunAll(runs);
    ASSERT_EQ(ended.size(), runs.size());
    for (int n = 0; n < kRuns; ++n) {
      const std::string& directory = runs[n].first;
      ASSERT_EQ(ended[n].status, 0) << "round " << round << " run " << n << ended[n].output;
      ASSERT_EQ(ReadFile(directory + "/" + FileName(n)), OwnedBasicFiltered(Owner(n), kLines));
      ASSERT_EQ(ReadFile(directory + "/" + BackupFileName(n)), OwnedBasic(Owner(n), kLines));
      ASSERT_EQ(Names(directory).size(), 2u) << directory;
      ++completed;
    }
  }
  std::printf("%d rounds of %d runs in their own directories: %d completed\n", kRounds, kRuns,
              completed);
}

TEST(Parallel, SixteenRunsInOneDirectoryShareTheWorkFile) {
  constexpr int kRuns = 16;
  int completed = 0, refused = 0;
  for (int round = 0; round < kRounds; ++round) {
    TempDir dir;
    std::vector<std::pair<std::string, std::string>> runs;
    for (int n = 0; n < kRuns; ++n) {
      WriteFile(dir / FileName(n), OwnedBasic(Owner(n), kLines));
      runs.emplace_back(dir.path(), FileName(n));
    }
    const std::vector<Ended> ended = RunAll(runs);
    ASSERT_EQ(ended.size(), runs.size());
    for (int n = 0; n < kRuns; ++n) {
      const std::string original = OwnedBasic(Owner(n), kLines);
      const std::string where = "round " + std::to_string(round) + " run " + std::to_string(n);
      if (ended[n].status == 0) {
        ASSERT_EQ(ended[n].output, "") << where;
        ASSERT_EQ(ReadFile(dir / FileName(n)), OwnedBasicFiltered(Owner(n), kLines)) << where;
        ASSERT_EQ(ReadFile(dir / BackupFileName(n)), original) << where;
        ++completed;
      } else {
        ASSERT_EQ(ended[n].status, 1) << where;
        ASSERT_EQ(ReportText(ended[n].output), "Permission denied") << where << ended[n].output;
        ASSERT_EQ(ReadFile(dir / FileName(n)), original) << where;
        ASSERT_FALSE(Exists(dir / BackupFileName(n))) << where;
        ++refused;
      }
    }
    // Every run has ended: none left its work file behind.
    ASSERT_FALSE(Exists(dir / "temp.dat")) << "round " << round;
  }
  std::printf("%d rounds of %d runs in one directory: %d completed, %d refused\n", kRounds, kRuns,
              completed, refused);
}

}  // namespace
}  // namespace testing_support
