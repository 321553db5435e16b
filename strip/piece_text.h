// The filtered text of one piece of a read buffer, held in memory: a helper
// thread filters a piece into it while the caller filters the piece before
// straight into the output, and the caller writes it out after that one.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "files/line_copy.h"

namespace strip {

// On a cache line of its own: pieces next to each other are written at once.
class alignas(64) PieceText {
 public:
  // Empties the text and makes room for what a piece of piece_size bytes of
  // lines can leave: every line at most one byte longer (a line number's
  // empty comment), and the overshoot of the last 64-byte copy. Throws
  // std::bad_alloc.
  void Start(size_t piece_size) {
    const size_t room = piece_size + piece_size / 2 + kSlack;
    if (buffer_.size() < room) buffer_.resize(room);
    end_ = 0;
  }

  // The same two writes as a text output channel's, with the same copy: the
  // bytes [from, from + size) in whole 64-byte pieces, then the end_size
  // bytes (0 to 2) at end.
  void WriteFromInput(const char* from, size_t size, const char* end, size_t end_size) {
    if (size + kSlack > buffer_.size() - end_) Grow(size + kSlack);
    platform::CopyLines(buffer_.data() + end_, from, size, end);
    end_ += size + end_size;
  }
  // Writes line, then its end (CR LF or LF).
  void WriteLine(std::string_view line, std::string_view end) {
    if (line.size() + end.size() > buffer_.size() - end_) Grow(line.size() + end.size());
    line.copy(buffer_.data() + end_, line.size());
    end.copy(buffer_.data() + end_ + line.size(), end.size());
    end_ += line.size() + end.size();
  }

  // Returns the text written since Start.
  std::string_view text() const { return std::string_view(buffer_.data(), end_); }

 private:
  // Room a write may need past its size.
  static constexpr size_t kSlack = platform::kLineCopySlack;

  // Makes room for more bytes after the text. Throws std::bad_alloc.
  void Grow(size_t more) { buffer_.resize(end_ + more + buffer_.size()); }

  std::vector<char> buffer_;
  size_t end_ = 0;
};

}  // namespace strip
