// The floor of a batch in place: only the calls klovet's swap makes a file,
// with the read and the write around them, over the files named, in the
// current directory, on THREADS threads.
//
//     swap_floor THREADS FILE...
//
// Each file is read whole, its bytes are written unchanged to an unnamed
// new file, which is linked as temp.dat and moved to a private name (one
// thread at a time: the name is one for the directory), exchanged with the
// file and moved on to the file's name with .bak for its extension; each
// move is checked by lstat, as the swap checks it. No batch that keeps
// those steps goes under this time on the same file system.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Batch {
  std::vector<std::string> names;
  std::atomic<size_t> next{0};
  std::mutex work_name;  // temp.dat: one file at a time has it
};

[[noreturn]] void Fail(const char* step, const std::string& name) {
  std::perror((std::string(step) + " " + name).c_str());
  std::exit(1);
}

void Check(const char* step, const std::string& name) {
  struct stat info;
  if (lstat(name.c_str(), &info) != 0) Fail(step, name);
}

std::string BackupOf(const std::string& name) {
  const size_t dot = name.rfind('.');
  return (dot == std::string::npos ? name : name.substr(0, dot)) + ".bak";
}

// Reads name whole and writes its bytes to a new unnamed file; returns it.
int WriteWorkFile(const std::string& name) {
  const int in = open(name.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info;
  if (in < 0 || fstat(in, &info) != 0) Fail("open", name);
  std::string bytes(static_cast<size_t>(info.st_size), '\0');
  if (read(in, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    Fail("read", name);
  close(in);
  const int work = open(".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  if (work < 0 || write(work, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
      fchmod(work, info.st_mode & 07777) != 0)
    Fail("write", name);
  return work;
}

void Swap(Batch& batch, const std::string& name, const std::string& aside) {
  const int work = WriteWorkFile(name);
  {
    const std::lock_guard<std::mutex> hold(batch.work_name);
    const std::string proc = "/proc/self/fd/" + std::to_string(work);
    if (linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, "temp.dat", AT_SYMLINK_FOLLOW) != 0)
      Fail("link", name);
    if (renameat2(AT_FDCWD, "temp.dat", AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) != 0)
      Fail("rename", name);
  }
  Check("check", aside);
  Check("check", name);
  if (renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, name.c_str(), RENAME_EXCHANGE) != 0)
    Fail("exchange", name);
  Check("check", name);
  Check("check", aside);
  const std::string backup = BackupOf(name);
  if (renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, backup.c_str(), RENAME_NOREPLACE) != 0)
    Fail("rename", backup);
  Check("check", backup);
  close(work);
}

void Work(Batch& batch, int thread) {
  const std::string aside = ".swap-floor-" + std::to_string(thread);
  for (size_t i = batch.next++; i < batch.names.size(); i = batch.next++)
    Swap(batch, batch.names[i], aside);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s THREADS FILE...\n", argv[0]);
    return 2;
  }
  const int threads = std::atoi(argv[1]);
  Batch batch;
  batch.names.assign(argv + 2, argv + argc);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) workers.emplace_back(Work, std::ref(batch), t);
  for (std::thread& worker : workers) worker.join();
  return 0;
}
