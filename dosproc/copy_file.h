// A file copy with checks, and the free-space and time-stamp requests it uses.
#pragma once

#include <cstdint>
#include <string>

namespace dosproc {

// Copies source to destination in binary. 0 copied, with the source's date
// and time; 1 no source drive; 2 no destination drive; 3 too little room on
// the destination drive; 4 the destination directory or floppy drive cannot
// be used; 5 the source floppy drive holds no readable disk; 7 the copy
// cannot be found afterwards; 10 no source file; 11 source and destination
// are the same file. Every file of the program is closed once it has opened
// the two files; failures of the file operations themselves raise
// platform::Failure.
int16_t CopyFile(const std::string& source, const std::string& destination);

// 0 room for `needed` bytes on the drive of the first character of `drive`,
// 1 too little, 2 no such drive, 3 no readable disk. On a drive that exists,
// leaves only that character, upper-cased, in `drive`.
int16_t CheckFreeSpace(std::string& drive, const double& needed);

// Opens a file for reading: the handle, or DOS's error code in its place.
int32_t OpenHandle(const std::string& name);

// Mode 1 sets the file date and time of a handle; any other mode reads them.
void FileStamp(int16_t mode, int32_t& handle, int32_t& time, int32_t& date);

void CloseHandle(int32_t& handle);

}  // namespace dosproc
