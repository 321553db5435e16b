// The work on a large read buffer in pieces at once: the caller does the
// first piece while helper threads do the others. Classifying splits the
// buffer at blocks and joins the parts' quote counts after; filtering splits
// it at line starts (a line starts outside quoted text, so each piece filters
// alone), the caller's piece straight into the output and each other one into
// a text of its own that goes out after it in order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "files/channels.h"
#include "strip/byte_classes.h"
#include "strip/comment_filter.h"
#include "strip/piece_text.h"
#include "strip/plain_lines.h"

namespace strip {

class PieceWorkers {
 public:
  // The fewest bytes a buffer must have for pieces, and the size of a piece:
  // below that a piece would cost more to hand over than to do. Pieces are
  // taken by whichever thread is free, so a slow one takes fewer.
  static constexpr size_t kSplitBytes = 64 * 1024;
  static constexpr size_t kPieceBytes = 16 * 1024;
  // The most pieces a buffer is split into.
  static constexpr size_t kMostPieces = 32;

  // Works with up to helpers helper threads (0: all on the caller's),
  // started at the first buffer of at least split_bytes, in pieces of about
  // piece_bytes.
  explicit PieceWorkers(int helpers = 0, size_t split_bytes = kSplitBytes,
                        size_t piece_bytes = kPieceBytes);
  // Ends the helper threads.
  ~PieceWorkers();
  PieceWorkers(const PieceWorkers&) = delete;
  PieceWorkers& operator=(const PieceWorkers&) = delete;

  // Returns the helpers worth starting with processors processors: one for
  // each beyond the caller's and the text channels' two, at most three.
  static int HelpersFor(int processors);

  // Classifies as Classify does, with the same classes.
  void Classify(const char* data, size_t size, ByteClasses* into, bool with_rems);

  // Filters the lines at the start of bytes as FilterPlainLines does, with
  // the same result and output. Throws what the write throws, and
  // std::bad_alloc.
  SettledLines Filter(const ClassifiedBytes& bytes, platform::TextOutput& out, CommentMode mode);

 private:
  struct Shared;
  using Task = void (*)(void* work, size_t piece);

  // Returns how many pieces of about piece_bytes to make of bytes bytes: 1
  // when they are fewer than split_bytes or there is no helper (starting
  // them at the first call that may use them).
  size_t PiecesFor(size_t bytes);
  // Runs task(work, i) for each piece i below pieces: the caller does piece
  // 0, then it and the helpers take the others as each is free. Returns when
  // all are done; then throws what the first of them that threw threw.
  void Run(size_t pieces, Task task, void* work);
  template <class Work>
  void Run(size_t pieces, Work& work) {
    Run(
        pieces, [](void* w, size_t piece) { (*static_cast<Work*>(w))(piece); }, &work);
  }

  int wanted_;
  size_t split_bytes_;
  size_t piece_bytes_;
  bool start_failed_ = false;
  std::unique_ptr<Shared> shared_;
  std::vector<std::thread> threads_;
  std::vector<PieceText> texts_;  // the filtered text of each piece but the first
};

}  // namespace strip
