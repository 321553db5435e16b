// The read-filter-write loop over a whole input: the common lines a buffer
// at a time from its byte classes, every other line by the exact line rule.
#pragma once

#include <cstdint>

#include "files/channels.h"
#include "strip/comment_filter.h"
#include "strip/line_reader.h"
#include "strip/plain_lines.h"

namespace strip {

// Reads every line of reader through the filter for mode into out, each with
// the end the reader gives it. progress gets
// Read(consumed) after each line or run of lines read, with the bytes consumed
// so far, and Dropped(ordinal) for a line counted as a removed comment line;
// within a run of lines only the last ordinal is given, before the Read, and
// again after it when the run's last line was counted. Returns the lines
// dropped (the screen's count) and the lines cut before their comment.
// Throws what the reader and the writes throw.
template <class Progress>
LineCounts FilterLines(LineReader& reader, platform::TextOutput& out, Progress& progress,
                       CommentMode mode = CommentMode::kMarked) {
  int64_t rem_count = 1;
  int64_t cut = 0;
  while (!reader.AtEnd()) {
    const SettledLines settled =
        FilterPlainLines(reader.Classified(mode == CommentMode::kAll), out, mode);
    if (settled.taken > 0) {
      reader.TakeLines(settled.taken);
      rem_count += settled.dropped;
      cut += settled.cut;
      if (settled.dropped > 0) progress.Dropped(rem_count - 1);
      progress.Read(reader.consumed());
      if (settled.last_dropped) progress.Dropped(rem_count - 1);
      if (reader.AtEnd()) break;
    }
    const std::string_view line = reader.ReadLine();
    progress.Read(reader.consumed());
    const Filtered filtered = FilterLine(line, mode);
    if (filtered.verdict == Verdict::kEmptyComment) {
      out.Write(filtered.text);
      out.WriteLine(kEmptyCommentText, reader.LineEnd());
    } else if (filtered.verdict != Verdict::kDrop) {
      out.WriteLine(filtered.text, reader.LineEnd());
    }
    if (Counted(filtered.verdict)) progress.Dropped(rem_count++);
    cut += filtered.verdict == Verdict::kCut;
  }
  return {rem_count - 1, cut};
}

}  // namespace strip
