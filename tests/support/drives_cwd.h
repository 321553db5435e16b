// The current directory, saved by a test that changes it and put back at its
// end, since all tests run in one process.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace testing_support {

std::string HostCwd();

class SavedDirectory {
 public:
  SavedDirectory();
  ~SavedDirectory();
  SavedDirectory(const SavedDirectory&) = delete;
  SavedDirectory& operator=(const SavedDirectory&) = delete;

 private:
  std::string path_;
};

// A chain of nested directories made from the current directory down and
// made current, so that the current directory's DOS text (the host path
// without its leading slash) is text_length bytes long, of names of 250
// bytes and a shorter last one. Climbs out and removes the chain at its
// end, however long its path: a path past PATH_MAX cannot be removed whole.
class DeepDirectory {
 public:
  explicit DeepDirectory(size_t text_length);
  ~DeepDirectory();
  DeepDirectory(const DeepDirectory&) = delete;
  DeepDirectory& operator=(const DeepDirectory&) = delete;

  // The DOS text of the current directory it made: "TMP\KLOVET-...\ddd...".
  const std::string& text() const { return text_; }

 private:
  std::vector<std::string> names_;
  std::string text_;
};

}  // namespace testing_support
