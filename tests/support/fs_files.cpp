#include "support/fs_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace testing_support {

std::string OwnedBasic(const std::string& owner, int lines) {
  std::string text;
  for (int i = 1; i <= lines; ++i) {
    const std::string n = std::to_string(i);
    text += n + " PRINT \"" + owner + "\" ' says " + owner + "\r\n";
    text += "   ' dropped " + owner + " " + n + "\r\n";
    text += n + "5 REM " + owner + "\n";
  }
  return text;
}

std::string OwnedBasicFiltered(const std::string& owner, int lines) {
  std::string text;
  for (int i = 1; i <= lines; ++i) {
    const std::string n = std::to_string(i);
    text += n + " PRINT \"" + owner + "\"\r\n";
    text += n + "5 REM " + owner + "\n";
  }
  return text;
}

void WriteRepeated(const std::string& path, const std::string& block, int64_t size) {
  std::string chunk;
  while (chunk.size() < (1u << 20)) chunk += block;
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  for (int64_t left = size; left > 0;) {
    const size_t count = static_cast<size_t>(std::min<int64_t>(left, chunk.size()));
    if (write(fd, chunk.data(), count) != static_cast<ssize_t>(count)) break;
    left -= static_cast<int64_t>(count);
  }
  close(fd);
}

uint64_t FileDigest(const std::string& path) {
  // Only a regular file has bytes to digest; a FIFO must not be waited on.
  struct stat info;
  if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
  const int fd = open(path.c_str(), O_RDONLY);
  if (fd < 0) return 0;
  uint64_t digest = 1469598103934665603ull;
  static char buffer[1 << 20];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) {
    // Eight bytes a step: fast enough for a few hundred megabytes.
    ssize_t i = 0;
    for (; i + 8 <= got; i += 8) {
      uint64_t word;
      __builtin_memcpy(&word, buffer + i, 8);
      digest = (digest ^ word) * 1099511628211ull;
    }
    for (; i < got; ++i)
      digest = (digest ^ static_cast<unsigned char>(buffer[i])) * 1099511628211ull;
  }
  close(fd);
  return digest;
}

std::vector<std::string> Names(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* stream = opendir(directory.c_str())) {
    while (const dirent* entry = readdir(stream)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(stream);
  }
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::pair<std::string, uint64_t>> Snapshot(const std::string& directory) {
  std::vector<std::pair<std::string, uint64_t>> entries;
  for (const std::string& name : Names(directory))
    entries.emplace_back(name, FileDigest(directory + "/" + name));
  return entries;
}

}  // namespace testing_support
