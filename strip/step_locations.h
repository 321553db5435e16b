// The location each step of the run reports when it fails: one table.
#pragma once

#include <cstdint>

namespace strip {

enum StepLocation : uint32_t {
  kStepStart = 0x1A2F'0010,
  kStepFindFile = 0x1A2F'00C4,
  kStepOpenInput = 0x1A2F'0112,
  kStepOpenWork = 0x1A2F'0139,
  kStepFilter = 0x1A2F'01D8,
  kStepCloseFiles = 0x1A2F'0247,
  kStepRenameInput = 0x1A2F'0262,
  kStepRenameWork = 0x1A2F'0287,
};

}  // namespace strip
