/*
 * Does reads and writes on the calling thread through Do, or on one helper thread that takes them
 * in the order submitted. Submit links a job into a queue under mutex_ and wakes Serve, which
 * drops the lock for the transfer, then marks the job finished for Wait.
 */
#include "files/io_worker.h"

#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

#include "host/helper_thread.h"
#include "host/write_all.h"

namespace platform {

IoWorker::~IoWorker() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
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

}  // namespace

void IoWorker::Do(Job& job) {
  DoWith(job, false);
}

bool IoWorker::Start() {
  if (thread_.joinable()) return true;
  // A failed start is remembered, so later jobs go back to the caller without another try.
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
    job.finished = false;
    // A reused job may still hold an old link, which Serve would follow.
    job.next = nullptr;
    (last_ == nullptr ? first_ : last_->next) = &job;
    last_ = &job;
  }
  queued_.notify_one();
  return true;
}

void IoWorker::Wait(Job& job) {
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [&job] { return job.finished; });
}

void IoWorker::Serve() {
  std::unique_lock lock(mutex_);
  for (;;) {
    queued_.wait(lock, [this] { return first_ != nullptr || stopping_; });
    if (first_ == nullptr) return;
    Job& job = *first_;
    first_ = job.next;
    // Otherwise the next Submit would link its job behind one already taken, where Serve never
    // looks.
    if (first_ == nullptr) last_ = nullptr;
    lock.unlock();
    DoWith(job, true);
    lock.lock();
    // Once the lock is released after this, the caller may reuse the job, so it is not touched
    // again.
    job.finished = true;
    finished_.notify_all();
  }
}

}  // namespace platform
