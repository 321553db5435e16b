// A unified diff of a file and its stripped text, line by line as diff and
// patch take lines (each up to and including its LF), from the pieces in
// which the filter made the one from the other.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace strip {

// Where one of the filter's lines ends: in the file's bytes and in the text
// made from them.
struct LineSpan {
  size_t before_end;
  size_t after_end;
};

// Returns the unified diff that turns before into after, both under name
// ("--- NAME", "+++ NAME"), with three lines of context, the bytes as they
// are, and "\ No newline at end of file" after a last line without its LF;
// "" when they are equal. spans, in order, cut both texts into the pieces
// the filter made one from the other; bytes after the last span's end are
// a piece of their own.
std::string UnifiedDiff(const std::string& name, std::string_view before, std::string_view after,
                        const std::vector<LineSpan>& spans);

}  // namespace strip
