// The drive services' answers: the current drive, a drive's free space, the
// change of directory, the current directory's path as DOS answers it, in
// one piece or many, and the verify of sectors.
#include <algorithm>
#include <string>

#include "dos/dos_services.h"
#include "dos/drive_host.h"
#include "dos/free_counts.h"
#include "names/current_directory.h"

namespace platform {
namespace {

constexpr uint16_t kDirectoryAnswer = 0x0100;     // 47h: ax on success, as DOS leaves it
constexpr size_t kDosPathBuffer = 64;             // 47h: DOS's buffer
constexpr uint8_t kPathPiece = 0x01;              // 47h, al 1: one piece of the path
constexpr uint16_t kInvalidDriveAnswer = 0xFFFF;  // 36h: ax for no such drive
constexpr uint64_t kMaxCount = 0xFFFF;
constexpr uint8_t kFirstHardDisk = 0x80;  // the BIOS unit behind drive C
constexpr uint8_t kBiosBadCommand = 0x01;
constexpr uint8_t kBiosNotReady = 0x80;

// Piece bx of the path in pieces of the buffer's length: the bytes from
// bx x length on, with a zero byte where the path ends inside the buffer,
// else the buffer full. The whole buffer must lie in the area that holds
// ds:si.
void WritePathPiece(DosMachine& machine, dosproc::Registers& r, const std::string& text,
                    size_t buffer) {
  const size_t area = machine.AreaRoom(r.ds, r.si);
  if (area != 0 && buffer > area) return SetError(r, kDosInvalidAddress);
  const uint64_t start = uint64_t{r.bx} * buffer;
  if (start > text.size()) return SetError(r, kDosPathNotFound);
  std::string piece = text.substr(start, buffer);
  if (piece.size() < buffer) piece.push_back('\0');
  if (!machine.WriteBytes(r.ds, r.si, piece.data(), piece.size()))
    return SetError(r, kDosInvalidAddress);
  r.ax = kDirectoryAnswer;
  ClearCarry(r);
}

}  // namespace

void GetCurrentDrive(DosMachine&, dosproc::Registers& r) {
  r.ax = static_cast<uint16_t>((r.ax & 0xFF00) | CurrentDriveIndex());
}

// dl: the drive; a name in ds:si (ds 0: none, as DOS's own request has it)
// picks the place on the drive whose room is counted.
void GetFreeSpace(DosMachine& machine, dosproc::Registers& r) {
  std::string place;
  if (r.ds != 0 && !machine.ReadAsciiz(r.ds, r.si, place)) place.clear();
  DriveRoom room;
  if (!FindDriveRoom(machine.names(), LowByte(r.dx), place, room)) {
    r.ax = kInvalidDriveAnswer;
    return;
  }
  const FreeCounts counts = FillFreeCounts(room.free_bytes);
  const uint64_t cluster = counts.bytes_per_sector * counts.sectors_per_cluster;
  const uint64_t total = room.total_bytes / cluster;
  r.ax = static_cast<uint16_t>(counts.sectors_per_cluster);
  r.bx = static_cast<uint16_t>(counts.clusters);
  r.cx = static_cast<uint16_t>(counts.bytes_per_sector);
  r.dx = static_cast<uint16_t>(total > kMaxCount ? kMaxCount : total);
}

void ChangeDirectory(DosMachine& machine, dosproc::Registers& r) {
  std::string name;
  if (!machine.ReadAsciiz(r.ds, r.dx, name)) return SetError(r, kDosInvalidAddress);
  const HostName host = machine.names().Resolve(name);
  if (host.error != 0) return SetError(r, ChangeDirectoryError(host.error));
  if (!host.exists) return SetError(r, kDosPathNotFound);
  if (const int error = ChangeHostDirectory(host.path))
    return SetError(r, ChangeDirectoryError(error));
  ClearCarry(r);
}

// dl: the drive; ds:si receives the ASCIIZ path, in DOS's buffer of 64
// bytes, or in a longer one whose length cx names (cx 0: DOS's). Never past
// the end of the area that holds ds:si: a cx left over from another request
// does not stretch a 64-byte buffer. A path that does not fit, or that DOS
// cannot name, is "path not found" and nothing is written. With al 1, a path
// of any length comes in pieces of the buffer's length, piece bx each time.
void GetCurrentDirectory(DosMachine& machine, dosproc::Registers& r) {
  std::string text;
  uint16_t error = 0;
  if (!CurrentDirectoryText(LowByte(r.dx), text, error)) return SetError(r, error);
  size_t buffer = std::max<size_t>(r.cx, kDosPathBuffer);
  if (LowByte(r.ax) == kPathPiece) return WritePathPiece(machine, r, text, buffer);
  if (const size_t area = machine.AreaRoom(r.ds, r.si); area != 0) buffer = std::min(buffer, area);
  if (text.size() + 1 > buffer) return SetError(r, kDosPathNotFound);
  if (!machine.WriteBytes(r.ds, r.si, text.c_str(), text.size() + 1))
    return SetError(r, kDosInvalidAddress);
  r.ax = kDirectoryAnswer;
  ClearCarry(r);
}

// al sectors on unit dl: the first hard disk always answers, a floppy unit
// when it holds a medium.
void VerifySectors(DosMachine&, dosproc::Registers& r) {
  const uint8_t unit = LowByte(r.dx);
  if (unit == kFirstHardDisk || (unit <= 1 && FloppyReady(unit))) {
    r.ax = LowByte(r.ax);
    return ClearCarry(r);
  }
  r.flags |= kCarryFlag;
  r.ax = static_cast<uint16_t>((unit <= 1 ? kBiosNotReady : kBiosBadCommand) << 8);
}

}  // namespace platform
