// CallInterrupt with registers from the input, and bytes of the input placed
// in the data segment so that ds:dx and ds:si can point at names. Address
// and undefined-behaviour checks catch any touch outside the segment; on top:
// a number outside 0 to 255 becomes -1 and changes nothing, the segment
// registers come back as handed in (-1 meaning the current one), only
// defined flags come back, a request whose segments are not the program's
// leaves the segment's bytes alone, and nothing raises but failure 71 for
// drives A and B. Runs inside a temporary directory, and puts back what a
// request may change: the current directory, the break keys, open handles.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "dos/dos_machine.h"
#include "dosproc/registers.h"
#include "dosproc/segment_bytes.h"
#include "host/break_keys.h"
#include "host/failure.h"
#include "support/require.h"
#include "support/temp_tree.h"

namespace {

using fuzz::Require;
using platform::DosMachine;

constexpr size_t kHeader = 2 + sizeof(dosproc::Registers) + 1;
constexpr size_t kMaxSegmentBytes = 4096;
constexpr uint16_t kKeepSegment = 0xFFFF;
constexpr int16_t kDosServices = 0x21;
constexpr uint16_t kOpenHandle = 0x3D, kCloseHandle = 0x3E;

// Bits of the option byte: point a register at the bytes placed in the segment.
constexpr uint8_t kDxAtBytes = 1, kSiAtBytes = 2, kDsIsData = 4, kEsIsData = 8;

struct Request {
  int16_t number;
  dosproc::Registers in;
};

// The header, zeros where the input is shorter.
Request Decode(const uint8_t* input, size_t size, uint16_t bytes_offset) {
  uint8_t data[kHeader] = {};
  std::memcpy(data, input, std::min(size, kHeader));
  Request request;
  std::memcpy(&request.number, data, 2);
  std::memcpy(&request.in, data + 2, sizeof request.in);
  const uint8_t options = data[kHeader - 1];
  if (options & kDxAtBytes) request.in.dx = static_cast<uint16_t>(bytes_offset + (data[2] & 15));
  if (options & kSiAtBytes) request.in.si = static_cast<uint16_t>(bytes_offset + (data[3] & 15));
  if (options & kDsIsData) request.in.ds = dosproc::DataSegment();
  if (options & kEsIsData) request.in.es = dosproc::DataSegment();
  return request;
}

using Segment = std::array<uint8_t, DosMachine::kSegmentSize>;

// Copies of the segment before and after a request, kept from one input to
// the next.
Segment& Before() {
  static Segment bytes;
  return bytes;
}
Segment& After() {
  static Segment bytes;
  return bytes;
}

void CopySegment(Segment& into) {
  DosMachine::Instance().ReadBytes(DosMachine::kDataSegment, 0, into.data(), into.size());
}

uint16_t Effective(uint16_t segment) {
  return segment == kKeepSegment ? dosproc::DataSegment() : segment;
}

bool SameRegisters(const dosproc::Registers& a, const dosproc::Registers& b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

void CheckOutOfRange(int16_t number, const dosproc::Registers& out,
                     const dosproc::Registers& before) {
  Require(number == -1, "a number outside 0 to 255 becomes -1");
  Require(SameRegisters(out, before), "a number outside 0 to 255 changes no register");
}

void CheckAnswered(const Request& request, int16_t number, const dosproc::Registers& out) {
  Require(number == request.number, "a number in range stays as it was");
  Require(out.ds == Effective(request.in.ds) && out.es == Effective(request.in.es),
          "the segment registers come back as handed in");
  Require((out.flags & ~platform::kDefinedFlags) == 0, "only defined flags come back");
}

// A handle the request opened is closed again, so every input starts with
// the same free handles.
void CloseOpened(const Request& request, const dosproc::Registers& out) {
  if (request.number != kDosServices || (request.in.ax >> 8) != kOpenHandle) return;
  if (out.flags & platform::kCarryFlag) return;
  dosproc::Registers close_in{}, close_out{};
  close_in.ax = kCloseHandle << 8;
  close_in.bx = out.ax;
  int16_t number = kDosServices;
  dosproc::CallInterrupt(number, close_in, close_out);
  Require((close_out.flags & platform::kCarryFlag) == 0, "a handle just opened closes");
}

void Call(const Request& request) {
  const bool outside = Effective(request.in.ds) != dosproc::DataSegment() &&
                       Effective(request.in.es) != dosproc::DataSegment();
  if (outside) CopySegment(Before());
  dosproc::Registers out;
  std::memset(&out, 0xA5, sizeof out);
  const dosproc::Registers untouched = out;
  int16_t number = request.number;
  dosproc::CallInterrupt(number, request.in, out);
  if (request.number < 0 || request.number > 255)
    CheckOutOfRange(number, out, untouched);
  else
    CheckAnswered(request, number, out);
  CloseOpened(request, out);
  if (!outside) return;
  CopySegment(After());
  Require(Before() == After(), "a request outside the segment leaves it alone");
}

void CallCatching(const Request& request) {
  try {
    Call(request);
  } catch (const platform::Failure& failure) {
    Require(failure.number == platform::FailureNumber::kDiskNotReady,
            "a request raises nothing but failure 71");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::InTempTree tree({"PROG.BAS", "Sub/", "Sub/File.BAS", "Game.Bas"});
  const size_t count = size > kHeader ? std::min(size - kHeader, kMaxSegmentBytes) : 0;
  const dosproc::SegmentBytes bytes(
      std::string(reinterpret_cast<const char*>(data) + size - count, count) + '\0');
  CallCatching(Decode(data, size, bytes.offset()));
  if (platform::BreakKeysSuppressed()) platform::RestoreBreakKeys();
  return 0;
}
