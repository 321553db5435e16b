#include "strip/piece_workers.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <exception>

#include "host/helper_thread.h"

namespace strip {
namespace {

constexpr int kMostHelpers = 3;

// How long a helper polls for the next buffer's pieces, and the caller for
// the last helper's end, before it sleeps: about the caller's own work
// between two buffers, so that a helper busy on a large file is seldom put
// to sleep and woken, and one that is not soon gives its processor back.
constexpr auto kPollFor = std::chrono::microseconds(100);

// Waits until value differs from seen; returns the new value.
template <typename T>
T AwaitChange(const std::atomic<T>& value, T seen) {
  T now = seen;
  auto changed = [&] {
    now = value.load(std::memory_order_acquire);
    return now != seen;
  };
  if (!platform::PollFor(kPollFor, changed))
    while (!changed()) value.wait(seen, std::memory_order_acquire);
  return now;
}

}  // namespace

// What the caller and the helpers share: the pieces of the buffer at hand.
// Each taker (the caller is taker 0) has a run of pieces of its own, so that
// whichever part a thread classifies it also filters and finds in its own
// cache; a taker done with its run takes pieces of the others' runs, so a
// helper that is slow to wake holds nobody up. A run's word holds the
// buffer's generation, the run's end and its next piece: a piece is taken
// only in the generation its taker was woken for, so a helper woken late
// takes none of the next buffer's before it has seen that buffer's start.
// The caller sets task, work and pieces before it raises generation and
// changes none until every piece is finished.
struct PieceWorkers::Shared {
  struct alignas(64) Run {
    std::atomic<uint64_t> word{0};
  };
  static uint64_t Word(uint32_t generation, size_t first, size_t end) {
    return uint64_t{generation} << 32 | end << 16 | first;
  }

  // Each counter on a cache line of its own: the waiters poll them while
  // the others change.
  alignas(64) std::atomic<uint32_t> generation{0};
  std::atomic<bool> stopping{false};
  Task task = nullptr;
  void* work = nullptr;
  size_t pieces = 0;
  size_t takers = 1;  // set as the helpers start, before the first buffer
  std::array<Run, kMostHelpers + 1> runs;
  alignas(64) std::atomic<size_t> finished{0};     // pieces done but piece 0
  alignas(64) std::atomic<uint32_t> finishing{0};  // raised when the last is done
  std::array<std::exception_ptr, kMostPieces> errors;

  // Returns the next piece of run in generation now and takes it, or
  // kMostPieces when none is left.
  static size_t Take(Run& run, uint32_t now) {
    uint64_t word = run.word.load(std::memory_order_acquire);
    for (;;) {
      const size_t next = word & 0xffff;
      if (word >> 32 != now || next >= (word >> 16 & 0xffff)) return kMostPieces;
      if (run.word.compare_exchange_weak(word, word + 1, std::memory_order_acq_rel,
                                         std::memory_order_acquire))
        return next;
    }
  }

  // Does the pieces of taker's run in generation now, then those left of
  // the others'.
  void TakePieces(size_t taker, uint32_t now) {
    for (size_t k = 0; k < takers; ++k) {
      Run& run = runs[(taker + k) % takers];
      for (size_t piece; (piece = Take(run, now)) < kMostPieces;) {
        // Read while this piece is unfinished: once the last is done, the
        // caller may hand out the next buffer with a count of its own.
        const size_t last = pieces - 1;
        try {
          task(work, piece);
        } catch (...) {
          errors[piece] = std::current_exception();
        }
        if (finished.fetch_add(1, std::memory_order_acq_rel) + 1 == last) {
          finishing.fetch_add(1, std::memory_order_release);
          finishing.notify_one();
        }
      }
    }
  }

  // The loop of helper taker: pieces of each buffer until told to stop.
  void Serve(size_t taker) {
    uint32_t seen = 0;
    for (;;) {
      seen = AwaitChange(generation, seen);
      if (stopping.load(std::memory_order_acquire)) return;
      TakePieces(taker, seen);
    }
  }
};

PieceWorkers::PieceWorkers(int helpers, size_t split_bytes, size_t piece_bytes)
    : wanted_(std::clamp(helpers, 0, kMostHelpers)),
      split_bytes_(split_bytes),
      piece_bytes_(std::max<size_t>(piece_bytes, 1)),
      shared_(std::make_unique<Shared>()) {}

PieceWorkers::~PieceWorkers() {
  shared_->stopping.store(true, std::memory_order_release);
  shared_->generation.fetch_add(1, std::memory_order_release);
  shared_->generation.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

int PieceWorkers::HelpersFor(int processors) {
  return std::clamp(processors - 3, 0, kMostHelpers);
}

size_t PieceWorkers::PiecesFor(size_t bytes) {
  if (wanted_ == 0 || bytes < split_bytes_) return 1;
  while (!start_failed_ && threads_.size() < static_cast<size_t>(wanted_)) {
    std::thread thread;
    Shared* shared = shared_.get();
    const size_t taker = threads_.size() + 1;
    if (!platform::StartHelperThread(thread, [shared, taker] { shared->Serve(taker); })) {
      start_failed_ = true;
      break;
    }
    threads_.push_back(std::move(thread));
    // Read by the helpers only once a buffer is handed out.
    shared_->takers = threads_.size() + 1;
  }
  if (threads_.empty()) return 1;
  return std::clamp<size_t>(bytes / piece_bytes_, 1, kMostPieces);
}

void PieceWorkers::Run(size_t pieces, Task task, void* work) {
  if (pieces < 2) {
    task(work, 0);
    return;
  }
  Shared& shared = *shared_;
  shared.task = task;
  shared.work = work;
  shared.pieces = pieces;
  for (size_t i = 0; i < pieces; ++i) shared.errors[i] = nullptr;
  shared.finished.store(0, std::memory_order_relaxed);
  const uint32_t finishing = shared.finishing.load(std::memory_order_relaxed);
  const uint32_t now = shared.generation.load(std::memory_order_relaxed) + 1;
  // Piece 0 is the caller's: its run starts after it.
  for (size_t taker = 0; taker < shared.takers; ++taker) {
    const size_t first = std::max<size_t>(taker * pieces / shared.takers, 1);
    const size_t end = (taker + 1) * pieces / shared.takers;
    shared.runs[taker].word.store(Shared::Word(now, first, std::max(first, end)),
                                  std::memory_order_relaxed);
  }
  shared.generation.store(now, std::memory_order_release);
  shared.generation.notify_all();
  try {
    task(work, 0);
  } catch (...) {
    shared.errors[0] = std::current_exception();
  }
  shared.TakePieces(0, now);
  // The helpers read the buffer until every piece is done: nothing returns
  // or throws before.
  AwaitChange(shared.finishing, finishing);
  for (size_t i = 0; i < pieces; ++i)
    if (shared.errors[i]) std::rethrow_exception(shared.errors[i]);
}

void PieceWorkers::Classify(const char* data, size_t size, ByteClasses* into, bool with_rems) {
  const size_t pieces = PiecesFor(size);
  if (pieces == 1) {
    strip::Classify(data, size, into, with_rems);
    return;
  }
  const size_t blocks = ClassBlocks(size);
  std::array<size_t, kMostPieces> ends{};
  std::array<uint64_t, kMostPieces> parities{};
  for (size_t i = 0; i < pieces; ++i) ends[i] = blocks * (i + 1) / pieces;
  auto part = [&](size_t i) {
    parities[i] = ClassifyPart(data, size, i == 0 ? 0 : ends[i - 1], ends[i], into, with_rems);
  };
  Run(pieces, part);
  JoinParts(data, size, into, ends.data(), parities.data(), pieces);
}

SettledLines PieceWorkers::Filter(const ClassifiedBytes& bytes, platform::TextOutput& out,
                                  CommentMode mode) {
  const size_t span = bytes.size > bytes.from ? bytes.size - bytes.from : 0;
  const size_t pieces = PiecesFor(span);
  if (pieces == 1) return FilterPlainLines(bytes, out, mode);
  // Each piece ends at the first line start at or after its share.
  std::array<size_t, kMostPieces + 1> bounds{};
  bounds[0] = bytes.from;
  for (size_t i = 1; i < pieces; ++i)
    bounds[i] = NextLineStart(bytes, std::max(bounds[i - 1], bytes.from + span / pieces * i));
  bounds[pieces] = bytes.size;
  if (texts_.size() < pieces) texts_.resize(pieces);
  for (size_t i = 1; i < pieces; ++i) texts_[i].Start(bounds[i + 1] - bounds[i]);
  auto piece = [&](size_t i) {
    return ClassifiedBytes{bytes.base, bounds[i], bounds[i + 1], bytes.classes};
  };
  std::array<SettledLines, kMostPieces> results{};
  auto filter = [&](size_t i) {
    results[i] = i == 0 ? FilterPlainLines(piece(0), out, mode)
                        : FilterPlainLines(piece(i), texts_[i], mode);
  };
  Run(pieces, filter);
  // A piece counts only when every one before it was filtered whole.
  SettledLines total = results[0];
  for (size_t i = 1; i < pieces && total.taken == bounds[i] - bytes.from; ++i) {
    out.Write(texts_[i].text());
    total.taken += results[i].taken;
    total.dropped += results[i].dropped;
    total.cut += results[i].cut;
    if (results[i].taken > 0) total.last_dropped = results[i].last_dropped;
  }
  return total;
}

}  // namespace strip
