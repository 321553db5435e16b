#include "files/work_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files/file_status-posix.h"
#include "files/name_removal.h"
#include "files/work_file_host.h"
#include "host/break_keys.h"
#include "host/failure.h"
#include "host/host_error.h"

namespace platform {
namespace {

using enum FailureNumber;

// The work file of the run in progress, for the ending signals' handler: plain
// fields, written before `armed` is set and read only while it is.
struct SignalRecord {
  volatile sig_atomic_t armed;
  int directory_fd;
  char name[NAME_MAX + 1];
  dev_t device;
  ino_t inode;
};
SignalRecord signal_record;

void Disarm() noexcept {
  signal_record.armed = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
}

// Errors of an O_TMPFILE open that mean the file system cannot make one.
bool NoUnnamedFiles(int error) {
  return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

}  // namespace

FailureNumber WorkFileRefusal(const ChannelTable& channels, const Directory& directory,
                              const std::string& name) {
  const int directory_fd = directory.fd();
  struct stat found;
  if (fstatat(directory_fd, name.c_str(), &found, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return kNone;
    FailHost(errno, HostStep::kCreateWork);
  }
  if (channels.HasOpen(found.st_dev, found.st_ino)) return kFileAlreadyOpen;
  // Only a regular file can be a run's; it is opened to read its lock, never
  // to write.
  if (!S_ISREG(found.st_mode)) return kFileAlreadyExists;
  const int probe =
      openat(directory_fd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (probe < 0) return errno == ENOENT ? kNone : kFileAlreadyExists;
  struct stat opened;
  FailureNumber refusal = kFileAlreadyExists;
  if (fstat(probe, &opened) != 0 || opened.st_ino != found.st_ino || opened.st_dev != found.st_dev)
    refusal = kNone;  // replaced meanwhile: looked at again
  else if (flock(probe, LOCK_SH | LOCK_NB) != 0)
    refusal = errno == EWOULDBLOCK ? kPermissionDenied : kFileAlreadyExists;
  // A run holds its file locked from before it is named until after it is
  // not: one unlocked but renamed away meanwhile was a run's that has ended.
  else if (!NamesFile(directory_fd, name.c_str(), found.st_dev, found.st_ino))
    refusal = kNone;
  close(probe);
  return refusal;
}

bool IsNameTaken(int host_error) {
  return host_error == EEXIST;
}

void RemoveWorkFileOnSignal() noexcept {
  const SignalRecord& r = signal_record;
  if (r.armed) RemoveIfNames(r.directory_fd, r.name, r.device, r.inode);
}

WorkFile::~WorkFile() {
  if (!kept_) {
    // An ending signal waits until the file is gone, so that neither it nor
    // its private name on the way is left.
    const SignalHold hold;
    Disarm();
    RemoveIfNames(directory_fd_, name_.c_str(), device_, inode_);
  }
  close(fd_);
}

bool WorkFile::Named() const {
  struct stat now;
  if (fstatat(directory_fd_, name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0)
    return now.st_dev == device_ && now.st_ino == inode_;
  if (errno != ENOENT) FailHost(errno, HostStep::kRename);
  return false;
}

void WorkFile::Renamed(const std::string& name) {
  name_ = name;
  SignalRecord& r = signal_record;
  if (!r.armed || name_.size() > NAME_MAX) return;
  Disarm();
  std::memcpy(r.name, name_.c_str(), name_.size() + 1);
  std::atomic_signal_fence(std::memory_order_seq_cst);
  r.armed = 1;
}

void WorkFile::Keep() noexcept {
  Disarm();
  kept_ = true;
}

// An unnamed file first, locked and then linked under the name, so that no
// other run ever finds the name unlocked; where the file system has no
// unnamed files, an exclusive create under the name.
int WorkFile::Create(const Directory&, const std::string& name) {
  name_ = name;
  if (name_.size() > NAME_MAX) return ENAMETOOLONG;
  const int fd = openat(directory_fd_, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return NoUnnamedFiles(errno) ? CreateNamed() : errno;
  if (const int error = Adopt(fd); error != 0) return error;
  char self[32];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  if (linkat(AT_FDCWD, self, directory_fd_, name_.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
  int error = errno;
  // Without /proc the descriptor itself is linked, which may need privilege.
  if (error == ENOENT) {
    if (linkat(fd, "", directory_fd_, name_.c_str(), AT_EMPTY_PATH) == 0) return 0;
    error = errno == EEXIST ? EEXIST : ENOENT;
  }
  Disarm();
  close(fd);
  fd_ = -1;
  return error == ENOENT ? CreateNamed() : error;
}

int WorkFile::CreateNamed() {
  // The ending signals wait from before the name exists until their
  // clean-up knows it.
  const SignalHold hold;
  const int fd = openat(directory_fd_, name_.c_str(),
                        O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
  if (fd < 0) return errno;
  struct stat info;
  if (fstat(fd, &info) == 0) {
    // The run's own from here: a failure below removes it again.
    device_ = info.st_dev;
    inode_ = info.st_ino;
  }
  const int error = Adopt(fd);
  if (error != 0) RemoveIfNames(directory_fd_, name_.c_str(), device_, inode_);
  return error;
}

int WorkFile::Adopt(int fd) {
  struct stat info;
  if (flock(fd, LOCK_EX) != 0 || fstat(fd, &info) != 0) {
    const int error = errno;
    close(fd);
    return error;
  }
  fd_ = fd;
  device_ = info.st_dev;
  inode_ = info.st_ino;
  ownership_ = OwnershipOf(info);
  SignalRecord& r = signal_record;
  Disarm();
  r.directory_fd = directory_fd_;
  std::memcpy(r.name, name_.c_str(), name_.size() + 1);
  r.device = device_;
  r.inode = inode_;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  r.armed = 1;
  return 0;
}

}  // namespace platform
