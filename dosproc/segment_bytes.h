// Bytes in the program's data segment, for the requests that take a name or
// a buffer there (DOS's ds:dx and ds:si).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace dosproc {

// A stretch of the data segment that holds a copy of some bytes: a name as
// DOS takes it (its text and a zero byte), or a buffer for a service to fill.
// Hand segment() and offset() to CallInterrupt in ds and dx (or si), then
// read what the service left. The stretch is given back when the object goes
// out of scope; a request never writes past the size the request names
// (64 bytes for 47h), nor past the end of the stretch.
//
//   dosproc::SegmentBytes buffer(std::string(64, ' '));
//   dosproc::Registers in{}, out{};
//   in.ax = 0x4700;  // get current directory of the current drive
//   in.ds = buffer.segment();
//   in.si = buffer.offset();
//   int16_t number = 0x21;
//   dosproc::CallInterrupt(number, in, out);
//   if ((out.flags & 1) == 0) path = buffer.ReadAsciiz();
class SegmentBytes {
 public:
  // Places a copy of bytes in the segment. Throws kOutOfMemory when the
  // segment has no room left for them.
  explicit SegmentBytes(const std::string& bytes);
  ~SegmentBytes();
  SegmentBytes(const SegmentBytes&) = delete;
  SegmentBytes& operator=(const SegmentBytes&) = delete;

  // Returns the data segment, for ds or es.
  uint16_t segment() const;
  // Returns where the bytes start in it, for dx, si or bx.
  uint16_t offset() const { return offset_; }
  // Returns the length of the stretch.
  size_t size() const { return size_; }

  // Returns the bytes there now, all of them.
  std::string Read() const;
  // Returns the bytes there now up to the first zero byte, or all of them.
  std::string ReadAsciiz() const;
  // Puts bytes at the start of the stretch; bytes past its end are dropped.
  void Write(const std::string& bytes);

 private:
  uint16_t offset_;
  size_t size_;
};

}  // namespace dosproc
