// What every procedure does around a request: raise it, read the carry, and
// trim the blanks of a name it was given.
#pragma once

#include <cstdint>
#include <string>

#include "dosproc/registers.h"

namespace dosproc {

constexpr int16_t kDosServices = 0x21;
constexpr int16_t kDiskServices = 0x13;

// Raises interrupt with the registers of in and returns the registers it
// leaves.
Registers Request(int16_t interrupt, const Registers& in);

// Returns whether the request left the carry set, DOS's sign of a failure.
inline bool CarrySet(const Registers& r) {
  return (r.flags & 0x0001) != 0;
}

// Returns text without its leading and trailing blanks (20h only).
std::string TrimBlanks(const std::string& text);

// Returns whether letter is one of the drive letters DriveList gives.
bool Listed(const std::string& letter);

// Puts CurrentDirectory's text into text; returns false (and gives the root)
// when DOS cannot name the directory.
bool NamedCurrentDirectory(std::string& text);

}  // namespace dosproc
