#include "strip/run.h"

#include <unistd.h>

#include "dosproc/registers.h"
#include "platform/break_keys.h"
#include "platform/channels.h"
#include "platform/dos_name.h"
#include "platform/failure.h"
#include "strip/backup_name.h"
#include "strip/filter_lines.h"
#include "strip/line_reader.h"
#include "strip/saved_format.h"
#include "strip/status_display.h"
#include "strip/steps.h"
#include "strip/typed_name.h"

namespace strip {
namespace {

constexpr int kInput = 1;
constexpr int kWork = 2;
// The read position in blocks: the block the reading is in, 1 before any byte.
int64_t ReadBlocks(int64_t consumed) {
  return consumed == 0 ? 1 : SizeBlocks(consumed);
}

// Closes a descriptor when the run leaves, whichever way.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { close(fd_); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// The screen steps of the filter loop.
struct ScreenSteps {
  StatusDisplay& display;
  int64_t file_size;
  void Read(int64_t consumed) {
    const int64_t blocks = ReadBlocks(consumed);
    display.ShowPosition(blocks);
    display.ShowProgress(blocks, file_size);
  }
  void Dropped(int64_t rem_count) { display.ShowDropped(rem_count); }
};

// Reads every line of channel 1 through the filter into channel 2.
void FilterFile(StatusDisplay& display, platform::ChannelTable& channels, int64_t file_size) {
  LineReader reader(channels[kInput]);
  ScreenSteps steps{display, file_size};
  FilterLines(reader, channels[kWork], steps);
}

// Backup first, then the filtered text under the input's name; the input's
// bytes keep a name of their own whatever fails on the way.
void SwapFiles(platform::DosNames& names, RunState& state, const std::string& file_name,
               const std::string& backup_name) {
  platform::SignalHold hold;
  state.step = kStepRenameInput;
  const platform::Backup backup = platform::MakeBackup(names, file_name, backup_name);
  state.step = kStepRenameWork;
  platform::PutInPlace(names, kWorkFile, backup);
}

}  // namespace

int Run(StatusDisplay& display, platform::ChannelTable& channels, RunState& state,
        const std::string& argument) {
  state.step = kStepStart;
  // The screen shows the name in upper case; the host is asked for the
  // spelling as typed first.
  const std::string file_name = NameAsTyped(argument);
  display.DrawStartScreen(platform::DosUpper(file_name), Today());
  state.step = kStepFindFile;
  if (dosproc::FileExists(file_name) == dosproc::FileExistsResult::kNotFound) {
    display.ShowNotFound();
    return kNotCompleted;
  }
  const std::string backup_name = BackupName(file_name);
  state.step = kStepOpenInput;
  channels.OpenInput(kInput, file_name);
  const platform::FileStatus input = channels[kInput].Status();
  // A program saved in binary is no text to filter: refused before anything
  // is written.
  if (SavedFormatOf(channels[kInput].Peek()) != SavedFormat::kText)
    platform::Fail(platform::FailureNumber::kBadFileMode);
  state.step = kStepOpenWork;
  const Descriptor work_lock(channels.OpenOutput(kWork, kWorkFile));
  const int64_t file_size = input.size;
  display.DrawStatusRow(file_size);
  state.step = kStepFilter;
  try {
    FilterFile(display, channels, file_size);
  } catch (const platform::Failure& failure) {
    // Text past the end mark: the run leaves nothing of its own on disk.
    if (failure.number == platform::FailureNumber::kInputPastEndOfFile) {
      channels.CloseAllQuietly();
      platform::KillFile(channels.names(), kWorkFile);
    }
    throw;
  }
  state.step = kStepCloseFiles;
  channels.CloseAll();
  // The filtered file gets the input's permissions only now, so a private
  // file's text is never readable by others on the way.
  platform::SetPermissions(work_lock.fd(), input.permissions & 0777);
  SwapFiles(channels.names(), state, file_name, backup_name);
  return kCompleted;
}

}  // namespace strip
