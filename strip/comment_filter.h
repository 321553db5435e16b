// Keep, cut or drop one line by its comment: by default the one that the
// marker " ' " starts, with --all the one that any apostrophe or REM
// statement starts.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "strip/byte_names.h"

namespace strip {

// Which apostrophes start a comment.
enum class CommentMode {
  kMarked,  // only one with a blank on both sides: the marker " ' "
  kAll,     // every one outside quotes, DATA items and REM statements, and
            // every REM statement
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

// What the filter did to a whole file, with the sizes before and after.
struct FileCounts {
  LineCounts lines;
  int64_t size_before = 0;  // the input's bytes
  int64_t size_after = 0;   // the stripped text's bytes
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

// Returns whether the code part is only a line number: blanks and TABs, one
// or more decimal digits, blanks and TABs.
bool IsLineNumber(std::string_view code);

// Returns the 1-based position of the first marker that starts a comment:
// not inside double-quoted text and not inside the items of a DATA
// statement; 0 when there is none.
size_t CommentMarkerPos(std::string_view line);

// The bytes that may go on a name, bit c % 64 of word c / 64: the letters,
// the digits and kNameMarks.
inline constexpr std::array<uint64_t, 2> kNameBytes = [] {
  std::array<uint64_t, 2> bits{};
  auto add = [&bits](int c) { bits[c / 64] |= uint64_t{1} << (c % 64); };
  for (int c = 'A'; c <= 'Z'; ++c) add(c), add(c | 0x20);
  for (int c = '0'; c <= '9'; ++c) add(c);
  for (const char* mark = kNameMarks; *mark != '\0'; ++mark) add(*mark);
  return bits;
}();

// Returns whether c may go on a name: a letter, a digit or one of
// kNameMarks. After REM such a byte makes a name (REMARK, REM$), not a remark.
inline bool ContinuesName(char c) {
  const unsigned byte = static_cast<unsigned char>(c);
  return byte < 128 && (kNameBytes[byte / 64] >> (byte % 64) & 1) != 0;
}

// Returns whether a REM statement begins at index at of line: past blanks and
// TABs (at the line's start also a line number and blanks and TABs after it)
// the keyword REM in any case, at the line's end or followed by a byte that
// does not go on a name. Its remark runs to the end of the line, apostrophes
// and colons included.
bool IsRemStatement(std::string_view line, size_t at = 0);

// Returns the 1-based position where the comment starts under --all: the
// first apostrophe outside double-quoted text, DATA items and REM statements,
// or the R of the first REM statement at the line's start or right after a
// colon outside quotes, whichever comes first; 0 when there is none.
size_t CommentStartPos(std::string_view line);

// Returns what stays of a line: the line whole (no comment, or a
// metacommand such as $INCLUDE after the marker, the apostrophe or REM and
// blanks), nothing for a code part of only blanks and TABs, the line number
// with an empty comment for a code part that is only a line number, else the
// code before the comment. By default the code part ends before the marker's
// first blank and keeps its blanks; under --all it ends before the apostrophe
// or the R of REM and loses the blanks and TABs at its end (a colon before a
// REM stays).
Filtered FilterLine(std::string_view line, CommentMode mode = CommentMode::kMarked);

}  // namespace strip
