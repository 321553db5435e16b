#include "dosproc/registers.h"

#include "dosproc/request.h"
#include "platform/dos_machine.h"

namespace dosproc {
namespace {

constexpr uint16_t kKeepSegment = 0xFFFF;
constexpr uint16_t kGetAttributes = 0x4300;

}  // namespace

uint16_t DataSegment() {
  return platform::DosMachine::kDataSegment;
}

void CallInterrupt(int16_t& number, const Registers& in, Registers& out) {
  if (number < 0 || number > 255) {
    number = -1;
    return;
  }
  platform::DosMachine& machine = platform::DosMachine::Instance();
  platform::CpuRegisters cpu{in.ax,
                             in.bx,
                             in.cx,
                             in.dx,
                             in.bp,
                             in.si,
                             in.di,
                             static_cast<uint16_t>(in.flags & platform::kDefinedFlags),
                             in.ds == kKeepSegment ? machine.current_ds() : in.ds,
                             in.es == kKeepSegment ? machine.current_es() : in.es};
  machine.Raise(static_cast<uint8_t>(number), cpu);
  out =
      Registers{cpu.ax, cpu.bx, cpu.cx, cpu.dx, cpu.bp, cpu.si, cpu.di, cpu.flags, cpu.ds, cpu.es};
}

int16_t FileExists(const std::string& name) {
  Registers in{};
  platform::SegmentBuffer asciiz(name, true);
  in.ax = kGetAttributes;
  in.ds = DataSegment();
  in.dx = asciiz.offset();
  return CarrySet(Request(kDosServices, in)) ? FileExistsResult::kNotFound
                                             : FileExistsResult::kExists;
}

}  // namespace dosproc
