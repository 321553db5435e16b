// The record of the ten 16-bit register words that a software interrupt takes
// and gives back: the procedure library's Registers (dosproc/registers.h,
// CallInterrupt), declared here, below the library, because the emulated DOS
// machine that answers its interrupts works on it too. One record, one name.
#pragma once

#include <cstdint>

namespace dosproc {

// ax, bx, cx, dx, bp, si, di, flags, ds, es.
struct Registers {
  uint16_t ax, bx, cx, dx, bp, si, di, flags, ds, es;
};

}  // namespace dosproc
