#include "dos/dos_machine.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>

#include "dos/dos_services.h"
#include "host/failure.h"

namespace platform {
namespace {

constexpr uint8_t kDosInterrupt = 0x21;
constexpr uint8_t kDiskInterrupt = 0x13;

struct Service {
  uint8_t interrupt;
  uint8_t function;  // ah
  ServiceHandler handler;
};

// Every request the program makes, and who answers it.
constexpr Service kServices[] = {
    {kDosInterrupt, 0x19, GetCurrentDrive},   {kDosInterrupt, 0x30, GetVersion},
    {kDosInterrupt, 0x33, BreakFlag},         {kDosInterrupt, 0x36, GetFreeSpace},
    {kDosInterrupt, 0x3B, ChangeDirectory},   {kDosInterrupt, 0x3D, OpenFileHandle},
    {kDosInterrupt, 0x3E, CloseFileHandle},   {kDosInterrupt, 0x43, FileAttributes},
    {kDosInterrupt, 0x44, DeviceInformation}, {kDosInterrupt, 0x47, GetCurrentDirectory},
    {kDosInterrupt, 0x57, FileDateTime},      {kDiskInterrupt, 0x04, VerifySectors},
};

uint16_t CountKey(uint8_t interrupt, uint8_t function) {
  return static_cast<uint16_t>(interrupt << 8 | function);
}

// The machine put in place, and the one made on first use.
DosMachine* in_place = nullptr;
std::unique_ptr<DosMachine> made;

}  // namespace

HandleTable::~HandleTable() {
  for (uint16_t handle = kStandardHandles; handle < kHandles; ++handle)
    if (IsFileHandle(handle)) Close(handle);
}

int HandleTable::HostDescriptor(uint16_t handle) const {
  if (handle <= 2) return handle;
  return IsFileHandle(handle) ? descriptors_[handle] : -1;
}

bool HandleTable::IsFileHandle(uint16_t handle) const {
  return handle >= kStandardHandles && handle < kHandles && descriptors_[handle] >= 0;
}

int HandleTable::FreeHandle() const {
  for (uint16_t handle = kStandardHandles; handle < kHandles; ++handle)
    if (descriptors_[handle] < 0) return handle;
  return -1;
}

void HandleTable::Close(uint16_t handle) {
  close(descriptors_[handle]);
  descriptors_[handle] = -1;
}

DosMachine& DosMachine::Instance() {
  if (in_place == nullptr) {
    made = std::make_unique<DosMachine>();
    in_place = made.get();
  }
  return *in_place;
}

DosMachine* DosMachine::Replace(DosMachine* machine) {
  DosMachine* before = in_place;
  in_place = machine;
  return before;
}

void DosMachine::Raise(uint8_t interrupt, dosproc::Registers& registers) {
  const uint8_t function = HighByte(registers.ax);
  for (const Service& service : kServices) {
    if (service.interrupt != interrupt || service.function != function) continue;
    ++counts_[CountKey(interrupt, function)];
    service.handler(*this, registers);
    return;
  }
  if (interrupt == kDosInterrupt) SetError(registers, kDosInvalidFunction);
}

bool DosMachine::ReadAsciiz(uint16_t segment, uint16_t offset, std::string& text) const {
  if (segment != kDataSegment) return false;
  const void* end = std::memchr(memory_ + offset, 0, kSegmentSize - offset);
  if (end == nullptr) return false;
  text.assign(reinterpret_cast<const char*>(memory_ + offset),
              static_cast<const uint8_t*>(end) - (memory_ + offset));
  return true;
}

bool DosMachine::WriteBytes(uint16_t segment, uint16_t offset, const void* bytes, size_t count) {
  if (segment != kDataSegment || count > kSegmentSize - offset) return false;
  std::memcpy(memory_ + offset, bytes, count);
  return true;
}

bool DosMachine::ReadBytes(uint16_t segment, uint16_t offset, void* bytes, size_t count) const {
  if (segment != kDataSegment || count > kSegmentSize - offset) return false;
  std::memcpy(bytes, memory_ + offset, count);
  return true;
}

uint16_t DosMachine::Allocate(size_t count) {
  if (count >= kSegmentSize - top_) Fail(FailureNumber::kOutOfMemory);
  const size_t offset = top_;
  top_ += std::max<size_t>(count, 1);  // every area has an offset of its own
  areas_.emplace_back(offset, top_);
  return static_cast<uint16_t>(offset);
}

// The room above the newest area still in use is free again.
void DosMachine::Release(uint16_t offset) {
  for (auto area = areas_.rbegin(); area != areas_.rend(); ++area) {
    if (area->first != offset) continue;
    areas_.erase(std::next(area).base());
    break;
  }
  top_ = areas_.empty() ? kFirstFree : areas_.back().second;
}

size_t DosMachine::AreaRoom(uint16_t segment, uint16_t offset) const {
  if (segment != kDataSegment) return 0;
  for (const auto& [start, end] : areas_)
    if (offset >= start && offset < end) return end - offset;
  return 0;
}

uint64_t DosMachine::RequestCount(uint8_t interrupt, uint8_t function) const {
  auto found = counts_.find(CountKey(interrupt, function));
  return found == counts_.end() ? 0 : found->second;
}

}  // namespace platform
