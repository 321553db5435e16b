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
  // The input fills the small file system but for 256 KB: the work file
  // beside it runs out of space half-way.
  const std::string text = OwnedBasic("FULL", 40000);
  ASSERT_GT(OwnedBasicFiltered("FULL", 40000).size(), size_t{512} << 10);
  MountedDir disk("size=" + std::to_string((text.size() + 4095) / 4096 * 4 + 256) + "k");
  SKIP_WITHOUT(disk.mount);
  WriteFile(disk / "prog.bas", text);
  const auto result = RunOn(disk.base.path(), disk / "prog.bas");
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(ReportText(result.output), "Disk full") << result.output;
  EXPECT_EQ(ReadFile(disk / "prog.bas"), text);
  EXPECT_EQ(Names(disk.path), std::vector<std::string>{"prog.bas"});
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
    // An old work file is refused as it stands, before anything is written.
    EXPECT_EQ(ReportText(result.output),
              work_file_exists ? "File already exists" : "Permission denied")
        << result.output;
    EXPECT_EQ(Snapshot(disk.path), before) << work_file_exists;
  }
}

TEST(RealFileSystem, InputOnAnotherFileSystemThanTheCurrentDirectory) {
  // The work file is made beside the input, so the swap never crosses disks.
  MountedDir disk("size=1m");
  SKIP_WITHOUT(disk.mount);
  const std::string text = OwnedBasic("FAR", 20);
  WriteFile(disk / "prog.bas", text);
  const auto result = RunOn(disk.base.path(), disk / "prog.bas");
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(ReadFile(disk / "prog.bas"), OwnedBasicFiltered("FAR", 20));
  EXPECT_EQ(ReadFile(disk / "prog.bak"), text);
  EXPECT_EQ(Names(disk.path), (std::vector<std::string>{"prog.bak", "prog.bas"}));
  EXPECT_EQ(Names(disk.base.path()), std::vector<std::string>{"mnt"});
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
