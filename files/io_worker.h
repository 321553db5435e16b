// A helper thread for the text channels' reads and writes: a caller hands it
// a buffer to fill or to write out and goes on with another buffer, so the
// kernel's copies overlap the caller's own work. The thread reads with readv
// and writes with writev, one piece each, so that a trace (and a fault
// injected into it) tells its calls from the caller's reads and writes.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <thread>

namespace platform {

class IoWorker {
 public:
  // One read or write, owned by the caller; the helper thread has it from
  // Submit until Wait returns.
  struct Job {
    int fd = -1;
    bool write = false;
    char* into = nullptr;        // a read's buffer
    const char* from = nullptr;  // a write's bytes
    size_t size = 0;
    // The bytes read (one read, fewer at the end of the file) or written (all
    // of size unless refused), and the errno of a refusal, or 0.
    size_t done = 0;
    int error = 0;

    // Makes this job a read of up to size bytes of fd into into.
    void Read(int fd_to_read, char* into_buffer, size_t count) {
      fd = fd_to_read;
      write = false;
      into = into_buffer;
      size = count;
    }
    // Makes this job a write of the size bytes at from to fd.
    void Write(int fd_to_write, const char* bytes, size_t count) {
      fd = fd_to_write;
      write = true;
      from = bytes;
      size = count;
    }

   private:
    friend class IoWorker;
    // Read and written under the worker's lock.
    bool finished = true;
    Job* next = nullptr;
  };

  // No thread yet: it starts with the first job.
  IoWorker() = default;
  // Ends the thread after the jobs handed to it.
  ~IoWorker();
  IoWorker(const IoWorker&) = delete;
  IoWorker& operator=(const IoWorker&) = delete;

  // Hands job to the helper thread, which is started at the first call with
  // every signal blocked, so that signals stay with the caller's thread.
  // Returns false, and leaves job to the caller, when no thread can be
  // started or the process may run on one processor only (the thread would
  // only take turns with the caller).
  bool Submit(Job& job);
  // Waits until the helper thread has done job (at once when it was never
  // submitted), asleep on a condition variable.
  void Wait(Job& job);
  // Does job on the calling thread: one read (again after a signal), or a
  // write of all its bytes through WriteAll.
  static void Do(Job& job);

 private:
  bool Start();
  void Serve();

  std::mutex mutex_;
  std::condition_variable queued_;
  std::condition_variable finished_;
  // Set under the lock: the thread ends once the jobs queued are done.
  bool stopping_ = false;
  Job* first_ = nullptr;
  Job* last_ = nullptr;
  bool unavailable_ = false;
  std::thread thread_;
};

}  // namespace platform
