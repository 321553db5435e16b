#include "dosproc/drives.h"

#include <algorithm>

#include "dos/dos_machine.h"
#include "dosproc/registers.h"
#include "dosproc/request.h"
#include "dosproc/segment_bytes.h"
#include "files/channels.h"
#include "host/failure.h"
#include "names/dos_name.h"
#include "names/drive_letter.h"

namespace dosproc {
namespace {

constexpr uint16_t kGetCurrentDrive = 0x1900;
constexpr uint16_t kChangeDirectory = 0x3B00;
constexpr uint16_t kGetCurrentDirectory = 0x4700;
// 47h with al 1: piece bx of the path, in pieces of cx bytes.
constexpr uint16_t kGetCurrentDirectoryPiece = 0x4701;
constexpr uint16_t kVerifyOneSector = 0x0401;
constexpr uint16_t kCylinderOneSectorOne = 0x0101;
constexpr uint16_t kNoSuchDrive = 15;
constexpr uint16_t kFirstProbed = 3;  // C
constexpr uint16_t kLastProbed = 25;  // Y
constexpr size_t kProbeBuffer = 128;
// The pieces in which a host path comes, far longer than the 64 bytes a DOS
// path takes: most paths come whole in the first.
constexpr uint16_t kPathPiece = 32768;
constexpr int kVerifyAttempts = 2;

using Drive = CheckDriveResult;
using Directory = CheckDirectoryResult;

// 1 for A.
uint16_t CurrentDriveNumber() {
  Registers in{};
  in.ax = kGetCurrentDrive;
  return static_cast<uint16_t>((Request(kDosServices, in).ax & 0xFF) + 1);
}

bool Verify(int drive) {
  Registers in{};
  in.ax = kVerifyOneSector;
  in.cx = kCylinderOneSectorOne;
  in.dx = static_cast<uint16_t>(drive);
  return !CarrySet(Request(kDiskServices, in));
}

bool ChangeTo(const std::string& path) {
  SegmentBytes asciiz(path + '\0');
  Registers in{};
  in.ax = kChangeDirectory;
  in.ds = DataSegment();
  in.dx = asciiz.offset();
  return !CarrySet(Request(kDosServices, in));
}

// The current directory as the change back takes it: without its final
// backslash, except for a root.
std::string DirectoryToReturnTo() {
  std::string directory;
  NamedCurrentDirectory(directory);
  if (directory.size() > 3) directory.pop_back();
  return directory;
}

}  // namespace

std::string DriveList() {
  std::string drives = "AB";
  for (uint16_t drive = kFirstProbed; drive <= kLastProbed; ++drive) {
    SegmentBytes buffer(std::string(kProbeBuffer, ' '));
    Registers in{};
    in.ax = kGetCurrentDirectory;
    in.dx = drive;
    in.ds = DataSegment();
    in.si = buffer.offset();
    if (Request(kDosServices, in).ax != kNoSuchDrive) drives += platform::DriveLetter(drive);
  }
  return drives;
}

namespace {

// The path of the drive's current directory piece by piece, however long,
// until a piece ends with its zero byte; false when DOS does not answer.
bool CurrentPath(uint16_t drive, std::string& path) {
  SegmentBytes buffer(std::string(kPathPiece, ' '));
  path.clear();
  for (uint32_t piece = 0; piece <= UINT16_MAX; ++piece) {
    Registers in{};
    in.ax = kGetCurrentDirectoryPiece;
    in.bx = static_cast<uint16_t>(piece);
    in.cx = kPathPiece;
    in.dx = drive;
    in.ds = DataSegment();
    in.si = buffer.offset();
    if (CarrySet(Request(kDosServices, in))) return false;
    const std::string bytes = buffer.Read();
    const size_t end = bytes.find('\0');
    path.append(bytes, 0, end);
    if (end != std::string::npos) return true;
  }
  return false;
}

}  // namespace

bool NamedCurrentDirectory(std::string& text) {
  const uint16_t drive = CurrentDriveNumber();
  std::string path;
  const bool answered = CurrentPath(drive, path);
  if (!answered) path.clear();
  const std::string root = std::string(1, platform::DriveLetter(drive)) + ":\\";
  text = path.empty() ? root : root + path + "\\";
  return answered;
}

// A directory that DOS cannot name (removed meanwhile, or a host name with a
// backslash in it) is DOS's failure to read the drive, never another
// directory's text.
std::string CurrentDirectory() {
  const platform::ChannelsClosedOnFailure closed_on_failure(
      platform::DosMachine::Instance().channels());
  std::string text;
  if (!NamedCurrentDirectory(text)) platform::Fail(platform::FailureNumber::kDiskNotReady);
  return text;
}

int16_t CheckDrive(std::string& drive) {
  drive = platform::DosUpper(drive.substr(0, 1));
  if (!Listed(drive)) return Drive::kNoSuchDrive;
  if (!platform::IsFloppy(drive[0])) return Drive::kReady;
  // The BIOS counts drives from 0 for A.
  const int bios_drive = platform::DriveNumber(drive[0]) - 1;
  for (int attempt = 0; attempt < kVerifyAttempts; ++attempt)
    if (Verify(bios_drive)) return Drive::kReady;
  return Drive::kNotReady;
}

// A path that begins with a drive letter is tested on that drive; any other
// path, on the current drive, relative to its current directory.
int16_t CheckDirectory(const std::string& path) {
  std::string directory = TrimBlanks(path);
  if (directory.empty()) return Directory::kCannotChange;
  if (directory.size() > 1 && directory.back() == '\\') directory.pop_back();
  const char given = platform::SplitDrive(directory).letter;
  const bool drive_given = given != 0;
  std::string letter(1, drive_given ? given : platform::DriveLetter(CurrentDriveNumber()));
  if (!Listed(letter)) return Directory::kNoSuchDrive;
  if (CheckDrive(letter) == Drive::kNotReady) return Directory::kDriveNotReady;
  // The change back below is DOS's; the host's directory is put back also
  // where DOS cannot name it.
  const platform::SavedCurrentDirectory saved;
  const std::string back = DirectoryToReturnTo();
  if (drive_given && directory.size() <= 2) return Directory::kUsable;
  if (!ChangeTo(directory)) return Directory::kCannotChange;
  ChangeTo(back);
  return Directory::kUsable;
}

}  // namespace dosproc
