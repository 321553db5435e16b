// The register record, the software-interrupt call, and the existence test.
#pragma once

#include <cstdint>
#include <string>

#include "platform/registers.h"

namespace dosproc {

// The record of ten 16-bit register words: ax, bx, cx, dx, bp, si, di,
// flags, ds, es.
using Registers = platform::Registers;

// Raises interrupt `number` with the registers of `in` and stores what the
// interrupt left in `out`. A number outside 0 to 255 becomes -1 and nothing
// else happens. A segment of -1 (FFFFh) in `in` keeps its current value.
void CallInterrupt(int16_t& number, const Registers& in, Registers& out);

// What FileExists returns.
struct FileExistsResult {
  static constexpr int16_t kExists = 0;     // a file or a directory of that name
  static constexpr int16_t kNotFound = 10;  // nothing of that name
};

// Asks DOS for the attributes of name; returns kExists when something of that
// name exists (a file or a directory), kNotFound when not.
int16_t FileExists(const std::string& name);

// The program's data segment, where names and buffers handed to DOS live.
uint16_t DataSegment();

}  // namespace dosproc
