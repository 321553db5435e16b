// Drive and directory queries: the drive letters, the current directory, a
// floppy drive's disk, and whether a path can be made the current directory.
// None of them throws but for a full data segment and a current directory
// that DOS cannot say (registers.h has the library's contract).
#pragma once

#include <cstdint>
#include <string>

namespace dosproc {

// Returns the drive letters in order, always beginning "AB" (C to Y are
// probed).
std::string DriveList();

// Returns the current drive and directory, ending with a backslash: C:\ or
// C:\WORK\, the whole host path at any length. Throws kDiskNotReady, with
// every channel closed, for a directory that DOS cannot say (the host does
// not give it, as for one removed, or a host name holds a backslash): never
// another directory's text.
std::string CurrentDirectory();

// What CheckDrive returns.
struct CheckDriveResult {
  static constexpr int16_t kReady = 0;     // drives from C on are not tested
  static constexpr int16_t kNotReady = 1;  // no readable disk
  static constexpr int16_t kNoSuchDrive = 2;
};

// Leaves only the first character of drive, upper-cased, in drive and tests
// that drive; returns a CheckDriveResult.
int16_t CheckDrive(std::string& drive);

// What CheckDirectory returns.
struct CheckDirectoryResult {
  static constexpr int16_t kUsable = 0;        // can be made the current directory
  static constexpr int16_t kCannotChange = 1;  // cannot be made current
  static constexpr int16_t kNoSuchDrive = 2;
  static constexpr int16_t kDriveNotReady = 3;  // the drive holds no readable disk
};

// Tests whether path can be made the current directory and returns a
// CheckDirectoryResult. A path without a drive letter is on the current
// drive; the current directory is changed for the test and left as it was,
// also where DOS cannot name it.
int16_t CheckDirectory(const std::string& path);

}  // namespace dosproc
