#include "dosproc/segment_bytes.h"

#include <algorithm>

#include "dos/dos_machine.h"

namespace dosproc {

SegmentBytes::SegmentBytes(const std::string& bytes)
    : offset_(platform::DosMachine::Instance().Allocate(bytes.size())), size_(bytes.size()) {
  Write(bytes);
}

SegmentBytes::~SegmentBytes() {
  platform::DosMachine::Instance().Release(offset_);
}

uint16_t SegmentBytes::segment() const {
  return platform::DosMachine::kDataSegment;
}

std::string SegmentBytes::Read() const {
  std::string bytes(size_, '\0');
  platform::DosMachine::Instance().ReadBytes(segment(), offset_, bytes.data(), size_);
  return bytes;
}

std::string SegmentBytes::ReadAsciiz() const {
  std::string bytes = Read();
  bytes.resize(std::min(bytes.find('\0'), bytes.size()));
  return bytes;
}

void SegmentBytes::Write(const std::string& bytes) {
  platform::DosMachine::Instance().WriteBytes(segment(), offset_, bytes.data(),
                                              std::min(bytes.size(), size_));
}

}  // namespace dosproc
