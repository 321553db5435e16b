// The record of the ten 16-bit register words that a software interrupt takes
// and gives back.
#pragma once

#include <cstdint>

namespace platform {

struct Registers {
  uint16_t ax, bx, cx, dx, bp, si, di, flags, ds, es;
};

}  // namespace platform
