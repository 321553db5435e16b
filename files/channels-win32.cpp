// File channels on Windows: the table's opens of system handles behind C
// runtime descriptors, for text and binary channels, and what the host says
// of an open file. The input is opened sharing reading only, so no one can
// change, rename or remove it while the run reads it.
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

FileStatus StatusOf(const BY_HANDLE_FILE_INFORMATION& info) {
  const FileIdentity identity = IdentityOf(info);
  return {SizeOf(info), PermissionsOf(info), identity.volume, identity.index,
          TimeOf(info.ftLastWriteTime)};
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

// Whether another program holds the file at path open without sharing its
// removal: an open for deletion alone, sharing everything, meets a sharing
// violation then. Access that is refused is the swap's to report.
bool HeldAgainstRemoval(const std::wstring& path) {
  const HANDLE probe =
      CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (probe == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_SHARING_VIOLATION;
  CloseHandle(probe);
  return false;
}

// A descriptor of its own of a standard handle, or -1 with the error.
int OwnStandardHandle(DWORD which, DWORD& error, FileIdentity& identity) {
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

}  // namespace

FileStatus ChannelFile::Status() const {
  BY_HANDLE_FILE_INFORMATION info;
  if (!Describe(HandleOf(fd_), info)) FailLast(HostStep::kOther);
  return StatusOf(info);
}

// A file to be replaced is shared for reading only: a writer that holds it
// open refuses the open (kPermissionDenied), and no one can write, rename or
// remove it after. One that another program holds without letting it be
// removed (a reader that does not share deletion) is refused before it is
// read, as the swap would be. A file only read is shared for reading and
// writing, as type opens it.
void ChannelTable::OpenInput(ChannelNumber number, const Directory& directory,
                             const std::string& dos_component, InputUse use) {
  Slot& slot = Free(number);
  const HostName host = directory.Find(dos_component, HostStep::kOpenInput);
  if (!host.exists) Fail(kFileNotFound);
  const std::wstring path = HostPath(JoinPath(directory.path(), host.path));
  const bool to_replace = use == InputUse::kToReplace;
  if (to_replace && HeldAgainstRemoval(path)) Fail(kPermissionDenied);
  const DWORD share = to_replace ? FILE_SHARE_READ : kShareAll;
  const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    const DWORD error = GetLastError();
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
      FailBecause(kPathFileAccessError, kDirectoryCause);
    FailHostOn(static_cast<int>(error), HostStep::kOpenInput, dos_component);
  }
  const BY_HANDLE_FILE_INFORMATION info = DescribeOrFail(handle, HostStep::kOpenInput);
  if (!IsRegularFile(handle, info)) CloseAndFail(handle, kPathFileAccessError);
  const FileIdentity identity = IdentityOf(info);
  if (HasOpen(identity.volume, identity.index)) CloseAndFail(handle, kFileAlreadyOpen);
  const int fd = DescriptorOf(handle, _O_RDONLY);
  if (fd < 0) Fail(kTooManyFiles);
  TextInput& input = OpenAsInput(slot, fd, identity.volume, identity.index);
  input.counted_ = true;
  input.opened_ = StatusOf(info);
}

// No one writes the file while it is open here: a size less than at its
// open, or a new time, is a change the read met.
bool TextInput::ChangedWhileRead() {
  BY_HANDLE_FILE_INFORMATION info;
  if (!Describe(HandleOf(fd_), info)) FailLast(HostStep::kRead);
  if (SizeOf(info) != opened_.size) return SizeOf(info) < opened_.size;
  return TimeOf(info.ftLastWriteTime) != opened_.modified;
}

void ChannelTable::AttachOutput(ChannelNumber number, int fd) {
  Slot& slot = Free(number);
  HANDLE copy;
  const HANDLE process = GetCurrentProcess();
  if (!DuplicateHandle(process, HandleOf(fd), process, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS))
    FailLast(HostStep::kCreateWork);
  const FileIdentity identity = IdentityOf(DescribeOrFail(copy, HostStep::kCreateWork));
  const int own = DescriptorOf(copy, 0);
  if (own < 0) Fail(kTooManyFiles);
  OpenAsOutput(slot, own, identity.volume, identity.index);
}

void ChannelTable::AttachStandardInput(ChannelNumber number) {
  Slot& slot = Free(number);
  DWORD error = 0;
  FileIdentity identity{};
  const int own = OwnStandardHandle(STD_INPUT_HANDLE, error, identity);
  if (own < 0) FailHost(static_cast<int>(error), HostStep::kOpenInput);
  OpenAsInput(slot, own, identity.volume, identity.index);
}

void ChannelTable::AttachStandardOutput(ChannelNumber number) {
  Slot& slot = Free(number);
  DWORD error = 0;
  FileIdentity identity{};
  const int own = OwnStandardHandle(STD_OUTPUT_HANDLE, error, identity);
  TextOutput& output = OpenAsOutput(slot, own, identity.volume, identity.index);
  if (own < 0) output.NoteWrite(static_cast<int>(error));
}

void ChannelTable::OpenBinary(ChannelNumber number, const std::string& dos_name) {
  Slot& slot = Free(number);
  const HostName host = ResolveOrFail(names_, dos_name, HostStep::kOther);
  const std::wstring path = HostPath(host.path);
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
  BinaryFile& file = OpenAsBinary(slot, fd, identity.volume, identity.index);
  file.created_ = created;
  file.writable_ = writable;
  file.readable_ = readable;
}

FailureNumber ChannelTable::CloseDescriptor(int fd) {
  return _close(fd) != 0 ? kDeviceIoError : kNone;
}

int ReadFileAt(int fd, char* into, size_t count, int64_t offset, size_t& got) noexcept {
  OVERLAPPED at = OverlappedAt(offset);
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

int64_t LengthOf(int fd, HostStep step) {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(HandleOf(fd), &size)) FailLast(step);
  return size.QuadPart;
}

int RemoveHostFile(const std::string& path) {
  return DeleteFileW(HostPath(path).c_str()) ? 0 : static_cast<int>(GetLastError());
}

}  // namespace platform
