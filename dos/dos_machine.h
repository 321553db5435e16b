// The emulated interrupt services: the program's 64 KiB data segment, its
// names, file channels and handles, the registers of one request, and a table
// of short handlers, one a function.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "dos/register_record.h"
#include "files/channels.h"
#include "names/dos_name.h"

namespace platform {

constexpr uint16_t kCarryFlag = 0x0001;
constexpr uint16_t kDefinedFlags = 0x0FD5;

// DOS's handle table of a program: the host descriptor behind each file
// handle from 5 on. Closes the descriptors still open when it goes.
class HandleTable {
 public:
  static constexpr uint16_t kStandardHandles = 5;  // 0-4: input, output, error, aux, printer
  static constexpr uint16_t kHandles = 20;         // DOS's handle table per program

  HandleTable() { descriptors_.fill(-1); }
  ~HandleTable();
  HandleTable(const HandleTable&) = delete;
  HandleTable& operator=(const HandleTable&) = delete;

  // Returns the host descriptor behind handle (0 to 2 are the standard
  // streams' own), or -1 when handle is no open handle.
  int HostDescriptor(uint16_t handle) const;
  // Returns whether handle is an open file handle (5 and up).
  bool IsFileHandle(uint16_t handle) const;
  // Returns the lowest free file handle, or -1 when all are taken.
  int FreeHandle() const;
  // Puts the host descriptor fd behind the free file handle handle.
  void Attach(uint16_t handle, int fd) { descriptors_[handle] = fd; }
  // Closes the descriptor behind an open file handle and frees the handle.
  void Close(uint16_t handle);

 private:
  std::array<int, kHandles> descriptors_;
};

class DosMachine {
 public:
  static constexpr size_t kSegmentSize = 65536;
  static constexpr uint16_t kDataSegment = 0x1F00;

  // A fresh machine: an empty segment, no names met, no file open.
  DosMachine() = default;
  DosMachine(const DosMachine&) = delete;
  DosMachine& operator=(const DosMachine&) = delete;

  // Returns the process-wide machine that the procedures use: the one put in
  // place last, else one made on the first call.
  static DosMachine& Instance();
  // Puts machine in place as the process-wide one (nullptr: a new one is made
  // on the next call of Instance) and returns the one in place before.
  static DosMachine* Replace(DosMachine* machine);

  // The program's names, its one table of file channels, and its handles.
  DosNames& names() { return names_; }
  ChannelTable& channels() { return channels_; }
  HandleTable& handles() { return handles_; }
  const HandleTable& handles() const { return handles_; }

  // Answers one interrupt with registers. Requests it has no handler for
  // report an invalid function (carry set, ax 1) for 21h and leave the
  // registers as they are for any other interrupt.
  void Raise(uint8_t interrupt, dosproc::Registers& registers);

  // Return the segment registers in force when a request keeps them (-1 in
  // a record).
  uint16_t current_ds() const { return kDataSegment; }
  uint16_t current_es() const { return kDataSegment; }

  // Read or write bytes in the data segment; return false, and read or write
  // nothing, when the segment is not the program's or the bytes would run
  // past its end.
  bool ReadAsciiz(uint16_t segment, uint16_t offset, std::string& text) const;
  bool WriteBytes(uint16_t segment, uint16_t offset, const void* bytes, size_t count);
  bool ReadBytes(uint16_t segment, uint16_t offset, void* bytes, size_t count) const;

  // Scratch areas in the segment for names and buffers handed to the
  // services. Allocate throws kOutOfMemory when the segment is full;
  // Release gives back the area at offset, in any order.
  uint16_t Allocate(size_t count);
  void Release(uint16_t offset);
  // Returns how many bytes from offset on belong to the area given out that
  // holds offset, or 0 when no area holds it.
  size_t AreaRoom(uint16_t segment, uint16_t offset) const;

  // Returns how many requests of interrupt/function (ah) were answered.
  uint64_t RequestCount(uint8_t interrupt, uint8_t function) const;

 private:
  DosNames names_;
  ChannelTable channels_{names_};
  HandleTable handles_;
  uint8_t memory_[kSegmentSize] = {};
  static constexpr size_t kFirstFree = 0x100;
  size_t top_ = kFirstFree;
  // The areas given out and not back yet, as (offset, end), oldest first.
  std::vector<std::pair<size_t, size_t>> areas_;
  std::map<uint16_t, uint64_t> counts_;
};

}  // namespace platform
