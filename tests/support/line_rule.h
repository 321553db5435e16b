// The exact line rule applied to a whole text, line by line: what every
// faster path of the filter must write.
#pragma once

#include <cstdint>
#include <string>

#include "strip/comment_filter.h"

namespace testing_support {

// The lines counted (dropped) and cut by the line rule.
struct LineRuleCounts {
  int64_t counted = 0;
  int64_t cut = 0;
};

// Returns text stripped line by line by the line rule up to its first
// Ctrl-Z, NULs left out; each line goes out with its end: LF alone as LF,
// CR LF and a lone CR as CR LF, none as the line before it. Adds the lines
// counted and cut to counts where it is given.
std::string LineByLine(const std::string& text, strip::CommentMode mode,
                       LineRuleCounts* counts = nullptr);

}  // namespace testing_support
