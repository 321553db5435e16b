#include "strip/read_only_run.h"

#include <algorithm>

#include "dosproc/registers.h"
#include "files/channels.h"
#include "host/failure.h"
#include "strip/filter_lines.h"
#include "strip/line_reader.h"
#include "strip/saved_format.h"
#include "strip/unified_diff.h"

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
void Filter(platform::ChannelTable& channels, CommentMode mode, Stripped& stripped) {
  platform::TextOutput& output = channels.Output(kTextOutput);
  const int64_t written_before = output.written();
  LineReader reader(channels.Input(kInput));
  NoProgress progress;
  FileCounts& counts = stripped.counts;
  counts.lines = FilterLines(reader, output, progress, mode);
  counts.size_before = std::max(channels.Input(kInput).Status().size, reader.consumed());
  counts.size_after = output.written() - written_before;
}

// Returns the bytes of channel kInput from where it is to its end.
std::string ReadWhole(platform::TextInput& input) {
  std::string bytes;
  for (std::string_view piece = input.Peek(); !piece.empty(); piece = input.Peek()) {
    bytes.append(piece);
    input.Consume(piece.size());
  }
  return bytes;
}

// Filters channel kInput line by line into stripped_text, as FilterLines
// does, noting where each of the filter's lines ends in both; counts the
// lines dropped and cut into counts.
std::vector<LineSpan> FilterSpans(platform::TextInput& input, CommentMode mode,
                                  std::string& stripped_text, LineCounts& counts) {
  LineReader reader(input);
  std::vector<LineSpan> spans;
  while (!reader.AtEnd()) {
    const std::string_view line = reader.ReadLine();
    const Filtered filtered = FilterLine(line, mode);
    if (filtered.verdict == Verdict::kEmptyComment) {
      stripped_text.append(filtered.text).append(kEmptyCommentText).append(reader.LineEnd());
    } else if (filtered.verdict != Verdict::kDrop) {
      stripped_text.append(filtered.text).append(reader.LineEnd());
    }
    counts.dropped += Counted(filtered.verdict);
    counts.cut += filtered.verdict == Verdict::kCut;
    spans.push_back({static_cast<size_t>(reader.consumed()), stripped_text.size()});
  }
  return spans;
}

}  // namespace

Stripped DiffFile(platform::ChannelTable& channels, const std::string& argument, CommentMode mode,
                  std::string& diff) {
  const platform::ChannelsClosedOnFailure closed(channels, {kInput});
  Stripped stripped;
  diff.clear();
  if (!OpenFile(channels, argument)) return stripped;
  stripped.found = true;
  RefuseSavedFormat(channels.Input(kInput).Peek());
  const std::string bytes = ReadWhole(channels.Input(kInput));
  channels.Close(kInput);
  // The second read filters what the first one took whole.
  if (!OpenFile(channels, argument)) platform::Fail(platform::FailureNumber::kFileNotFound);
  std::string stripped_text;
  const std::vector<LineSpan> spans =
      FilterSpans(channels.Input(kInput), mode, stripped_text, stripped.counts.lines);
  channels.Close(kInput);
  stripped.counts.size_before = static_cast<int64_t>(bytes.size());
  stripped.counts.size_after = static_cast<int64_t>(stripped_text.size());
  stripped.changes = bytes != stripped_text;
  diff = UnifiedDiff(argument, bytes, stripped_text, spans);
  return stripped;
}

Stripped StripToOutput(platform::ChannelTable& channels, const std::string& argument,
                       bool standard_input, CommentMode mode) {
  // The batch's output stays open.
  const platform::ChannelsClosedOnFailure closed(channels, {kInput});
  Stripped stripped;
  if (standard_input)
    channels.AttachStandardInput(kInput);
  else if (!OpenFile(channels, argument))
    return stripped;
  stripped.found = true;
  RefuseSavedFormat(channels.Input(kInput).Peek());
  Filter(channels, mode, stripped);
  channels.Close(kInput);
  return stripped;
}

Stripped CheckFile(platform::ChannelTable& channels, const std::string& argument,
                   CommentMode mode) {
  const platform::ChannelsClosedOnFailure closed(channels, {kTextOutput, kInput});
  Stripped stripped;
  if (!OpenFile(channels, argument)) return stripped;
  stripped.found = true;
  RefuseSavedFormat(channels.Input(kInput).Peek());
  channels.AttachComparison(kTextOutput, channels.Input(kInput).fd());
  Filter(channels, mode, stripped);
  stripped.changes = !channels.Output(kTextOutput).MatchesCompared();
  channels.Close(kTextOutput);
  channels.Close(kInput);
  return stripped;
}

}  // namespace strip
