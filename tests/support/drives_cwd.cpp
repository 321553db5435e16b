#include "support/drives_cwd.h"

#include <sys/stat.h>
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

DeepDirectory::DeepDirectory(size_t text_length) {
  std::string host = HostCwd();
  constexpr size_t kName = 250;
  while (host.size() < text_length + 1) {
    const size_t left = text_length + 1 - host.size();  // a slash and a name
    const size_t name = left > 256 ? kName : left - 1;
    names_.push_back(std::string(name, static_cast<char>('a' + names_.size() % 26)));
    if (mkdir(names_.back().c_str(), 0755) != 0 || chdir(names_.back().c_str()) != 0) break;
    host += "/" + names_.back();
  }
  text_ = host.substr(1);
  for (char& c : text_)
    if (c == '/') c = '\\';
}

DeepDirectory::~DeepDirectory() {
  for (auto name = names_.rbegin(); name != names_.rend(); ++name)
    if (chdir("..") != 0 || rmdir(name->c_str()) != 0) return;
}

}  // namespace testing_support
