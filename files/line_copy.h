// The copy of a run of input lines into a text channel's output buffer.
#pragma once

#include <cstddef>
#include <cstring>

namespace platform {

// Room the copy may write past size.
constexpr size_t kLineCopySlack = 64 + 2;

// Copies the bytes [from, from + size) to to in whole 64-byte pieces, then
// the two bytes at end (a line's end, of which the caller keeps 0 to 2): one
// path for every length keeps its branches predictable. The 64 bytes after
// from + size must be readable, and kLineCopySlack bytes writable after
// to + size.
inline void CopyLines(char* to, const char* from, size_t size, const char* end) {
  size_t at = 0;
  do {
    std::memcpy(to + at, from + at, 64);
    at += 64;
  } while (at < size);
  to[size] = end[0];
  to[size + 1] = end[1];
}

}  // namespace platform
