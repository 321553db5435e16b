#include "files/io_worker.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "host/helper_thread.h"
#include "host/write_all.h"

namespace platform {

IoWorker::~IoWorker() {
  {
    const std::lock_guard lock(mutex_);
    stopping_.store(true, std::memory_order_release);
  }
  queued_.notify_one();
  if (thread_.joinable()) thread_.join();
}

namespace {

// Does job with the calls of this thread or of the helper thread.
void DoWith(IoWorker::Job& job, bool helper) {
  job.done = 0;
  job.error = 0;
  if (job.write) {
    job.error = WriteAll(job.fd, job.from, job.size, job.done,
                         helper ? WriteCall::kWritev : WriteCall::kWrite);
    return;
  }
  const iovec piece{job.into, job.size};
  for (;;) {
    const ssize_t got = helper ? readv(job.fd, &piece, 1) : read(job.fd, job.into, job.size);
    if (got >= 0) {
      job.done = static_cast<size_t>(got);
      return;
    }
    if (errno != EINTR) {
      job.error = errno;
      return;
    }
  }
}

// How long a thread polls before it sleeps: long enough to see a job that
// is nearly done, or the next one handed over right away, without a sleep
// and a wake; short beside the time between pieces.
constexpr auto kPollFor = std::chrono::microseconds(20);

}  // namespace

void IoWorker::Do(Job& job) {
  DoWith(job, false);
}

bool IoWorker::Start() {
  if (thread_.joinable()) return true;
  if (unavailable_) return false;
  // On one processor the thread would only take turns with the caller.
  if (UsableProcessors() < 2 || !StartHelperThread(thread_, [this] { Serve(); }))
    unavailable_ = true;
  return !unavailable_;
}

bool IoWorker::Submit(Job& job) {
  if (!Start()) return false;
  {
    const std::lock_guard lock(mutex_);
    std::atomic_ref(job.finished).store(false, std::memory_order_relaxed);
    job.next = nullptr;
    (last_ == nullptr ? first_ : last_->next) = &job;
    last_ = &job;
    queued_count_.fetch_add(1, std::memory_order_release);
  }
  queued_.notify_one();
  return true;
}

void IoWorker::Wait(Job& job) {
  auto finished = [&job] { return std::atomic_ref(job.finished).load(std::memory_order_acquire); };
  if (PollFor(kPollFor, finished)) return;
  std::unique_lock lock(mutex_);
  finished_.wait(lock, finished);
}

void IoWorker::Serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (first_ == nullptr && !stopping_) {
      lock.unlock();
      PollFor(kPollFor, [this] {
        return queued_count_.load(std::memory_order_acquire) != 0 ||
               stopping_.load(std::memory_order_acquire);
      });
      lock.lock();
      queued_.wait(lock, [this] { return first_ != nullptr || stopping_; });
    }
    if (first_ == nullptr) return;
    Job& job = *first_;
    first_ = job.next;
    if (first_ == nullptr) last_ = nullptr;
    queued_count_.fetch_sub(1, std::memory_order_relaxed);
    lock.unlock();
    DoWith(job, true);
    lock.lock();
    std::atomic_ref(job.finished).store(true, std::memory_order_release);
    finished_.notify_all();
  }
}

}  // namespace platform
