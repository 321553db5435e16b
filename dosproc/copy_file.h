// A file copy with checks, and the free-space and time-stamp requests it uses.
#pragma once

#include <cstdint>
#include <string>

namespace dosproc {

// What CopyFile returns.
struct CopyFileResult {
  static constexpr int16_t kCopied = 0;  // with the source's date and time
  static constexpr int16_t kNoSourceDrive = 1;
  static constexpr int16_t kNoDestinationDrive = 2;
  static constexpr int16_t kNoRoom = 3;  // too little room on the destination drive
  // The destination directory or floppy drive cannot be used.
  static constexpr int16_t kDestinationUnusable = 4;
  static constexpr int16_t kSourceDriveNotReady = 5;  // no readable disk in the source floppy drive
  static constexpr int16_t kCopyMissing = 7;          // the copy cannot be found afterwards
  static constexpr int16_t kNoSource = 10;
  static constexpr int16_t kSameFile = 11;  // source and destination are one file
};

// Copies source to destination in binary and returns a CopyFileResult. Both
// names are looked up as FileExists looks them up: as given, then in upper
// case, then without regard to case; a new destination is created in lower
// case. The source is read to its end, also past the length it reports (a
// file under /proc, or one that grows meanwhile). Every file of the program
// is closed once it has opened the two files. The room, for the length the
// source reports, is that of the file system the destination is on; a copy
// that runs out of room anyway is kNoRoom, and a destination it created is
// deleted. An older destination is left as it was, but for one that the
// copy had begun to write over (where the file system needs new room even
// for that): it is deleted, so that no half-written file keeps its name.
// Throws platform::Failure, with every channel closed, when a file
// operation itself fails (platform::FailureNumber): kPathNotFound (no
// destination directory), kFileAlreadyOpen (channel 1 or 2 in use),
// kPathFileAccessError (a directory, FIFO or device, a source that cannot be
// read, or a destination that can only be read), kDiskNotReady (a name on
// drive A or B), kPermissionDenied, kDeviceIoError (also a source that
// cannot be read to its end: no part of a copy keeps the destination's
// name, as for kNoRoom) and the other failures of the host.
int16_t CopyFile(const std::string& source, const std::string& destination);

// What CheckFreeSpace returns.
struct CheckFreeSpaceResult {
  static constexpr int16_t kEnoughRoom = 0;
  static constexpr int16_t kTooLittleRoom = 1;
  static constexpr int16_t kNoSuchDrive = 2;
  static constexpr int16_t kDriveNotReady = 3;  // no readable disk
};

// Tests whether the drive of the first character of drive has room for needed
// bytes and returns a CheckFreeSpaceResult. A drive argument that goes on
// past "C:" (C:\WORK\OUT) names the place on the drive whose file system
// counts; a bare letter counts where the current directory is. Writes back:
// on a drive that exists, leaves only that character, upper-cased, in drive
// (so drive is a variable, as for CheckDrive). Does not throw.
int16_t CheckFreeSpace(std::string& drive, double needed);

// Opens a file for reading: the handle, or DOS's error code in its place.
// Never waits on a FIFO. Throws kDiskNotReady for a name on drive A or B.
int32_t OpenHandle(const std::string& name);

// Mode 1 sets the file date and time of a handle from time and date; any
// other mode reads them and writes them back into time and date: DOS's
// packed words, sign-extended (DecodeStamp gives their parts). Does not
// throw.
void FileStamp(int16_t mode, int32_t handle, int32_t& time, int32_t& date);

// Closes a handle that OpenHandle gave. Does not throw.
void CloseHandle(int32_t handle);

// The parts of a packed DOS date and time.
struct StampParts {
  int year;    // 1980 to 2107
  int month;   // 1 to 12 in a valid date
  int day;     // 1 to 31 in a valid date
  int hour;    // 0 to 23 in a valid time
  int minute;  // 0 to 59 in a valid time
  int second;  // even: DOS keeps the second in steps of two
};

// Returns the parts of the time and date words that FileStamp reads (only
// their low 16 bits count, so the sign-extended values go in as they come).
// The time word holds the hour in bits 15-11, the minute in 10-5 and the
// second / 2 in 4-0; the date word the year - 1980 in 15-9, the month in 8-5
// and the day in 4-0. Only the bits are read: nothing is asked of DOS and
// nothing is checked (a month of 0 comes as 0).
StampParts DecodeStamp(int32_t time, int32_t date);

}  // namespace dosproc
