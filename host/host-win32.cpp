// The helpers of the Windows host files.
#include "host/host-win32.h"

#include <fcntl.h>
#include <io.h>

#include <string_view>

namespace platform {

std::wstring Wide(const std::string& text) {
  // The conversion call returns 0 for a length of 0, which the test below would take for bytes
  // that are not UTF-8.
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  UINT page = CP_UTF8;
  int wide = MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
  if (wide == 0) {
    page = CP_ACP;
    wide = MultiByteToWideChar(page, 0, text.data(), size, nullptr, 0);
  }
  std::wstring out(static_cast<size_t>(wide), L'\0');
  MultiByteToWideChar(page, 0, text.data(), size, out.data(), wide);
  return out;
}

namespace {

// The longest path the classic calls take: MAX_PATH less room for a 8.3 name,
// the limit of a directory's path.
constexpr size_t kClassicPathLimit = MAX_PATH - 12;
constexpr std::wstring_view kLongPathPrefix = L"\\\\?\\";
constexpr std::wstring_view kLongUncPrefix = L"\\\\?\\UNC\\";

}  // namespace

std::wstring HostPath(const std::string& path) {
  std::wstring wide = Wide(path);
  // MAX_PATH is 260, so a path of 247 units passes unchanged and one of 248 is rewritten. The
  // length tested is that of the path as given, before it is made absolute.
  if (wide.size() < kClassicPathLimit || wide.starts_with(kLongPathPrefix)) return wide;
  const DWORD size = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) return wide;
  std::wstring whole(size, L'\0');
  const DWORD got = GetFullPathNameW(wide.c_str(), size, whole.data(), nullptr);
  // The first call counts the closing NUL and a successful second one does not, so a result of
  // size or more means the path no longer fitted; it is then used as given.
  if (got == 0 || got >= size) return wide;
  whole.resize(got);
  // A share loses its two leading backslashes to the prefix: \\server\share\A becomes
  // \\?\UNC\server\share\A.
  if (whole.starts_with(L"\\\\")) return std::wstring(kLongUncPrefix) + whole.substr(2);
  return std::wstring(kLongPathPrefix) + whole;
}

std::string Narrow(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int bytes =
      WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, out.data(), bytes, nullptr, nullptr);
  return out;
}

bool IsSlashOption(const std::string& argument) {
  return argument.size() > 1 && argument[0] == '/' &&
         argument.find_first_of("/\\:", 1) == std::string::npos;
}

HANDLE HandleOf(int fd) {
  return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

int DescriptorOf(HANDLE handle, int flags) {
  const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
  // The descriptor takes the handle over, and on failure it is closed here, so the caller must not
  // close it in either case.
  if (fd < 0) CloseHandle(handle);
  return fd;
}

bool Describe(HANDLE handle, BY_HANDLE_FILE_INFORMATION& info) {
  return GetFileInformationByHandle(handle, &info) != 0;
}

FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  return {info.dwVolumeSerialNumber,
          (uint64_t{info.nFileIndexHigh} << 32) | uint64_t{info.nFileIndexLow}};
}

bool IdentityOfPath(const std::wstring& path, FileIdentity& identity) {
  // No read or write access is asked for, as only the file's information is needed; the backup
  // flag is what lets a directory be opened.
  const HANDLE handle =
      CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool known = Describe(handle, info);
  CloseHandle(handle);
  if (known) identity = IdentityOf(info);
  return known;
}

namespace {

constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kTicksTo1970 = 116444736000000000LL;

}  // namespace

FileTime TimeOf(const FILETIME& time) {
  const int64_t ticks =
      static_cast<int64_t>((uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime);
  const int64_t since_1970 = ticks - kTicksTo1970;
  // A time before 1970 leaves both parts zero or negative: one tick before gives 0 seconds and
  // -100 nanoseconds, which FileTimeOf turns back into the same tick.
  return {since_1970 / kTicksPerSecond, (since_1970 % kTicksPerSecond) * 100};
}

FILETIME FileTimeOf(const FileTime& time) {
  const uint64_t ticks =
      static_cast<uint64_t>(time.seconds * kTicksPerSecond + time.nanoseconds / 100 + kTicksTo1970);
  return {static_cast<DWORD>(ticks), static_cast<DWORD>(ticks >> 32)};
}

OVERLAPPED OverlappedAt(int64_t position) {
  OVERLAPPED at{};
  // The cast keeps the low 32 bits: position 0x100000002 gives Offset 2 and OffsetHigh 1.
  at.Offset = static_cast<DWORD>(position);
  at.OffsetHigh = static_cast<DWORD>(static_cast<uint64_t>(position) >> 32);
  return at;
}

std::string JoinPath(const std::string& dir, const std::string& name) {
  if (dir.empty()) return name;
  // After a colon no backslash is added: C: and A.TXT give C:A.TXT, in the drive's current
  // directory, where a backslash would mean its root.
  if (dir.back() == '\\' || dir.back() == ':') return dir + name;
  return dir + "\\" + name;
}

}  // namespace platform
