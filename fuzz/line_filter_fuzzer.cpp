// The line reader and the comment filter, run as the tool runs them: a file
// read through an input channel, each line filtered, the result written
// through an output channel. Checked against plain models of the reader and
// the marker search, and for the filter's promises: code is never dropped, a
// line number keeps its line with an empty comment, a line written has no
// marker outside quoted text and DATA items unless it was kept whole as a
// metacommand, each line written keeps its end (LF alone stays LF, CR LF and
// a lone CR give CR LF, a last line without one takes that of the line
// before it), and stripping the result again changes nothing. The tool's own
// loop, which settles the common lines from the byte classes of each buffer,
// must write the very same bytes and count the same lines dropped and cut.
// Under --all the same, with every apostrophe
// outside quotes, DATA items and REM statements, and every REM statement, for
// the marker: no such comment is left but an empty one after a line number or
// a metacommand's line.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "files/channels.h"
#include "files/work_file.h"
#include "host/failure.h"
#include "names/directory.h"
#include "strip/comment_filter.h"
#include "strip/filter_lines.h"
#include "strip/line_reader.h"
#include "support/reference_text.h"
#include "support/require.h"
#include "support/temp_tree.h"

namespace {

using fuzz::Require;

using platform::ChannelNumber::kInput;
using platform::ChannelNumber::kWork;

// The input channel's buffer: filler in front of the fuzz bytes moves them
// across its end, where a line is put together from two reads.
constexpr size_t kChannelBuffer = 256 * 1024;
constexpr size_t kFillerLines[] = {255, 4095, 32766, 32767};

struct Stripped {
  std::vector<std::string> lines;  // as the reader gave them
  std::vector<std::string> ends;   // the end the reader gave each
  strip::LineCounts counts;        // lines dropped and cut
  platform::FailureNumber failure = platform::FailureNumber::kNone;
};

// The file: the input as it stands, unless its first byte is FFh. Then
// filler lines of 'x' end (second byte & 127) bytes before the buffer's end,
// the third byte picks their length, whether they end with LF or CR LF and
// whether the last of them is left open, so that the rest of the input
// continues it.
std::string Layout(const uint8_t* data, size_t size) {
  const char* bytes = reinterpret_cast<const char*>(data);
  if (size < 3 || data[0] != 0xFF) return std::string(bytes, size);
  const size_t pad = kChannelBuffer - (data[1] & 127);
  const std::string end = (data[2] & 8) != 0 ? "\r\n" : "\n";
  const size_t line = kFillerLines[data[2] & 3] + end.size();
  const bool open_end = (data[2] & 4) != 0;
  std::string text;
  text.reserve(pad + size);
  for (size_t i = 0; i + line <= pad; i += line) text.append(line - end.size(), 'x').append(end);
  // The last filler line fills what is left: open, or with as much of its
  // end as fits.
  const size_t rest = pad % line;
  const size_t end_size = open_end ? 0 : std::min(rest, end.size());
  text.append(rest - end_size, 'x').append(end, end.size() - end_size, end_size);
  return text.append(bytes + 3, size - 3);
}

// What the work file gets for a line.
std::string Written(const strip::Filtered& filtered) {
  std::string text(filtered.text);
  if (filtered.verdict == strip::Verdict::kEmptyComment) text += strip::kEmptyCommentText;
  return text;
}

// The tool's loop, with progress that only notes what the screen would get.
struct NoteProgress {
  int64_t consumed = 0;
  void Read(int64_t bytes) {
    Require(bytes > consumed, "every step reads on");
    consumed = bytes;
  }
  void Dropped(int64_t) {}
};

void FilterLineByLine(platform::ChannelTable& channels, Stripped& result, strip::CommentMode mode) {
  strip::LineReader reader(channels.Input(kInput));
  platform::TextOutput& work = channels.Output(kWork);
  while (!reader.AtEnd()) {
    const std::string_view line = reader.ReadLine();
    result.lines.emplace_back(line);
    result.ends.emplace_back(reader.LineEnd());
    const strip::Filtered filtered = strip::FilterLine(line, mode);
    if (filtered.verdict != strip::Verdict::kDrop)
      work.WriteLine(Written(filtered), reader.LineEnd());
    result.counts.dropped += strip::Counted(filtered.verdict);
    result.counts.cut += filtered.verdict == strip::Verdict::kCut;
  }
}

// Strips the file `from` into `to` through the program's channels, line by
// line or by the tool's loop.
Stripped Strip(const char* from, const char* to, bool by_lines, strip::CommentMode mode) {
  Stripped result;
  platform::DosNames names;
  platform::ChannelTable channels(names);
  try {
    const platform::Directory directory(names, from);
    channels.OpenInput(kInput, directory, from);
    platform::WorkFile work(channels, directory, to);
    // What was written is read back however the reading ended.
    work.Keep();
    channels.AttachOutput(kWork, work.fd());
    if (by_lines) {
      FilterLineByLine(channels, result, mode);
    } else {
      strip::LineReader reader(channels.Input(kInput));
      NoteProgress progress;
      result.counts = strip::FilterLines(reader, channels.Output(kWork), progress, mode);
    }
    channels.CloseAll();
  } catch (const platform::Failure& failure) {
    result.failure = failure.number;
    channels.CloseAllQuietly();
  }
  return result;
}

bool OnlyBlanksAndTabs(std::string_view text) {
  return text.find_first_not_of(" \t") == std::string_view::npos;
}

void CheckVerdict(std::string_view line, const strip::Filtered& filtered) {
  Require(strip::MarkerPos(line) == fuzz::ReferenceMarkerPos(line),
          "the marker is the first one outside quoted text");
  const size_t pos = fuzz::ReferenceCommentMarkerPos(line);
  Require(strip::CommentMarkerPos(line) == pos, "a marker in a DATA statement's items is none");
  const bool whole = pos == 0 || fuzz::ReferenceIsMetacommand(line, pos);
  const std::string_view code = line.substr(0, pos == 0 ? line.size() : pos - 1);
  const bool blank_code = OnlyBlanksAndTabs(code);
  const bool number = fuzz::ReferenceIsLineNumber(code);
  switch (filtered.verdict) {
    case strip::Verdict::kKeep:
      Require(whole && filtered.text == line, "a line kept is the line whole");
      break;
    case strip::Verdict::kCut:
      Require(!whole && !blank_code && !number && filtered.text == code,
              "a line cut is its code part");
      Require(strip::CommentMarkerPos(filtered.text) == 0, "a line cut keeps no marker");
      break;
    case strip::Verdict::kEmptyComment:
      Require(
          !whole && number && filtered.text == code && Written(filtered) == line.substr(0, pos + 1),
          "a line number keeps the line up to the marker's apostrophe");
      break;
    case strip::Verdict::kDrop:
      Require(!whole && blank_code, "only a blank code part is dropped");
      break;
  }
}

std::string_view TrimEnd(std::string_view text) {
  const size_t last = text.find_last_not_of(" \t");
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

void CheckVerdictAll(std::string_view line, const strip::Filtered& filtered) {
  const size_t pos = fuzz::ReferenceCommentStartPos(line);
  Require(strip::CommentStartPos(line) == pos,
          "the comment starts at the first apostrophe outside quotes, DATA and REM, or at the "
          "first REM statement");
  // The remark begins after the apostrophe or after REM.
  size_t after = pos == 0 || line[pos - 1] == '\'' ? pos : pos + 2;
  while (pos != 0 && after < line.size() && line[after] == ' ') ++after;
  const bool whole = pos == 0 || (after < line.size() && line[after] == '$');
  const std::string_view code = line.substr(0, pos == 0 ? line.size() : pos - 1);
  const bool number = fuzz::ReferenceIsLineNumber(code);
  switch (filtered.verdict) {
    case strip::Verdict::kKeep:
      Require(
          filtered.text == line && (whole || (number && line == std::string(TrimEnd(code)) + " '")),
          "a line kept is the line whole: no comment, a metacommand, or a number that "
          "already has its empty comment");
      break;
    case strip::Verdict::kCut:
      Require(!whole && !OnlyBlanksAndTabs(code) && !number && filtered.text == TrimEnd(code),
              "a line cut is its code part without the blanks at its end");
      Require(fuzz::ReferenceCommentStartPos(filtered.text) == 0,
              "a line cut keeps no comment: no apostrophe outside quotes and DATA, no REM "
              "statement");
      break;
    case strip::Verdict::kEmptyComment:
      Require(!whole && number && filtered.text == TrimEnd(code),
              "a line number keeps its line with an empty comment");
      break;
    case strip::Verdict::kDrop:
      Require(!whole && OnlyBlanksAndTabs(code), "only a blank code part is dropped");
      break;
  }
}

// What the work file must hold for these lines and their ends, each verdict
// checked.
std::string Expected(const fuzz::ReferenceLines& text, strip::CommentMode mode) {
  std::string out;
  for (size_t i = 0; i < text.lines.size(); ++i) {
    const std::string& line = text.lines[i];
    const strip::Filtered filtered = strip::FilterLine(line, mode);
    if (mode == strip::CommentMode::kAll)
      CheckVerdictAll(line, filtered);
    else
      CheckVerdict(line, filtered);
    if (filtered.verdict != strip::Verdict::kDrop)
      out.append(Written(filtered)).append(text.ends[i]);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::InTempTree tree;
  const std::string text = Layout(data, size);
  fuzz::WriteWholeFile("in.bas", text.data(), text.size());
  const fuzz::ReferenceLines reference = fuzz::SplitLines(text);
  for (const strip::CommentMode mode : {strip::CommentMode::kMarked, strip::CommentMode::kAll}) {
    // The work file is made new each time, as the tool makes it.
    unlink("out.bas");
    unlink("fast.bas");
    const Stripped first = Strip("IN.BAS", "OUT.BAS", true, mode);
    Require(first.lines == reference.lines, "the lines read are the file's lines");
    Require(first.ends == reference.ends, "each line is written with its own end");
    const platform::FailureNumber expected =
        reference.too_long   ? platform::FailureNumber::kOutOfStringSpace
        : reference.past_end ? platform::FailureNumber::kInputPastEndOfFile
                             : platform::FailureNumber::kNone;
    Require(first.failure == expected,
            "only a line over 32767 bytes (failure 14) or text after the Ctrl-Z (failure 62) "
            "ends the reading");
    const Stripped fast = Strip("IN.BAS", "FAST.BAS", false, mode);
    Require(fast.failure == first.failure, "the tool's loop fails where the lines do");
    const std::string output = fuzz::ReadWholeFile("out.bas");
    Require(fuzz::ReadWholeFile("fast.bas") == output, "the tool's loop writes the same bytes");
    if (first.failure != platform::FailureNumber::kNone) return 0;
    Require(fast.counts.dropped == first.counts.dropped && fast.counts.cut == first.counts.cut,
            "the tool's loop counts the lines dropped and cut as the lines do");
    Require(output == Expected(reference, mode),
            "the work file holds the filtered lines, each with its end");
    const fuzz::ReferenceLines again = fuzz::SplitLines(output);
    Require(!again.too_long && Expected(again, mode) == output,
            "stripping the result again changes nothing");
  }
  return 0;
}
