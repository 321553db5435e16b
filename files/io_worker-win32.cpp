// The text channels' reads and writes on Windows, on the calling thread: no
// helper thread is started here, so every job is done where it is asked.
#include "files/io_worker.h"

#include <windows.h>

#include "host/host-win32.h"
#include "host/write_all.h"

namespace platform {

IoWorker::~IoWorker() = default;

bool IoWorker::Submit(Job&) {
  return false;
}

void IoWorker::Wait(Job&) {}

void IoWorker::Do(Job& job) {
  job.done = 0;
  job.error = 0;
  if (job.write) {
    job.error = WriteAll(job.fd, job.from, job.size, job.done);
    return;
  }
  DWORD got = 0;
  if (!ReadFile(HandleOf(job.fd), job.into, static_cast<DWORD>(job.size), &got, nullptr)) {
    const DWORD error = GetLastError();
    if (error != ERROR_HANDLE_EOF && error != ERROR_BROKEN_PIPE)
      job.error = static_cast<int>(error);
    return;
  }
  job.done = got;
}

}  // namespace platform
