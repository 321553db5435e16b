#include "dosproc/drives.h"

#include <algorithm>

#include "dosproc/registers.h"
#include "dosproc/request.h"
#include "dosproc/segment_bytes.h"
#include "platform/dos_machine.h"
#include "platform/dos_name.h"
#include "platform/drive_letter.h"

namespace dosproc {
namespace {

constexpr uint16_t kGetCurrentDrive = 0x1900;
constexpr uint16_t kChangeDirectory = 0x3B00;
constexpr uint16_t kGetCurrentDirectory = 0x4700;
constexpr uint16_t kVerifyOneSector = 0x0401;
constexpr uint16_t kCylinderOneSectorOne = 0x0101;
constexpr uint16_t kNoSuchDrive = 15;
constexpr uint16_t kFirstProbed = 3;  // C
constexpr uint16_t kLastProbed = 25;  // Y
constexpr size_t kProbeBuffer = 128;
// The longest text a string holds, and its zero byte: a host path can be far
// longer than the 64 bytes a DOS path takes. The request names this length
// in cx; without it the service writes at most DOS's 64 bytes.
constexpr size_t kPathBuffer = 32768;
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
  std::string directory = CurrentDirectory();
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

bool NamedCurrentDirectory(std::string& text) {
  const uint16_t drive = CurrentDriveNumber();
  SegmentBytes buffer(std::string(kPathBuffer, ' '));
  Registers in{};
  in.ax = kGetCurrentDirectory;
  in.cx = static_cast<uint16_t>(kPathBuffer);
  in.dx = drive;
  in.ds = DataSegment();
  in.si = buffer.offset();
  const bool answered = !CarrySet(Request(kDosServices, in));
  std::string path = answered ? buffer.Read() : std::string();
  path.resize(std::min(path.find('\0'), path.size()));
  const std::string root = std::string(1, platform::DriveLetter(drive)) + ":\\";
  text = path.empty() ? root : root + path + "\\";
  return answered;
}

// A directory that DOS cannot name (removed meanwhile, or a host name with a
// backslash in it) gives the drive's root, not a row of blanks.
std::string CurrentDirectory() {
  std::string text;
  NamedCurrentDirectory(text);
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
