// Slow, plain models of the line reader and the marker search, byte by byte,
// for the fuzz targets to hold the fast code against.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

struct ReferenceLines {
  std::vector<std::string> lines;  // the lines before the end, or before the one too long
  std::vector<std::string> ends;   // the end each line is written with
  bool too_long = false;           // a line of more than 32767 bytes ends the reading
  bool past_end = false;           // a byte other than padding after the Ctrl-Z
};

// CR, CR LF and LF end a line, NUL bytes are dropped, Ctrl-Z ends the text,
// the last line needs no end. After the Ctrl-Z only Ctrl-Z, CR, LF, blank,
// TAB and NUL may follow, unless the text is whole 128-byte records and the
// Ctrl-Z lies in the last one: the rest of that record is its fill. A line
// ended by LF alone is written with LF, one ended by CR LF or CR with CR LF,
// and one without an end with the end of the line before it (CR LF for the
// first).
ReferenceLines SplitLines(std::string_view text);

// 1-based position of the first blank-apostrophe-blank with an even number of
// double quotes before it, 0 when there is none.
size_t ReferenceMarkerPos(std::string_view line);

// The same, except that a marker in the items of a DATA statement (from the
// keyword DATA at the start of a statement, past a line number, and not
// followed by a letter, digit or dot, to the next colon outside quotes) is
// none.
size_t ReferenceCommentMarkerPos(std::string_view line);

// 1-based position where the comment starts under --all: the line split
// into statements at colons outside quotes, the REM of the first statement
// that is a REM statement (past blanks and TABs, at the line's start also a
// line number, the keyword in any case not followed by a letter, digit, ".",
// "_" or type sign), or the first apostrophe outside quotes in a statement
// before it that is not DATA; 0 when there is none.
size_t ReferenceCommentStartPos(std::string_view line);

// The code part is only a line number, with blanks and TABs around it.
bool ReferenceIsLineNumber(std::string_view code);

// The comment after the marker at pos, blanks skipped, begins with '$'.
bool ReferenceIsMetacommand(std::string_view line, size_t pos);

}  // namespace fuzz
