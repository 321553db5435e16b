// The read-filter-write loop over a whole input: the common lines a buffer
// at a time from its byte classes, every other line by the exact line rule.
#pragma once

#include <cstdint>

#include "platform/channels.h"
#include "strip/comment_filter.h"
#include "strip/line_reader.h"
#include "strip/plain_lines.h"

namespace strip {

// Reads every line of reader through the filter for mode into out, each with
// the end the reader gives it. steps gets
// Read(consumed) after each line or run of lines read, with the bytes consumed
// so far, and Dropped(ordinal) for a line counted as a removed comment line;
// within a run of lines only the last ordinal is given, before the Read, and
// again after it when the run's last line was counted. Returns the ordinal the
// next dropped line would get. Throws what the reader and the writes throw.
template <class Steps>
int64_t FilterLines(LineReader& reader, platform::Channel& out, Steps& steps,
                    CommentMode mode = CommentMode::kMarked) {
  int64_t rem_count = 1;
  while (!reader.AtEnd()) {
    const PlainLines plain =
        FilterPlainLines(reader.Classified(mode == CommentMode::kAll), out, mode);
    if (plain.taken > 0) {
      reader.TakeLines(plain.taken);
      rem_count += plain.dropped;
      if (plain.dropped > 0) steps.Dropped(rem_count - 1);
      steps.Read(reader.consumed());
      if (plain.last_dropped) steps.Dropped(rem_count - 1);
      if (reader.AtEnd()) break;
    }
    const std::string_view line = reader.ReadLine();
    steps.Read(reader.consumed());
    const Filtered filtered = FilterLine(line, mode);
    if (filtered.verdict == Verdict::kEmptyComment) {
      out.Write(filtered.text);
      out.WriteLine(kEmptyCommentText, reader.LineEnd());
    } else if (filtered.verdict != Verdict::kDrop) {
      out.WriteLine(filtered.text, reader.LineEnd());
    }
    if (Counted(filtered.verdict)) steps.Dropped(rem_count++);
  }
  return rem_count;
}

}  // namespace strip
