#include "support/temp_tree.h"

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "support/require.h"

namespace fuzz {
namespace {

std::string& TreeRoot() {
  static std::string root;
  return root;
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) {
  return remove(path);
}

void RemoveTree() {
  if (chdir("/") == 0) nftw(TreeRoot().c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

void MakeEntry(const std::string& entry) {
  if (entry.back() == '/') {
    Require(mkdir(entry.c_str(), 0755) == 0, "tree directory created");
    return;
  }
  WriteWholeFile(entry.c_str(), "10 PRINT\r\n", 10);
}

void CreateTree(std::initializer_list<const char*> entries) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/klovet-fuzz-XXXXXX";
  Require(mkdtemp(pattern.data()) != nullptr, "temporary directory created");
  char* real = realpath(pattern.c_str(), nullptr);
  Require(real != nullptr, "temporary directory has a real path");
  TreeRoot() = real;
  std::free(real);
  std::atexit(RemoveTree);
  Require(chdir(TreeRoot().c_str()) == 0, "changed into the temporary directory");
  for (const char* entry : entries) MakeEntry(entry);
}

}  // namespace

InTempTree::InTempTree(std::initializer_list<const char*> entries)
    : previous_(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
  Require(previous_ >= 0, "the current directory is open");
  if (TreeRoot().empty())
    CreateTree(entries);
  else
    Require(chdir(TreeRoot().c_str()) == 0, "changed into the temporary directory");
}

InTempTree::~InTempTree() {
  Require(fchdir(previous_) == 0, "changed back to the directory before");
  close(previous_);
}

const std::string& InTempTree::root() const {
  return TreeRoot();
}

void WriteWholeFile(const char* path, const char* bytes, size_t size) {
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  Require(fd >= 0, "file opened for writing");
  size_t done = 0;
  while (done < size) {
    const ssize_t put = write(fd, bytes + done, size - done);
    Require(put > 0, "file written");
    done += static_cast<size_t>(put);
  }
  close(fd);
}

std::string ReadWholeFile(const char* path) {
  const int fd = open(path, O_RDONLY | O_CLOEXEC);
  Require(fd >= 0, "file opened for reading");
  std::string bytes;
  char chunk[65536];
  ssize_t got;
  while ((got = read(fd, chunk, sizeof chunk)) > 0) bytes.append(chunk, static_cast<size_t>(got));
  Require(got == 0, "file read");
  close(fd);
  return bytes;
}

}  // namespace fuzz
