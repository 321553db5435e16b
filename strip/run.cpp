#include "strip/run.h"

#include "dosproc/registers.h"
#include "files/channels.h"
#include "files/file_attributes.h"
#include "files/swap.h"
#include "files/work_file.h"
#include "host/break_keys.h"
#include "names/directory.h"
#include "names/dos_name.h"
#include "strip/backup_name.h"
#include "strip/filter_lines.h"
#include "strip/line_reader.h"
#include "strip/saved_format.h"
#include "strip/status_display.h"
#include "strip/step_locations.h"

namespace strip {
namespace {

using platform::ChannelNumber::kInput;
using platform::ChannelNumber::kWork;

// The read position in blocks: the block the reading is in, 1 before any byte.
int64_t ReadBlocks(int64_t consumed) {
  return consumed == 0 ? 1 : SizeBlocks(consumed);
}

// The filter loop's progress on the screen.
struct ScreenProgress {
  StatusDisplay& display;
  int64_t file_size;
  void Read(int64_t consumed) {
    const int64_t blocks = ReadBlocks(consumed);
    display.ShowPosition(blocks);
    display.ShowProgress(blocks, file_size);
  }
  void Dropped(int64_t rem_count) { display.ShowDropped(rem_count); }
};

// Reads every line of channel kInput through the filter into kWork; returns
// the lines dropped and cut.
LineCounts FilterFile(StatusDisplay& display, platform::ChannelTable& channels, int64_t file_size,
                      CommentMode mode) {
  LineReader reader(channels.Input(kInput));
  ScreenProgress progress{display, file_size};
  const LineCounts counts = FilterLines(reader, channels.Output(kWork), progress, mode);
  // A refused write of a whole buffer fails the filter step, as it would
  // have without the helper thread.
  channels.Output(kWork).AwaitWrites();
  return counts;
}

// Backup first, under backup_name as spelt, then the filtered text under the
// input's name (DOS component); the input's bytes keep a name of their own
// whatever fails on the way.
void SwapFiles(const platform::Directory& directory, RunState& state, const std::string& component,
               const platform::FileStatus& input, const std::string& backup_name,
               platform::WorkFile& work) {
  platform::SignalHold hold;
  state.step = kStepRenameInput;
  const platform::Backup backup =
      platform::MakeBackup(directory, component, input, backup_name, work);
  state.step = kStepRenameWork;
  platform::PutInPlace(directory, work, backup);
}

// The host names a run takes beside its input's: the backup's (to be made)
// and the work file's.
struct RunNames {
  std::string backup;
  std::string work;
};

// Opens the input (DOS component) as channel kInput and spells its backup
// name: like the input's name on the host, or as typed with the suffix
// asked for. An existing work file, and an existing backup where one is to
// be kept, are refused before anything of the input is read. Returns the
// names; throws the failure of the open or of a refusal.
RunNames OpenInputBesideItsNames(platform::ChannelTable& channels,
                                 const platform::Directory& directory, const std::string& component,
                                 BackupChoice backup, const std::string& backup_suffix,
                                 RunState& state) {
  // The input and its backup may be spelt like the work file.
  directory.ForgetSearch(component);
  channels.OpenInput(kInput, directory, component);
  RunNames names;
  names.backup = backup_suffix.empty()
                     ? BackupName(directory.Known(component, platform::HostStep::kOpenInput).path)
                     : component + backup_suffix;
  directory.ForgetSearch(names.backup);
  // The run changes nothing in the directory between these looks, so its
  // kept names are checked once for both.
  const platform::TrustedListingChecks checked_once(directory);
  // An existing work file is refused before anything of the input is read.
  state.step = kStepOpenWork;
  names.work = platform::RefuseExistingWorkFile(channels, directory, kWorkFile);
  // So is an existing backup, as after an earlier run on the same file.
  state.step = kStepRenameInput;
  if (backup == BackupChoice::kBackup) platform::RefuseExistingBackup(directory, names.backup);
  return names;
}

}  // namespace

int Run(StatusDisplay& display, platform::ChannelTable& channels, RunState& state,
        const std::string& argument, CommentMode mode, BackupChoice backup,
        const std::string& backup_suffix) {
  state = RunState{};
  // The argument is the name whole, every byte as typed; the screen shows
  // it in upper case, and the host is asked for the spelling as typed first.
  const std::string& file_name = argument;
  display.DrawStartScreen(platform::DosUpper(file_name), Today());
  state.step = kStepFindFile;
  if (dosproc::FileExists(file_name) == dosproc::FileExistsResult::kNotFound) {
    display.ShowNotFound();
    return kNotCompleted;
  }
  state.step = kStepOpenInput;
  // Every name of the run is taken in the input's directory, opened once.
  const platform::Directory directory(channels.names(), file_name);
  const std::string component = platform::SplitDosName(file_name).component;
  const RunNames names =
      OpenInputBesideItsNames(channels, directory, component, backup, backup_suffix, state);
  const std::string& backup_name = names.backup;
  const platform::FileStatus input = channels.Input(kInput).opened();
  state.step = kStepOpenInput;
  // A program saved in binary is no text to filter: refused before anything
  // is written.
  RefuseSavedFormat(channels.Input(kInput).Peek());
  state.step = kStepOpenWork;
  platform::WorkFile work(channels, directory, kWorkFile, names.work);
  // The output writes to the work file's own descriptor, so a failure closes
  // the channel, and waits for its writes, before the work file goes.
  const platform::ChannelsClosedOnFailure output_closed(channels, {kWork});
  channels.AttachOutput(kWork, work.fd(), work.device(), work.inode());
  // Without a backup, a file that stripping leaves as it is stays untouched.
  if (backup == BackupChoice::kNoBackup)
    channels.Output(kWork).CompareWith(channels.Input(kInput).fd());
  const int64_t file_size = input.size;
  display.DrawStatusRow(file_size);
  state.counts.size_before = file_size;
  state.step = kStepFilter;
  state.counts.lines = FilterFile(display, channels, file_size, mode);
  state.step = kStepCloseFiles;
  if (backup == BackupChoice::kNoBackup && channels.Output(kWork).MatchesCompared()) {
    state.counts.size_after = file_size;
    channels.CloseAll();
    return kCompleted;  // the work file goes with its object
  }
  // Once the channel is closed without a failure, every byte it took is in
  // the work file, which the run made empty.
  const int64_t written = channels.Output(kWork).written();
  channels.Close(kWork);
  state.counts.size_after = written;
  // The result takes the input's owner, mode, ACL and attributes only now,
  // while it is still private, so that its text is never open to others on
  // the way.
  platform::CopyAttributes(channels.Input(kInput).fd(), channels.Input(kInput).ownership(),
                           work.fd(), work.ownership());
  channels.CloseAll();
  if (backup == BackupChoice::kBackup) {
    SwapFiles(directory, state, component, input, backup_name, work);
  } else {
    const platform::SignalHold hold;
    state.step = kStepRenameWork;
    platform::PutInPlaceWithoutBackup(directory, component, input, work);
  }
  return kCompleted;
}

}  // namespace strip
