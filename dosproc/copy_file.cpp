#include "dosproc/copy_file.h"

#include <algorithm>
#include <vector>

#include "dosproc/drives.h"
#include "dosproc/registers.h"
#include "dosproc/request.h"
#include "dosproc/segment_bytes.h"
#include "platform/channels.h"
#include "platform/dos_machine.h"
#include "platform/dos_name.h"
#include "platform/drive_letter.h"
#include "platform/failure.h"

namespace dosproc {
namespace {

constexpr uint16_t kGetFreeSpace = 0x3600;
constexpr uint16_t kOpenForReading = 0x3D00;
constexpr uint16_t kCloseHandle = 0x3E00;
constexpr uint16_t kGetDateTime = 0x5700;
constexpr uint16_t kSetDateTime = 0x5701;
constexpr int16_t kSetStamp = 1;

constexpr int kSourceChannel = 1;
constexpr int kCopyChannel = 2;
constexpr size_t kPassSize = 32767;

using Copy = CopyFileResult;
using Room = CheckFreeSpaceResult;

// Every request of the copy is one of DOS's.
Registers Request(const Registers& in) {
  return dosproc::Request(kDosServices, in);
}

// A source without a separator is in the current directory. A name on the
// current drive ("C:FILE.TXT" in C:\\WORK) is taken from that directory; one
// on another drive ("D:FILE.TXT") gets the directory in front like any other
// and is then not found. When the current directory has no DOS name, the
// source stays relative to it.
std::string CompleteSource(const std::string& from) {
  if (from.find_first_of("\\/") != std::string::npos) return from;
  std::string current;
  if (!NamedCurrentDirectory(current)) return from;
  const platform::DrivePart drive = platform::SplitDrive(from);
  return drive.letter == current[0] ? current + std::string(drive.rest) : current + from;
}

// Request 3Dh (open for reading) for a name.
Registers OpenForReading(const std::string& name) {
  SegmentBytes asciiz(name + '\0');
  Registers in{};
  in.ax = kOpenForReading;
  in.ds = DataSegment();
  in.dx = asciiz.offset();
  return Request(in);
}

bool IsFloppy(const std::string& letter) {
  return letter.size() == 1 && platform::IsFloppy(letter[0]);
}

// The text before the last separator; empty (the current directory) when
// the name has none.
std::string DirectoryPart(const std::string& name) {
  const size_t last = name.find_last_of("\\/");
  return last == std::string::npos ? std::string() : name.substr(0, last);
}

// The drive a name is on: its own letter, or else the current drive.
std::string DriveOf(const std::string& name) {
  if (name.empty()) return "";
  if (const char letter = platform::SplitDrive(name).letter) return std::string(1, letter);
  return CurrentDirectory().substr(0, 1);
}

// Both names lead to one existing host file. Names on the floppy drives are
// left to the checks that follow, which meet their critical error.
bool SameHostFile(const std::string& a, const std::string& b) {
  if (IsFloppy(DriveOf(a)) || IsFloppy(DriveOf(b))) return false;
  return platform::DosMachine::Instance().names().SameFile(a, b);
}

// Code 3: the destination goes again when this copy created it, or when the
// copy had begun to write over an older one's bytes.
int16_t DropCopy(const std::string& copy, bool torn) {
  platform::ChannelTable& channels = platform::DosMachine::Instance().channels();
  const bool created = channels[kCopyChannel].created();
  channels.CloseAll();
  if (created || torn) platform::KillFile(channels.names(), copy);
  channels.CloseAll();
  return Copy::kNoRoom;
}

int16_t PlaceChecks(const std::string& directory, std::string from_drive, std::string to_drive) {
  const bool from_floppy = IsFloppy(from_drive), to_floppy = IsFloppy(to_drive);
  if (directory.size() > 3 && CheckDirectory(directory) != CheckDirectoryResult::kUsable)
    return Copy::kDestinationUnusable;
  if (to_floppy && CheckDrive(to_drive) != CheckDriveResult::kReady)
    return Copy::kDestinationUnusable;
  if (from_floppy && CheckDrive(from_drive) != CheckDriveResult::kReady)
    return Copy::kSourceDriveNotReady;
  return Copy::kCopied;
}

// Passes of at most 32767 bytes through one buffer, for the source's bytes
// from `begin` to `end` (or to its end, when that comes first), each written
// where it stands in the source; counts the bytes copied. Returns the
// failure of a refused write, or kNone.
platform::FailureNumber CopyPasses(platform::Channel& from, platform::Channel& to, int64_t begin,
                                   int64_t end, int64_t& copied) {
  std::vector<char> buffer(kPassSize);
  from.Seek(begin);
  to.Seek(begin);
  for (int64_t at = begin; at < end;) {
    const int64_t left = std::min(from.Length(), end) - at;
    if (left <= 0) break;
    const size_t count = static_cast<size_t>(std::min<int64_t>(left, kPassSize));
    const size_t got = from.ReadAt(buffer.data(), count);
    const platform::FailureNumber failure = to.TryWriteAt(buffer.data(), got);
    if (failure != platform::FailureNumber::kNone) return failure;
    copied += static_cast<int64_t>(got);
    at += static_cast<int64_t>(got);
    if (got < count) break;
  }
  return platform::FailureNumber::kNone;
}

// A name that cannot be opened leaves DOS's error code where its handle
// would be; such a code is never used as a handle, since it may be the number
// of another open file (5 is both "access denied" and the first handle).
bool Opened(const std::string& name, int32_t& handle) {
  const Registers out = OpenForReading(name);
  handle = static_cast<int16_t>(out.ax);
  return !CarrySet(out);
}

void CopyStamp(const std::string& from, const std::string& to) {
  int32_t source = 0, copy = 0;
  const bool source_open = Opened(from, source);
  const bool copy_open = Opened(to, copy);
  int32_t time = 0, date = 0;
  if (source_open) FileStamp(0, source, time, date);
  if (source_open && copy_open) FileStamp(kSetStamp, copy, time, date);
  if (source_open) CloseHandle(source);
  if (copy_open) CloseHandle(copy);
}

// The room for needed bytes on drive, where the place (a DOS name, or empty
// for the drive's current directory) is: CheckFreeSpace's results.
int16_t FreeSpace(std::string& drive, const std::string& place, double needed) {
  const std::string letter = platform::DosUpper(drive.substr(0, 1));
  if (!Listed(letter)) return Room::kNoSuchDrive;
  const uint16_t number = static_cast<uint16_t>(platform::DriveNumber(letter[0]));
  if (CheckDrive(drive) == CheckDriveResult::kNotReady) return Room::kDriveNotReady;
  SegmentBytes asciiz(place + '\0');
  Registers in{};
  in.ax = kGetFreeSpace;
  in.dx = number;
  if (!place.empty()) {
    in.ds = DataSegment();
    in.si = asciiz.offset();
  }
  const Registers out = Request(in);
  // Three 16-bit counts multiplied in 64 bits: large disks neither wrap nor
  // lose their room.
  const uint64_t free_bytes = uint64_t{out.bx} * out.ax * out.cx;
  return static_cast<double>(free_bytes) >= needed ? Room::kEnoughRoom : Room::kTooLittleRoom;
}

int16_t CopyOpened(const std::string& from, const std::string& to, const std::string& directory,
                   const std::string& from_drive, const std::string& to_drive) {
  platform::ChannelTable& channels = platform::DosMachine::Instance().channels();
  channels.OpenBinary(kSourceChannel, from);
  // A source that could be opened for writing only cannot be read: refused
  // before the destination is made.
  if (!channels[kSourceChannel].readable()) {
    channels.CloseAll();
    platform::Fail(platform::FailureNumber::kPathFileAccessError);
  }
  channels.OpenBinary(kCopyChannel, to);
  platform::Channel& source = channels[kSourceChannel];
  platform::Channel& copy = channels[kCopyChannel];
  const double needed = static_cast<double>(source.Length());
  std::string room_drive = to_drive;
  // The room where the destination is, which need not be where the current
  // directory is.
  if (FreeSpace(room_drive, to, needed) != Room::kEnoughRoom) return DropCopy(to, false);
  if (const int16_t unusable = PlaceChecks(directory, from_drive, to_drive)) {
    channels.CloseAll();
    return unusable;
  }
  // A destination that can only be read is refused before a byte of it
  // would change.
  if (!copy.writable() && (needed > 0 || copy.Length() > 0)) {
    channels.CloseAll();
    platform::Fail(platform::FailureNumber::kPathFileAccessError);
  }
  // The room is taken before the first byte goes, so that a disk that fills
  // meanwhile leaves an older destination as it was.
  const platform::FileStatus older = copy.Status();
  const int64_t size = source.Length();
  if (!copy.Reserve(size)) return DropCopy(to, false);
  // Where the file system cannot take the room beforehand, the bytes past an
  // older destination's end go first: a disk that fills then has changed
  // none of its own bytes, and it is put back as it was.
  const int64_t kept = copy.created() ? 0 : std::min(older.size, size);
  int64_t past_end = 0, over = 0;
  platform::FailureNumber failure = CopyPasses(source, copy, kept, size, past_end);
  if (failure != platform::FailureNumber::kNone && !copy.created()) copy.Restore(older);
  // Then the bytes over its own. A disk that fills now (a file system that
  // needs new room even to write over a file) has torn it, and it goes.
  bool torn = false;
  if (failure == platform::FailureNumber::kNone) {
    failure = CopyPasses(source, copy, 0, kept, over);
    torn = failure != platform::FailureNumber::kNone && copy.position() > 0;
  }
  if (failure == platform::FailureNumber::kDiskFull) return DropCopy(to, torn);
  if (failure != platform::FailureNumber::kNone) {
    channels.CloseAll();
    platform::Fail(failure);
  }
  // An older, longer destination keeps none of its tail.
  const int64_t copied = kept < size ? kept + past_end : over;
  if (copy.Length() > copied) copy.Truncate(copied);
  channels.CloseAll();
  if (FileExists(to) != FileExistsResult::kExists) return Copy::kCopyMissing;
  CopyStamp(from, to);
  return Copy::kCopied;
}

}  // namespace

int16_t CopyFile(const std::string& source, const std::string& destination) {
  const platform::ChannelsClosedOnFailure closed_on_failure(
      platform::DosMachine::Instance().channels());
  std::string from = platform::DosUpper(TrimBlanks(source));
  const std::string to = platform::DosUpper(TrimBlanks(destination));
  from = CompleteSource(from);
  const std::string directory = DirectoryPart(to);
  // The current directory comes in the host's case; names are case-blind.
  if (platform::DosUpper(from) == to || SameHostFile(from, to)) return Copy::kSameFile;
  const std::string from_drive = DriveOf(from);
  if (!Listed(from_drive)) return Copy::kNoSourceDrive;
  const std::string to_drive = DriveOf(to);
  if (!Listed(to_drive)) return Copy::kNoDestinationDrive;
  if (FileExists(from) != FileExistsResult::kExists) return Copy::kNoSource;
  return CopyOpened(from, to, directory, from_drive, to_drive);
}

int16_t CheckFreeSpace(std::string& drive, const double& needed) {
  const std::string place = drive.size() > 2 ? drive : std::string();
  return FreeSpace(drive, place, needed);
}

int32_t OpenHandle(const std::string& name) {
  return static_cast<int16_t>(OpenForReading(name).ax);
}

void FileStamp(int16_t mode, int32_t& handle, int32_t& time, int32_t& date) {
  Registers in{};
  in.bx = static_cast<uint16_t>(handle);
  if (mode == kSetStamp) {
    in.ax = kSetDateTime;
    in.cx = static_cast<uint16_t>(time);
    in.dx = static_cast<uint16_t>(date);
    Request(in);
    return;
  }
  in.ax = kGetDateTime;
  const Registers out = Request(in);
  time = static_cast<int16_t>(out.cx);
  date = static_cast<int16_t>(out.dx);
}

void CloseHandle(int32_t& handle) {
  Registers in{};
  in.ax = kCloseHandle;
  in.bx = static_cast<uint16_t>(handle);
  Request(in);
}

}  // namespace dosproc
