#include "strip/read_only_run.h"

#include <algorithm>

#include "dosproc/registers.h"
#include "files/channels.h"
#include "strip/filter_lines.h"
#include "strip/line_reader.h"
#include "strip/saved_format.h"

namespace strip {
namespace {

using platform::ChannelNumber::kInput;

// No screen: the loop's progress shows nothing.
struct NoProgress {
  void Read(int64_t) {}
  void Dropped(int64_t) {}
};

// Opens the file argument names as channel kInput: false when there is none.
// A program saved in binary is refused before any of it is filtered.
bool OpenFile(platform::ChannelTable& channels, const std::string& argument) {
  // The argument is the name whole, every byte as typed.
  if (dosproc::FileExists(argument) == dosproc::FileExistsResult::kNotFound) return false;
  channels.OpenInput(kInput, argument, platform::InputUse::kToRead);
  return true;
}

// Filters channel kInput onto channel kTextOutput into stripped: the counts
// and both sizes (standard input's by the bytes read).
void Filter(platform::ChannelTable& channels, PieceWorkers& pieces, CommentMode mode,
            Stripped& stripped) {
  platform::TextOutput& output = channels.Output(kTextOutput);
  const int64_t written_before = output.written();
  LineReader reader(channels.Input(kInput));
  NoProgress progress;
  FileCounts& counts = stripped.counts;
  counts.lines = FilterLines(reader, output, progress, mode, pieces);
  counts.size_before = std::max(channels.Input(kInput).Status().size, reader.consumed());
  counts.size_after = output.written() - written_before;
}

}  // namespace

Stripped StripToOutput(platform::ChannelTable& channels, PieceWorkers& pieces,
                       const std::string& argument, bool standard_input, CommentMode mode) {
  // The batch's output stays open.
  const platform::ChannelsClosedOnFailure closed(channels, {kInput});
  Stripped stripped;
  if (standard_input)
    channels.AttachStandardInput(kInput);
  else if (!OpenFile(channels, argument))
    return stripped;
  stripped.found = true;
  RefuseSavedFormat(channels.Input(kInput).Peek());
  Filter(channels, pieces, mode, stripped);
  channels.Close(kInput);
  return stripped;
}

Stripped CheckFile(platform::ChannelTable& channels, PieceWorkers& pieces,
                   const std::string& argument, CommentMode mode) {
  const platform::ChannelsClosedOnFailure closed(channels, {kTextOutput, kInput});
  Stripped stripped;
  if (!OpenFile(channels, argument)) return stripped;
  stripped.found = true;
  RefuseSavedFormat(channels.Input(kInput).Peek());
  channels.AttachComparison(kTextOutput, channels.Input(kInput).fd());
  Filter(channels, pieces, mode, stripped);
  stripped.changes = !channels.Output(kTextOutput).MatchesCompared();
  channels.Close(kTextOutput);
  channels.Close(kInput);
  return stripped;
}

}  // namespace strip
