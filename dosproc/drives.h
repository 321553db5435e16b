// Drive and directory queries: the drive letters, the current directory, a
// floppy drive's disk, and whether a path can be made the current directory.
#pragma once

#include <cstdint>
#include <string>

namespace dosproc {

// The drive letters in order, always beginning "AB" (C to Y are probed).
std::string DriveList();

// The current drive and directory, ending with a backslash: C:\ or C:\WORK\.
std::string CurrentDirectory();

// Leaves only the first character, upper-cased, in `drive`. 0 ready (drives
// from C on are not tested), 1 no readable disk, 2 no such drive.
int16_t CheckDrive(std::string& drive);

// 0 a directory that can be made current, 1 one that cannot, 2 no such
// drive, 3 the drive holds no readable disk. A path without a drive letter
// is on the current drive; the current directory is left as it was.
int16_t CheckDirectory(const std::string& path);

}  // namespace dosproc
