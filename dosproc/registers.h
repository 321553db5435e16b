// The register record, the software-interrupt call, and the existence test.
//
// The contract of the procedure library (this header, drives.h, copy_file.h
// and segment_bytes.h):
// - The procedures return result codes; a failure that DOS would end the
//   program with is thrown as platform::Failure (host/failure.h), a
//   std::exception whose what() is the failure's text. Each declaration
//   says which can throw and what; any of them throws 7 "Out of memory"
//   when the data segment has no room left for its names and buffers.
// - A throw leaves no file channel of the program open: every channel is
//   closed before the failure leaves the library, so the next call works.
//   Between calls the library holds no file descriptor of its own.
// - The library is not thread-safe: the procedures share one emulated DOS
//   machine (its data segment, channels and handles), and CheckDirectory,
//   also within CopyFile, changes the process's current directory for the
//   length of the call. Call it from one thread at a time.
#pragma once

#include <cstdint>
#include <string>

// Registers, the record of ten 16-bit register words: ax, bx, cx, dx, bp,
// si, di, flags, ds, es (declared beside the DOS machine that takes it too).
#include "dos/register_record.h"

namespace dosproc {

// Raises interrupt `number` with the registers of `in` and stores what the
// interrupt left in `out`. A number outside 0 to 255 becomes -1 and nothing
// else happens. A segment of -1 (FFFFh) in `in` keeps its current value.
// Names and buffers go in the data segment through SegmentBytes; a request
// writes no more than the buffer it names (64 bytes for 47h, or the longer
// length in cx), and never past the end of the SegmentBytes that holds the
// address, whatever cx still holds. 47h with al 1 gives a path of any length
// in pieces of the buffer's length, piece bx each time. Throws what
// DOS's critical error would end the program with: kDiskNotReady for a name
// on drive A or B, the device's failure (kDeviceIoError, kDiskMediaError,
// ...) when the host cannot read a directory on the way.
void CallInterrupt(int16_t& number, const Registers& in, Registers& out);

// What FileExists returns.
struct FileExistsResult {
  static constexpr int16_t kExists = 0;     // a file or a directory of that name
  static constexpr int16_t kNotFound = 10;  // nothing of that name
};

// Asks DOS for the attributes of name; returns kExists when something of that
// name exists (a file or a directory), kNotFound when not. Throws
// kDiskNotReady for a name on drive A or B, and a device's failure met on
// the way.
int16_t FileExists(const std::string& name);

// The program's data segment, where names and buffers handed to DOS live.
uint16_t DataSegment();

}  // namespace dosproc
