// The whole CR LF and LF lines of a read buffer, filtered a buffer at a time:
// the common ones settled from the byte classes alone (no comment; a comment
// after a code part that holds a letter and no "DATA", or only blanks and
// TABs), every other one through the exact line rule in place. Runs of kept
// lines go out in one piece, and a line cut keeps its own end.
#pragma once

#include <cstddef>
#include <cstdint>

#include "files/channels.h"
#include "strip/byte_classes.h"
#include "strip/comment_filter.h"

namespace strip {

// Buffered input and its classes (the masks of the mode): bytes
// [from, size) of base are the ones
// the fast path may settle (a line that may be over the longest one held
// starts at or after size), from is the start of a line, and classes[i]
// holds the classes of bytes [64 i, 64 i + 64) of base. classes[-1] and the
// block after the last classified one are readable and clear.
struct ClassifiedBytes {
  const char* base;
  size_t from;
  size_t size;
  const ByteClasses* classes;
};

// What a filter of the whole lines at the start of a buffer settled.
struct SettledLines {
  size_t taken;       // bytes of whole lines consumed, line ends included
  int64_t dropped;    // lines dropped among them
  int64_t cut;        // lines cut before their comment among them
  bool last_dropped;  // the last of them was dropped
};

// Any line over the longest one held has more whole blocks without a line
// end than this.
constexpr size_t kLongLineBlocks = 500;

// Returns the first of a run of at least kLongLineBlocks blocks without a
// line end, from block from on, or blocks when there is none; after gets the block
// after the run.
size_t FindLongLine(const ByteClasses* classes, size_t from, size_t blocks, size_t& after);

// Filters the lines at the start of bytes, by mode, until the first one
// with an unusual byte or line end (NUL, Ctrl-Z, a lone CR) or one that does
// not end inside the buffer, and writes what they leave to out, each line
// with its CR LF or LF.
// Under --all the masks settle the first apostrophe or REM outside quotes:
// an apostrophe after a code part that holds a letter and no "DATA" (cut,
// its trailing blanks and TABs gone), after only blanks and TABs (dropped)
// or after a line number (its empty comment), and a REM statement after such
// a code part that ends with a colon (cut after the colon), after only blanks
// and TABs or after a line number.
// Throws what the write throws.
SettledLines FilterPlainLines(const ClassifiedBytes& bytes, platform::TextOutput& out,
                              CommentMode mode = CommentMode::kMarked);

// Returns the start of the first line after the first line end at or after
// at, or size when none ends before size.
size_t NextLineStart(const ClassifiedBytes& bytes, size_t at);

}  // namespace strip
