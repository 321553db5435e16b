// Keep, cut or drop one line by its comment: by default the one that the
// marker " ' " starts, with --all the one that any apostrophe starts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace strip {

// Which apostrophes start a comment.
enum class CommentMode {
  kMarked,  // only one with a blank on both sides: the marker " ' "
  kAll,     // every one outside quotes, DATA items and REM statements
};

enum class Verdict {
  kKeep,          // the line whole: no comment, or a metacommand
  kCut,           // the code before the comment
  kDrop,          // nothing: the code part is only blanks and TABs
  kEmptyComment,  // a line number and an empty comment: text, then " '"
};

// What follows the line number of a kEmptyComment line: a blank and an
// apostrophe, an empty comment that no later run takes for a marker.
inline constexpr std::string_view kEmptyCommentText = " '";

struct Filtered {
  Verdict verdict;
  std::string_view text;  // what goes to the work file (empty for kDrop)
};

// What the filter did to a whole input's lines.
struct LineCounts {
  int64_t dropped = 0;  // counted as removed comment lines
  int64_t cut = 0;      // cut before their comment
};

// Returns whether the line counts as a removed comment line on the screen.
inline bool Counted(Verdict verdict) {
  return verdict == Verdict::kDrop || verdict == Verdict::kEmptyComment;
}

// Returns the 1-based position of the first " ' " whose apostrophe is not
// inside double-quoted text, 0 when there is none.
size_t MarkerPos(std::string_view line);

// Returns whether the code part is empty or only blanks and TABs.
bool OnlyBlanksAndTabs(std::string_view code);

// Returns the 1-based position of the first marker that starts a comment:
// not inside double-quoted text and not inside the items of a DATA
// statement; 0 when there is none.
size_t CommentMarkerPos(std::string_view line);

// Returns whether the statement, past blanks, TABs and a line number, is the
// keyword REM in any case followed by a blank, a TAB or its end: a remark to
// the end of the line, apostrophes and colons included. Nothing else is taken
// for a REM (REMARK is a name in some dialects).
bool IsRemStatement(std::string_view statement);

// Returns the 1-based position of the first apostrophe that starts a
// comment under --all: not inside double-quoted text, the items of a DATA
// statement or a REM statement; 0 when there is none.
size_t CommentApostrophePos(std::string_view line);

// Returns what stays of a line: the line whole (no comment, or a
// metacommand such as $INCLUDE after the marker or apostrophe), nothing for
// a code part of only blanks and TABs, the line number with an empty comment
// for a code part that is only a line number, else the code before the
// comment. By default the code part ends before the marker's first blank and
// keeps its blanks; under --all it ends before the apostrophe and loses the
// blanks and TABs at its end.
Filtered FilterLine(std::string_view line, CommentMode mode = CommentMode::kMarked);

}  // namespace strip
