// The current directory, saved by a test that changes it and put back at its
// end, since all tests run in one process.
#pragma once

#include <string>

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

}  // namespace testing_support
