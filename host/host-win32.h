// What the Windows host files share: UTF-8 names to and from the wide
// names of the system, the handle behind a descriptor, a file's identity
// and times, and the position of a read or write.
#pragma once

#include <windows.h>
// The emulated DOS services have names that windows.h takes for macros.
#undef GetFreeSpace
#undef GetCurrentDirectory

#include <cstdint>
#include <string>

#include "host/file_time.h"

namespace platform {

// Returns the wide form of a UTF-8 name (bytes that are no UTF-8 are taken
// as the ANSI code page's).
std::wstring Wide(const std::string& text);
// Returns the wide form of a UTF-8 host path as the system calls take it: a
// path too long for the classic limit gets the long-path form ("\\?\C:\..."),
// whole and with backslashes only; any other path, and one already in that
// form, is taken as given.
std::wstring HostPath(const std::string& path);
// Returns the UTF-8 form of a wide name.
std::string Narrow(const std::wstring& text);
// Returns whether a command-line argument has the form of a Windows option:
// "/" and a word with no other separator ("/?", "/help").
bool IsSlashOption(const std::string& argument);
// Returns the system handle behind a C runtime descriptor.
HANDLE HandleOf(int fd);
// Returns a descriptor that owns handle, or -1 (the handle is then closed).
int DescriptorOf(HANDLE handle, int flags);

// The volume and the file index that tell a file from every other.
struct FileIdentity {
  uint64_t volume = 0;
  uint64_t index = 0;
  bool operator==(const FileIdentity&) const = default;
};
// Returns what the system says of an open file: false when it cannot.
bool Describe(HANDLE handle, BY_HANDLE_FILE_INFORMATION& info);
FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info);
// Returns the identity of the file a path names, without following nothing
// but the path; false when it cannot be opened.
bool IdentityOfPath(const std::wstring& path, FileIdentity& identity);

// Returns the time of a file time (100 ns ticks since 1601), and the file
// time of a time: the one conversion between the two.
FileTime TimeOf(const FILETIME& time);
FILETIME FileTimeOf(const FileTime& time);

// Returns the OVERLAPPED record of a read or write at position.
OVERLAPPED OverlappedAt(int64_t position);

// Returns dir joined with name by a backslash ("" is the current directory).
std::string JoinPath(const std::string& dir, const std::string& name);

}  // namespace platform
