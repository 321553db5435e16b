// Device information and file attributes on a POSIX host.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/dos_name.h"
#include "platform/dos_services.h"
#include "platform/host_error.h"

namespace platform {
namespace {

constexpr uint16_t kAttributeReadOnly = 0x01;
constexpr uint16_t kAttributeDirectory = 0x10;
constexpr uint16_t kAttributeArchive = 0x20;

constexpr uint16_t kDeviceIsCharacter = 0x80;
constexpr uint16_t kDeviceConsoleIn = 0x01;
constexpr uint16_t kDeviceConsoleOut = 0x02;

uint16_t DosErrorFor(int host_error) {
  return host_error == ENOENT ? kDosFileNotFound : kDosPathNotFound;
}

}  // namespace

// al 0: the device word of a handle; the standard handles on a terminal are
// the console.
void DeviceInformation(DosMachine& machine, Registers& r) {
  if (LowByte(r.ax) != 0) return SetError(r, kDosInvalidFunction);
  const int fd = machine.handles().HostDescriptor(r.bx);
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0) return SetError(r, kDosInvalidHandle);
  uint16_t word = 0;
  if (S_ISCHR(info.st_mode)) {
    word = kDeviceIsCharacter;
    if (isatty(fd)) word |= (r.bx == 0 ? kDeviceConsoleIn : kDeviceConsoleOut);
  } else {
    word = 2;  // drive C, a file
  }
  r.dx = word;
  ClearCarry(r);
}

// al 0: the attributes of ds:dx in cx; the carry when nothing of that name
// can be found. A device that fails on the way is DOS's critical error and
// ends the run with its failure.
void FileAttributes(DosMachine& machine, Registers& r) {
  if (LowByte(r.ax) != 0) return SetError(r, kDosInvalidFunction);
  std::string name;
  if (!machine.ReadAsciiz(r.ds, r.dx, name)) return SetError(r, kDosInvalidAddress);
  const HostName host = machine.names().Resolve(name);
  if (IsDeviceFailure(host.error)) FailHost(host.error, HostStep::kOther);
  if (host.error != 0) return SetError(r, DosErrorFor(host.error));
  struct stat info;
  if (!host.exists) return SetError(r, DosErrorFor(ENOENT));
  if (stat(host.path.c_str(), &info) != 0) {
    if (IsDeviceFailure(errno)) FailHost(errno, HostStep::kOther);
    return SetError(r, DosErrorFor(ENOENT));
  }
  uint16_t attributes = S_ISDIR(info.st_mode) ? kAttributeDirectory : kAttributeArchive;
  if ((info.st_mode & S_IWUSR) == 0) attributes |= kAttributeReadOnly;
  r.cx = attributes;
  ClearCarry(r);
}

}  // namespace platform
