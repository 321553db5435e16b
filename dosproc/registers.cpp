#include "dosproc/registers.h"

#include "dos/dos_machine.h"
#include "dosproc/request.h"
#include "dosproc/segment_bytes.h"
#include "files/channels.h"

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
  const platform::ChannelsClosedOnFailure closed_on_failure(machine.channels());
  // A copy, so that in and out may be the same record.
  Registers cpu = in;
  cpu.flags &= platform::kDefinedFlags;
  if (cpu.ds == kKeepSegment) cpu.ds = machine.current_ds();
  if (cpu.es == kKeepSegment) cpu.es = machine.current_es();
  machine.Raise(static_cast<uint8_t>(number), cpu);
  out = cpu;
}

int16_t FileExists(const std::string& name) {
  Registers in{};
  SegmentBytes asciiz(name + '\0');
  in.ax = kGetAttributes;
  in.ds = DataSegment();
  in.dx = asciiz.offset();
  return CarrySet(Request(kDosServices, in)) ? FileExistsResult::kNotFound
                                             : FileExistsResult::kExists;
}

}  // namespace dosproc
