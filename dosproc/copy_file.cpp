#include "dosproc/copy_file.h"

#include <algorithm>
#include <vector>

#include "dos/dos_machine.h"
#include "dosproc/drives.h"
#include "dosproc/registers.h"
#include "dosproc/request.h"
#include "dosproc/segment_bytes.h"
#include "files/channels.h"
#include "host/failure.h"
#include "names/dos_name.h"
#include "names/drive_letter.h"

namespace dosproc {
namespace {

constexpr uint16_t kGetFreeSpace = 0x3600;
constexpr uint16_t kOpenForReading = 0x3D00;
constexpr uint16_t kCloseHandle = 0x3E00;
constexpr uint16_t kGetDateTime = 0x5700;
constexpr uint16_t kSetDateTime = 0x5701;
constexpr int16_t kSetStamp = 1;

using platform::ChannelNumber::kCopy;
using platform::ChannelNumber::kCopySource;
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
  std::string current;
  NamedCurrentDirectory(current);
  return current.substr(0, 1);
}

// Both names lead to one existing host file. Names on the floppy drives are
// left to the checks that follow, which meet their critical error.
bool SameHostFile(const std::string& a, const std::string& b) {
  if (IsFloppy(DriveOf(a)) || IsFloppy(DriveOf(b))) return false;
  return platform::DosMachine::Instance().names().SameFile(a, b);
}

// Closes every file; the destination goes again when this copy created it,
// or when the copy had begun to write over an older one's bytes. Returns
// code 3.
int16_t DropCopy(const std::string& copy, bool torn) {
  platform::ChannelTable& channels = platform::DosMachine::Instance().channels();
  const bool created = channels.Binary(kCopy).created();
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

// Where a run of passes stopped in the source, and whether it met the
// source's end there.
struct Reached {
  int64_t at = 0;
  bool end = false;
};

// No bound: the passes go on to the source's end.
constexpr int64_t kToTheEnd = -1;

// Passes of at most 32767 bytes through buffer, for the source's bytes from
// `begin` up to `bound`, or to the source's end, wherever it lies, when that
// comes first: a source whose length is reported short (a file under /proc)
// or that grows meanwhile is read to its real end. Each byte is written
// where it stands in the source. Returns the failure of a refused read or
// write, or kNone.
platform::FailureNumber CopyPasses(platform::BinaryFile& from, platform::BinaryFile& to,
                                   std::vector<char>& buffer, int64_t begin, int64_t bound,
                                   Reached& reached) {
  from.Seek(begin);
  to.Seek(begin);
  reached = {begin, false};
  while (bound == kToTheEnd || reached.at < bound) {
    const size_t count =
        bound == kToTheEnd ? kPassSize
                           : static_cast<size_t>(std::min<int64_t>(bound - reached.at, kPassSize));
    size_t got = 0;
    platform::FailureNumber failure = from.TryReadAt(buffer.data(), count, got);
    if (failure == platform::FailureNumber::kNone) failure = to.TryWriteAt(buffer.data(), got);
    if (failure != platform::FailureNumber::kNone) return failure;
    reached.at += static_cast<int64_t>(got);
    if (got < count) {
      reached.end = true;
      break;
    }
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

// Copies the source's bytes to its real end: first those past an older
// destination's end (the room is taken beforehand where the file system
// can; where not, a disk that fills then has changed none of the older
// destination's bytes, and it is put back as it was), then those over its
// own, then what the source grew by meanwhile. Gives the copy's length, or
// the failure; torn tells whether the older destination's own bytes had
// begun to change.
platform::FailureNumber CopyBytes(platform::BinaryFile& source, platform::BinaryFile& copy,
                                  const platform::FileStatus& older, int64_t size, int64_t& length,
                                  bool& torn) {
  std::vector<char> buffer(kPassSize);
  const int64_t kept = copy.created() ? 0 : std::min(older.size, size);
  Reached past, over, grown;
  torn = false;
  platform::FailureNumber failure = CopyPasses(source, copy, buffer, kept, kToTheEnd, past);
  length = past.at;
  if (failure != platform::FailureNumber::kNone) {
    // Bytes only past the older destination's end are cut away again; a
    // source longer than it reported may have gone on over its own bytes.
    torn = !copy.created() && kept < older.size && copy.position() > kept;
    if (!copy.created() && !torn) copy.Restore(older);
    return failure;
  }
  if (kept == 0) return failure;
  failure = CopyPasses(source, copy, buffer, 0, kept, over);
  // A disk that fills now (a file system that needs new room even to write
  // over a file) has torn it.
  torn = copy.position() > 0;
  if (failure != platform::FailureNumber::kNone) return failure;
  // A source that shrank meanwhile ends where the read met its end.
  if (over.end) {
    length = over.at;
    return failure;
  }
  failure = CopyPasses(source, copy, buffer, past.at, kToTheEnd, grown);
  length = grown.at;
  return failure;
}

int16_t CopyOpened(const std::string& from, const std::string& to, const std::string& directory,
                   const std::string& from_drive, const std::string& to_drive) {
  platform::ChannelTable& channels = platform::DosMachine::Instance().channels();
  channels.OpenBinary(kCopySource, from);
  // A source that could be opened for writing only cannot be read: refused
  // before the destination is made.
  if (!channels.Binary(kCopySource).readable()) {
    channels.CloseAll();
    platform::Fail(platform::FailureNumber::kPathFileAccessError);
  }
  channels.OpenBinary(kCopy, to);
  platform::BinaryFile& source = channels.Binary(kCopySource);
  platform::BinaryFile& copy = channels.Binary(kCopy);
  // The room counted and taken is for the length the source reports; the
  // copy goes on to its real end.
  const int64_t size = source.Length();
  std::string room_drive = to_drive;
  // The room where the destination is, which need not be where the current
  // directory is.
  if (FreeSpace(room_drive, to, static_cast<double>(size)) != Room::kEnoughRoom)
    return DropCopy(to, false);
  if (const int16_t unusable = PlaceChecks(directory, from_drive, to_drive)) {
    channels.CloseAll();
    return unusable;
  }
  // A destination that can only be read is refused before a byte of it
  // would change.
  if (!copy.writable() && (size > 0 || copy.Length() > 0)) {
    channels.CloseAll();
    platform::Fail(platform::FailureNumber::kPathFileAccessError);
  }
  // The room is taken before the first byte goes, so that a disk that fills
  // meanwhile leaves an older destination as it was.
  const platform::FileStatus older = copy.Status();
  if (!copy.Reserve(size)) return DropCopy(to, false);
  int64_t length = 0;
  bool torn = false;
  const platform::FailureNumber failure = CopyBytes(source, copy, older, size, length, torn);
  if (failure == platform::FailureNumber::kDiskFull) return DropCopy(to, torn);
  // A source that cannot be read to its end, or a write refused otherwise:
  // no part of a copy keeps the destination's name.
  if (failure != platform::FailureNumber::kNone) {
    DropCopy(to, torn);
    platform::Fail(failure);
  }
  // An older, longer destination keeps none of its tail.
  if (copy.Length() > length) copy.Truncate(length);
  channels.CloseAll();
  if (FileExists(to) != FileExistsResult::kExists) return Copy::kCopyMissing;
  CopyStamp(from, to);
  return Copy::kCopied;
}

}  // namespace

int16_t CopyFile(const std::string& source, const std::string& destination) {
  const platform::ChannelsClosedOnFailure closed_on_failure(
      platform::DosMachine::Instance().channels());
  // Both names are looked up as FileExists and the tool look names up: as
  // given, then in upper case, then without regard to case. Their upper-case
  // texts only tell whether DOS would take them for one name.
  const std::string from = CompleteSource(TrimBlanks(source));
  const std::string to = TrimBlanks(destination);
  const std::string directory = DirectoryPart(to);
  if (platform::DosUpper(from) == platform::DosUpper(to) || SameHostFile(from, to))
    return Copy::kSameFile;
  const std::string from_drive = DriveOf(from);
  if (!Listed(from_drive)) return Copy::kNoSourceDrive;
  const std::string to_drive = DriveOf(to);
  if (!Listed(to_drive)) return Copy::kNoDestinationDrive;
  if (FileExists(from) != FileExistsResult::kExists) return Copy::kNoSource;
  return CopyOpened(from, to, directory, from_drive, to_drive);
}

int16_t CheckFreeSpace(std::string& drive, double needed) {
  const std::string place = drive.size() > 2 ? drive : std::string();
  return FreeSpace(drive, place, needed);
}

int32_t OpenHandle(const std::string& name) {
  return static_cast<int16_t>(OpenForReading(name).ax);
}

void FileStamp(int16_t mode, int32_t handle, int32_t& time, int32_t& date) {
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

void CloseHandle(int32_t handle) {
  Registers in{};
  in.ax = kCloseHandle;
  in.bx = static_cast<uint16_t>(handle);
  Request(in);
}

StampParts DecodeStamp(int32_t time, int32_t date) {
  const auto t = static_cast<uint16_t>(time);
  const auto d = static_cast<uint16_t>(date);
  return {(d >> 9) + 1980, (d >> 5) & 0x0F, d & 0x1F, t >> 11, (t >> 5) & 0x3F, (t & 0x1F) * 2};
}

}  // namespace dosproc
