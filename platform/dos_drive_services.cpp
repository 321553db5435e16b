// The current directory's path as DOS answers it, in one piece or many.
#include <algorithm>
#include <string>

#include "platform/current_directory.h"
#include "platform/dos_services.h"

namespace platform {
namespace {

constexpr uint16_t kDirectoryAnswer = 0x0100;  // 47h: ax on success, as DOS leaves it
constexpr size_t kDosPathBuffer = 64;          // 47h: DOS's buffer
constexpr uint8_t kPathPiece = 0x01;           // 47h, al 1: one piece of the path

// Piece bx of the path in pieces of the buffer's length: the bytes from
// bx x length on, with a zero byte where the path ends inside the buffer,
// else the buffer full. The whole buffer must lie in the area that holds
// ds:si.
void WritePathPiece(DosMachine& machine, Registers& r, const std::string& text, size_t buffer) {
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

// dl: the drive; ds:si receives the ASCIIZ path, in DOS's buffer of 64
// bytes, or in a longer one whose length cx names (cx 0: DOS's). Never past
// the end of the area that holds ds:si: a cx left over from another request
// does not stretch a 64-byte buffer. A path that does not fit, or that DOS
// cannot name, is "path not found" and nothing is written. With al 1, a path
// of any length comes in pieces of the buffer's length, piece bx each time.
void GetCurrentDirectory(DosMachine& machine, Registers& r) {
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

}  // namespace platform
