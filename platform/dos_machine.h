// The emulated interrupt services: the program's 64 KiB data segment, the
// registers of one request, and a table of short handlers, one a function.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace platform {

struct CpuRegisters {
  uint16_t ax, bx, cx, dx, bp, si, di, flags, ds, es;
};

constexpr uint16_t kCarryFlag = 0x0001;
constexpr uint16_t kDefinedFlags = 0x0FD5;

class DosMachine {
 public:
  static constexpr size_t kSegmentSize = 65536;
  static constexpr uint16_t kDataSegment = 0x1F00;

  static DosMachine& Instance();

  // Answers one interrupt. Requests it has no handler for report an invalid
  // function (carry set, ax 1) for 21h and leave the registers as they are
  // for any other interrupt.
  void Raise(uint8_t interrupt, CpuRegisters& registers);

  // The segment registers in force when a request keeps them (-1 in a record).
  uint16_t current_ds() const { return kDataSegment; }
  uint16_t current_es() const { return kDataSegment; }

  // Bytes in the data segment. False when the segment is not the program's or
  // the bytes would run past its end; nothing is read or written then.
  bool ReadAsciiz(uint16_t segment, uint16_t offset, std::string& text) const;
  bool WriteBytes(uint16_t segment, uint16_t offset, const void* bytes, size_t count);
  bool ReadBytes(uint16_t segment, uint16_t offset, void* bytes, size_t count) const;

  // A stack of scratch areas in the segment for names and buffers handed to
  // the services; Release gives back the most recent one.
  uint16_t Allocate(size_t count);
  void Release(uint16_t offset);

  // How many requests of interrupt/function (ah) were answered.
  uint64_t RequestCount(uint8_t interrupt, uint8_t function) const;

 private:
  DosMachine() = default;
  uint8_t memory_[kSegmentSize] = {};
  size_t top_ = 0x100;
  std::map<uint16_t, uint64_t> counts_;
};

// Fills a scratch area with a copy of bytes (plus a zero byte when asked) and
// gives it back when it goes out of scope.
class SegmentBuffer {
 public:
  explicit SegmentBuffer(const std::string& bytes, bool zero_terminated = false);
  ~SegmentBuffer();
  SegmentBuffer(const SegmentBuffer&) = delete;
  SegmentBuffer& operator=(const SegmentBuffer&) = delete;

  uint16_t offset() const { return offset_; }
  // The bytes now in the area.
  std::string Contents() const;

 private:
  uint16_t offset_;
  size_t size_;
};

}  // namespace platform
