#include "support/drives_cwd.h"

#include <unistd.h>

#include <filesystem>

namespace testing_support {

std::string HostCwd() {
  std::error_code error;
  return std::filesystem::current_path(error).string();
}

SavedDirectory::SavedDirectory() : path_(HostCwd()) {}

SavedDirectory::~SavedDirectory() {
  if (chdir(path_.c_str()) != 0) std::filesystem::current_path("/");
}

}  // namespace testing_support
