// The web host has no helper thread: every job is done by its caller, which
// Submit leaves it to.
#include <unistd.h>

#include <cerrno>

#include "files/io_worker.h"
#include "host/write_all.h"

namespace platform {

IoWorker::~IoWorker() = default;

void IoWorker::Do(Job& job) {
  job.done = 0;
  job.error = 0;
  if (job.write) {
    job.error = WriteAll(job.fd, job.from, job.size, job.done, WriteCall::kWrite);
    return;
  }
  for (;;) {
    const ssize_t got = read(job.fd, job.into, job.size);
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

bool IoWorker::Start() {
  return false;
}

bool IoWorker::Submit(Job&) {
  return false;
}

void IoWorker::Wait(Job&) {}

void IoWorker::Serve() {}

}  // namespace platform
