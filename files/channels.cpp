// The channel table, shared by every host: its numbers, what each channel
// is open as, and their closing; and the deletion of a file.
#include "files/channels.h"

#include "files/channel_host.h"
#include "host/failure.h"
#include "host/host_error.h"
#include "names/directory.h"

namespace platform {
namespace {

using enum FailureNumber;

bool InTable(ChannelNumber number) {
  const int value = static_cast<int>(number);
  // Channel numbers start at 1, so 0 and 17 are both out of the table. At and IsOpen test here
  // before they use number - 1 as an index: channel 1 is slots_[0], channel 16 is slots_[15].
  return value >= 1 && value <= ChannelTable::kChannels;
}

}  // namespace

int64_t ChannelFile::Length() const {
  return LengthOf(fd_, HostStep::kOther);
}

// A closed slot would fall through to binary, so HasOpen passes over closed slots before it asks.
const ChannelFile& ChannelTable::Slot::file() const {
  if (mode == Mode::kInput) return input;
  if (mode == Mode::kOutput) return output;
  return binary;
}

bool ChannelTable::HasOpen(uint64_t device, uint64_t inode) const {
  for (const Slot& slot : slots_) {
    if (slot.mode == Mode::kClosed) continue;
    const ChannelFile& file = slot.file();
    // A comparison, or a standard output that could not be had, is open with descriptor -1 and
    // identity 0, 0. The descriptor test keeps such a channel from matching as a file.
    if (file.fd_ >= 0 && file.device_ == device && file.inode_ == inode) return true;
  }
  return false;
}

ChannelTable::Slot& ChannelTable::At(ChannelNumber number) {
  if (!InTable(number)) Fail(kBadFileNumber);
  return slots_[static_cast<size_t>(number) - 1];
}

bool ChannelTable::IsOpen(ChannelNumber number) const {
  // A number out of the table is simply not open; unlike At, this raises nothing.
  return InTable(number) && slots_[static_cast<size_t>(number) - 1].mode != Mode::kClosed;
}

// The openers call this before they ask the host for a descriptor, so a refused number leaves none
// to close. The slot stays closed until an OpenAs method sets its mode.
ChannelTable::Slot& ChannelTable::Free(ChannelNumber number) {
  Slot& slot = At(number);
  if (slot.mode != Mode::kClosed) Fail(kFileAlreadyOpen);
  return slot;
}

TextInput& ChannelTable::OpenAsInput(Slot& slot, int fd, uint64_t device, uint64_t inode) {
  slot.input.Attach(fd, device, inode, input_worker_);
  slot.mode = Mode::kInput;
  return slot.input;
}

TextOutput& ChannelTable::OpenAsOutput(Slot& slot, int fd, uint64_t device, uint64_t inode) {
  slot.output.Attach(fd, device, inode, output_worker_);
  slot.mode = Mode::kOutput;
  return slot.output;
}

BinaryFile& ChannelTable::OpenAsBinary(Slot& slot, int fd, uint64_t device, uint64_t inode) {
  // A fresh BinaryFile puts the position back to 0 and the flags to their defaults, which Open
  // does not touch. OpenBinary sets the flags afterwards.
  slot.binary = BinaryFile();
  slot.binary.Open(fd, device, inode);
  slot.mode = Mode::kBinary;
  return slot.binary;
}

void ChannelTable::OpenInput(ChannelNumber number, const std::string& dos_name, InputUse use) {
  const Directory directory(names_, dos_name);
  OpenInput(number, directory, SplitDosName(dos_name).component, use);
}

void ChannelTable::AttachOutput(ChannelNumber number, int fd, uint64_t device, uint64_t inode) {
  // TryClose reads lent_ to leave fd open. HasOpen still finds the file, as its descriptor and
  // identity are kept.
  OpenAsOutput(Free(number), fd, device, inode).lent_ = true;
}

void ChannelTable::AttachComparison(ChannelNumber number, int compared_fd) {
  OpenAsOutput(Free(number), -1, 0, 0).CompareWith(compared_fd);
}

void ChannelTable::Close(ChannelNumber number) {
  // The slot is already closed when the failure is raised, so closing it again does nothing.
  if (const FailureNumber failure = TryClose(At(number)); failure != kNone) Fail(failure);
}

void ChannelTable::CloseQuietly(ChannelNumber number) noexcept {
  TryClose(At(number));
}

// Every channel is closed; the first failure is raised after.
void ChannelTable::CloseAll() {
  FailureNumber first_failure = kNone;
  for (Slot& slot : slots_) {
    const FailureNumber failure = TryClose(slot);
    // If channels 2 and 5 both fail, channel 2's failure is kept and the loop still reaches
    // channel 16.
    if (first_failure == kNone) first_failure = failure;
  }
  if (first_failure != kNone) Fail(first_failure);
}

void ChannelTable::CloseAllQuietly() noexcept {
  for (Slot& slot : slots_) TryClose(slot);
}

// The descriptor is closed even when the last write fails; that failure
// wins. A read ahead is waited for and left unseen.
FailureNumber ChannelTable::TryClose(Slot& slot) {
  FailureNumber failure = kNone;
  int fd = -1;
  switch (slot.mode) {
    case Mode::kClosed:
      return kNone;
    case Mode::kInput:
      // The wait comes before the descriptor is closed, since a read ahead may still be using it.
      slot.input.Settle();
      fd = slot.input.fd_;
      slot.input.Reset();
      break;
    case Mode::kOutput:
      failure = slot.output.TryFlush();
      slot.output.Settle();
      // Taken before Reset, while the output still describes its file; -1 skips the close below.
      fd = slot.output.lent_ ? -1 : slot.output.fd_;
      slot.output.Reset();
      break;
    case Mode::kBinary:
      fd = slot.binary.fd_;
      slot.binary = BinaryFile();
      break;
  }
  slot.mode = Mode::kClosed;
  if (fd >= 0) {
    const FailureNumber closing = CloseDescriptor(fd);
    // A flush that fails with kDiskFull is returned even if the close then fails too.
    if (failure == kNone) failure = closing;
  }
  return failure;
}

HostName ResolveOrFail(DosNames& names, const std::string& dos_name, HostStep step) {
  HostName host = names.Resolve(dos_name);
  // A missing file is no error here: OpenBinary creates it, while KillFile refuses it by testing
  // exists.
  if (host.error != 0) FailHost(host.error, step);
  return host;
}

void KillFile(DosNames& names, const std::string& dos_name) {
  const HostName host = ResolveOrFail(names, dos_name, HostStep::kOther);
  if (!host.exists) Fail(kFileNotFound);
  if (const int error = RemoveHostFile(host.path)) FailHost(error, HostStep::kOther);
}

}  // namespace platform
