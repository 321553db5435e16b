// File channels on Windows: system handles behind C runtime descriptors,
// read and written at a position. The input is opened sharing reading only,
// so no one can change, rename or remove it while the run reads it.
#include "files/channels.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>

#include "files/channel_host.h"
#include "host/failure.h"
#include "host/host-win32.h"
#include "host/host_error.h"
#include "names/directory.h"
#include "names/dos_name.h"

namespace platform {
namespace {

using enum FailureNumber;

int64_t SizeOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return static_cast<int64_t>((uint64_t{info.nFileSizeHigh} << 32) | info.nFileSizeLow);
}

uint32_t PermissionsOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return (info.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0 ? 0444u : 0666u;
}

[[noreturn]] void CloseAndFail(HANDLE handle, FailureNumber number) {
  CloseHandle(handle);
  Fail(number);
}

[[noreturn]] void FailLast(HostStep step) {
  FailHost(static_cast<int>(GetLastError()), step);
}

BY_HANDLE_FILE_INFORMATION DescribeOrFail(HANDLE handle, HostStep step) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!Describe(handle, info)) {
    const DWORD error = GetLastError();
    CloseHandle(handle);
    FailHost(static_cast<int>(error), step);
  }
  return info;
}

// Only a file on a disk: a directory, pipe or device is refused.
bool IsRegularFile(HANDLE handle, const BY_HANDLE_FILE_INFORMATION& info) {
  return GetFileType(handle) == FILE_TYPE_DISK &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

OVERLAPPED At(int64_t position) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(position);
  at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(position) >> 32);
  return at;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE;

// Opens an existing file in binary mode: read and write, else write only,
// else read only. A file with the read-only attribute is read-only.
HANDLE OpenExistingBinary(const std::wstring& path, bool& writable, bool& readable) {
  writable = readable = true;
  const DWORD attributes = GetFileAttributesW(path.c_str());
  const bool read_only =
      attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0;
  for (DWORD access : {GENERIC_READ | GENERIC_WRITE, DWORD{GENERIC_WRITE}}) {
    if (read_only) break;
    const HANDLE handle =
        CreateFileW(path.c_str(), access, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
    readable = (access & GENERIC_READ) != 0;
    if (handle != INVALID_HANDLE_VALUE || GetLastError() != ERROR_ACCESS_DENIED) return handle;
  }
  writable = false;
  readable = true;
  return CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING, 0, nullptr);
}

}  // namespace

FailureNumber Channel::TryReadAt(char* into, size_t count, size_t& done) {
  done = 0;
  while (done < count) {
    OVERLAPPED at = At(position_);
    DWORD got = 0;
    const DWORD asked = static_cast<DWORD>(std::min<size_t>(count - done, 1u << 30));
    if (!ReadFile(HandleOf(fd_), into + done, asked, &got, &at)) {
      const DWORD error = GetLastError();
      if (error == ERROR_HANDLE_EOF) break;
      return HostFailureNumber(static_cast<int>(error), HostStep::kRead);
    }
    if (got == 0) break;
    done += got;
    position_ += got;
  }
  return kNone;
}

FailureNumber Channel::TryWriteAt(const char* from, size_t count) {
  size_t done = 0;
  while (done < count) {
    OVERLAPPED at = At(position_);
    DWORD put = 0;
    const DWORD asked = static_cast<DWORD>(std::min<size_t>(count - done, 1u << 30));
    if (!WriteFile(HandleOf(fd_), from + done, asked, &put, &at))
      return HostFailureNumber(static_cast<int>(GetLastError()), HostStep::kWrite);
    if (put == 0) return kDiskFull;
    done += put;
    position_ += put;
  }
  return kNone;
}

// The file's allocation is set to hold length bytes; its length stays.
bool Channel::Reserve(int64_t length) {
  if (length <= 0) return true;
  FILE_ALLOCATION_INFO allocation{};
  allocation.AllocationSize.QuadPart = length;
  if (SetFileInformationByHandle(HandleOf(fd_), FileAllocationInfo, &allocation, sizeof allocation))
    return true;
  const DWORD error = GetLastError();
  return error != ERROR_DISK_FULL && error != ERROR_HANDLE_DISK_FULL;
}

FileStatus Channel::Status() const {
  BY_HANDLE_FILE_INFORMATION info;
  if (!Describe(HandleOf(fd_), info)) FailLast(HostStep::kOther);
  const FileIdentity identity = IdentityOf(info);
  return {SizeOf(info), PermissionsOf(info), identity.volume, identity.index,
          TimeOf(info.ftLastWriteTime)};
}

int64_t Channel::Length() const {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(HandleOf(fd_), &size)) FailLast(HostStep::kOther);
  return size.QuadPart;
}

void Channel::Truncate(int64_t length) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = length;
  if (!SetFileInformationByHandle(HandleOf(fd_), FileEndOfFileInfo, &end, sizeof end))
    FailLast(HostStep::kWrite);
}

void Channel::Restore(const FileStatus& status) {
  Truncate(status.size);
  const FILETIME modified = FileTimeOf(status.modified);
  if (!SetFileTime(HandleOf(fd_), nullptr, nullptr, &modified)) FailLast(HostStep::kWrite);
}

void ChannelTable::OpenInput(int number, const Directory& directory,
                             const std::string& dos_component) {
  Channel& channel = Free(number);
  const HostName host = directory.Find(dos_component, HostStep::kOpenInput);
  if (!host.exists) Fail(kFileNotFound);
  const std::wstring path = Wide(JoinPath(directory.path(), host.path));
  // Shared for reading only: a writer that holds it open refuses the open
  // (kPermissionDenied), and no one can write, rename or remove it after.
  const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) FailLast(HostStep::kOpenInput);
  const BY_HANDLE_FILE_INFORMATION info = DescribeOrFail(handle, HostStep::kOpenInput);
  if (!IsRegularFile(handle, info)) CloseAndFail(handle, kPathFileAccessError);
  const FileIdentity identity = IdentityOf(info);
  if (HasOpen(identity.volume, identity.index)) CloseAndFail(handle, kFileAlreadyOpen);
  const int fd = DescriptorOf(handle, _O_RDONLY);
  if (fd < 0) Fail(kTooManyFiles);
  channel.Attach(fd, ChannelMode::kInput, identity.volume, identity.index, input_worker_);
  channel.counted_ = true;
  channel.opened_ = {SizeOf(info), PermissionsOf(info), identity.volume, identity.index,
                     TimeOf(info.ftLastWriteTime)};
}

// No one writes the file while it is open here: a size less than at its
// open, or a new time, is a change the read met.
bool Channel::ChangedWhileRead() {
  BY_HANDLE_FILE_INFORMATION info;
  if (!Describe(HandleOf(fd_), info)) FailLast(HostStep::kRead);
  const timespec modified = TimeOf(info.ftLastWriteTime);
  if (SizeOf(info) != opened_.size) return SizeOf(info) < opened_.size;
  return modified.tv_sec != opened_.modified.tv_sec || modified.tv_nsec != opened_.modified.tv_nsec;
}

void ChannelTable::AttachOutput(int number, int fd) {
  Channel& channel = Free(number);
  HANDLE copy;
  const HANDLE process = GetCurrentProcess();
  if (!DuplicateHandle(process, HandleOf(fd), process, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
    FailLast(HostStep::kCreateWork);
  const FileIdentity identity = IdentityOf(DescribeOrFail(copy, HostStep::kCreateWork));
  const int own = DescriptorOf(copy, 0);
  if (own < 0) Fail(kTooManyFiles);
  channel.Attach(own, ChannelMode::kOutput, identity.volume, identity.index, output_worker_);
}

// A descriptor of its own of a standard handle, or -1 with the error.
static int OwnStandardHandle(DWORD which, DWORD& error, FileIdentity& identity) {
  HANDLE copy;
  const HANDLE process = GetCurrentProcess();
  const HANDLE standard = GetStdHandle(which);
  if (standard == nullptr || standard == INVALID_HANDLE_VALUE ||
      !DuplicateHandle(process, standard, process, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
    error = standard == nullptr ? ERROR_INVALID_HANDLE : GetLastError();
    return -1;
  }
  BY_HANDLE_FILE_INFORMATION info;
  identity = GetFileInformationByHandle(copy, &info) ? IdentityOf(info) : FileIdentity{};
  const int own = DescriptorOf(copy, which == STD_INPUT_HANDLE ? _O_RDONLY : 0);
  if (own < 0) error = ERROR_TOO_MANY_OPEN_FILES;
  return own;
}

void ChannelTable::AttachStandardInput(int number) {
  Channel& channel = Free(number);
  DWORD error = 0;
  FileIdentity identity{};
  const int own = OwnStandardHandle(STD_INPUT_HANDLE, error, identity);
  if (own < 0) FailHost(static_cast<int>(error), HostStep::kOpenInput);
  channel.Attach(own, ChannelMode::kInput, identity.volume, identity.index, input_worker_);
}

void ChannelTable::AttachStandardOutput(int number) {
  Channel& channel = Free(number);
  DWORD error = 0;
  FileIdentity identity{};
  const int own = OwnStandardHandle(STD_OUTPUT_HANDLE, error, identity);
  channel.Attach(own, ChannelMode::kOutput, identity.volume, identity.index, output_worker_);
  if (own < 0) channel.NoteWrite(static_cast<int>(error));
}

int Channel::ReadFileAt(int fd, char* into, size_t count, int64_t offset, size_t& got) noexcept {
  OVERLAPPED at = At(offset);
  DWORD read = 0;
  got = 0;
  const DWORD asked = static_cast<DWORD>(std::min<size_t>(count, 1u << 30));
  if (!ReadFile(HandleOf(fd), into, asked, &read, &at)) {
    const DWORD error = GetLastError();
    return error == ERROR_HANDLE_EOF ? 0 : static_cast<int>(error);
  }
  got = read;
  return 0;
}

int64_t Channel::LengthOf(int fd) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(HandleOf(fd), &size)) FailLast(HostStep::kRead);
  return size.QuadPart;
}

void ChannelTable::OpenBinary(int number, const std::string& dos_name) {
  Channel& channel = Free(number);
  const HostName host = ResolveOrFail(names_, dos_name, HostStep::kOther);
  const std::wstring path = Wide(host.path);
  HANDLE handle;
  bool created = false, writable = true, readable = true;
  if (host.exists) {
    handle = OpenExistingBinary(path, writable, readable);
  } else {
    handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, kShareAll, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    created = true;
  }
  if (handle == INVALID_HANDLE_VALUE) {
    // A directory cannot be opened as a file.
    if (GetLastError() == ERROR_ACCESS_DENIED &&
        (GetFileAttributesW(path.c_str()) & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
        GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
      Fail(kPathFileAccessError);
    FailLast(HostStep::kOther);
  }
  const BY_HANDLE_FILE_INFORMATION info = DescribeOrFail(handle, HostStep::kOther);
  if (!IsRegularFile(handle, info)) CloseAndFail(handle, kPathFileAccessError);
  const FileIdentity identity = IdentityOf(info);
  if (HasOpen(identity.volume, identity.index)) CloseAndFail(handle, kFileAlreadyOpen);
  const int fd = DescriptorOf(handle, 0);
  if (fd < 0) Fail(kTooManyFiles);
  channel.Attach(fd, ChannelMode::kBinary, identity.volume, identity.index, input_worker_);
  channel.created_ = created;
  channel.writable_ = writable;
  channel.readable_ = readable;
}

FailureNumber ChannelTable::CloseDescriptor(int fd) {
  return _close(fd) != 0 ? kDeviceIoError : kNone;
}

int RemoveHostFile(const std::string& path) {
  return DeleteFileW(Wide(path).c_str()) ? 0 : static_cast<int>(GetLastError());
}

}  // namespace platform
