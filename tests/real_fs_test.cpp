// Real faults on real file systems: small tmpfs mounts in a mount namespace
// of the test's own fill up, run out of inodes, turn read-only, or put the
// input on another file system than the work file.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/fault_run.h"
#include "support/fs_files.h"
#include "support/fs_mount.h"
#include "support/klovet_run.h"
#include "support/temp_dir.h"

namespace testing_support {
namespace {

#define SKIP_WITHOUT(mount)     \
  if (!(mount).error().empty()) \
  GTEST_SKIP() << "needs root and a mount namespace (unshare -m): " << (mount).error()

// A directory with a tmpfs mounted on it, inside a fresh temporary directory.
struct MountedDir {
  explicit MountedDir(const std::string& options)
      : path(MakeDir(base / "mnt")), mount(path, options) {}
  static std::string MakeDir(const std::string& p) {
    mkdir(p.c_str(), 0755);
    return p;
  }
  std::string operator/(const std::string& name) const { return path + "/" + name; }

  TempDir base;
  std::string path;
  Tmpfs mount;
};

BoundedResult RunOn(const std::string& directory, const std::string& name) {
  return RunBounded({directory, {name}});
}

TEST(RealFileSystem, DiskFullInTheMiddleOfTheWorkFile) {
  MountedDir work("size=512k");
  SKIP_WITHOUT(work.mount);
  // The input lies outside the small file system; only the work file fills it.
  const std::string text = OwnedBasic("FULL", 40000);
  WriteFile(work.base / "prog.bas", text);
  const auto result = RunOn(work.path, work.base / "prog.bas");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(ReportText(result.output), "Disk full") << result.output;
  EXPECT_EQ(ReadFile(work.base / "prog.bas"), text);
  EXPECT_FALSE(Exists(work.base / "prog.bak"));
  // The lines written so far: a non-empty beginning of the filtered text.
  const std::string written = ReadFile(work / "temp.dat");
  const std::string filtered = OwnedBasicFiltered("FULL", 40000);
  EXPECT_GT(written.size(), 100000u);
  EXPECT_LT(written.size(), filtered.size());
  EXPECT_EQ(filtered.compare(0, written.size(), written), 0);
}

TEST(RealFileSystem, ReadOnlyFileSystemRefusesTheWorkFile) {
  const std::string text = OwnedBasic("RO", 50);
  for (const bool work_file_exists : {false, true}) {
    MountedDir disk("size=1m");
    SKIP_WITHOUT(disk.mount);
    WriteFile(disk / "prog.bas", text);
    if (work_file_exists) WriteFile(disk / "temp.dat", "old work file");
    const auto before = Snapshot(disk.path);
    ASSERT_TRUE(disk.mount.Remount("ro"));
    const auto result = RunOn(disk.path, "prog.bas");
    EXPECT_EQ(result.status, 1) << work_file_exists;
    EXPECT_EQ(ReportText(result.output), "Permission denied") << result.output;
    EXPECT_EQ(Snapshot(disk.path), before) << work_file_exists;
  }
}

TEST(RealFileSystem, InputOnAnotherFileSystemIsRolledBack) {
  MountedDir work("size=1m");
  SKIP_WITHOUT(work.mount);
  const std::string text = OwnedBasic("FAR", 20);
  WriteFile(work.base / "prog.bas", text);
  const auto result = RunOn(work.path, work.base / "prog.bas");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(ReportText(result.output), "Rename across disks") << result.output;
  // The first rename was undone: the input under its own name, no backup,
  // and the complete filtered text in the work file.
  EXPECT_EQ(ReadFile(work.base / "prog.bas"), text);
  EXPECT_FALSE(Exists(work.base / "prog.bak"));
  EXPECT_EQ(ReadFile(work / "temp.dat"), OwnedBasicFiltered("FAR", 20));
}

TEST(RealFileSystem, NoInodeLeftForTheWorkFile) {
  // The root directory and the input take both inodes: a full directory.
  MountedDir disk("size=1m,nr_inodes=2");
  SKIP_WITHOUT(disk.mount);
  const std::string text = OwnedBasic("INODE", 20);
  WriteFile(disk / "prog.bas", text);
  const auto before = Snapshot(disk.path);
  const auto result = RunOn(disk.path, "prog.bas");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(ReportText(result.output), "Too many files") << result.output;
  EXPECT_EQ(Snapshot(disk.path), before);
}

}  // namespace
}  // namespace testing_support
