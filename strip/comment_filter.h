// Keep, cut or drop one line by its comment marker " ' ".
#pragma once

#include <cstddef>
#include <string_view>

namespace strip {

// A code part of at most this many bytes may be a comment line.
constexpr size_t kShortCodeLength = 9;

enum class Verdict { kKeep, kCut, kDrop };

struct Filtered {
  Verdict verdict;
  std::string_view text;  // what goes to the work file (empty for kDrop)
};

// 1-based position of the first " ' " whose apostrophe is not inside
// double-quoted text, 0 when there is none.
size_t MarkerPos(std::string_view line);

// The line whole (no marker, or a metacommand such as $INCLUDE after it), the
// code before the marker, or nothing for a line whose short code part is only
// blanks and TABs.
Filtered FilterLine(std::string_view line);

}  // namespace strip
