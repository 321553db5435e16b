#include "strip/piece_workers.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <exception>

#include "platform/helper_thread.h"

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
// The caller sets task, work, pieces and takers before it raises generation
// and changes none until every helper has reported that generation done.
// Taker t does the pieces [t * pieces / takers, (t + 1) * pieces / takers),
// the caller being taker 0: whichever part a thread classifies it also
// filters, and finds in its own cache.
struct PieceWorkers::Shared {
  // Each counter on a cache line of its own: the waiters poll them while
  // the others change.
  alignas(64) std::atomic<uint32_t> generation{0};
  std::atomic<bool> stopping{false};
  Task task = nullptr;
  void* work = nullptr;
  size_t pieces = 0;
  size_t takers = 1;
  alignas(64) std::atomic<size_t> finished{0};     // helpers done with this generation
  alignas(64) std::atomic<uint32_t> finishing{0};  // raised when the last is done
  std::array<std::exception_ptr, kMostPieces> errors;

  // Does the pieces of taker.
  void TakePieces(size_t taker) {
    const size_t end = (taker + 1) * pieces / takers;
    for (size_t piece = taker * pieces / takers; piece < end; ++piece) {
      try {
        task(work, piece);
      } catch (...) {
        errors[piece] = std::current_exception();
      }
    }
  }

  // The loop of helper taker: its pieces of each buffer until told to stop.
  void Serve(size_t taker) {
    uint32_t seen = 0;
    for (;;) {
      seen = AwaitChange(generation, seen);
      if (stopping.load(std::memory_order_acquire)) return;
      TakePieces(taker);
      if (finished.fetch_add(1, std::memory_order_acq_rel) + 1 == takers - 1) {
        finishing.fetch_add(1, std::memory_order_release);
        finishing.notify_one();
      }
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
  }
  if (threads_.empty()) return 1;
  return std::clamp<size_t>(bytes / piece_bytes_, 1, kMostPieces);
}

void PieceWorkers::Run(size_t pieces, Task task, void* work) {
  Shared& shared = *shared_;
  shared.task = task;
  shared.work = work;
  shared.pieces = pieces;
  shared.takers = threads_.size() + 1;
  for (size_t i = 0; i < pieces; ++i) shared.errors[i] = nullptr;
  shared.finished.store(0, std::memory_order_relaxed);
  const uint32_t finishing = shared.finishing.load(std::memory_order_relaxed);
  shared.generation.fetch_add(1, std::memory_order_release);
  shared.generation.notify_all();
  shared.TakePieces(0);
  // The helpers read the buffer until each is done: nothing returns or
  // throws before.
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

PlainLines PieceWorkers::Filter(const ClassifiedBytes& bytes, platform::Channel& out,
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
  std::array<PlainLines, kMostPieces> results{};
  auto filter = [&](size_t i) {
    results[i] = i == 0 ? FilterPlainLines(piece(0), out, mode)
                        : FilterPlainLines(piece(i), texts_[i], mode);
  };
  Run(pieces, filter);
  // A piece counts only when every one before it was filtered whole.
  PlainLines total = results[0];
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
