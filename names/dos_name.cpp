// DOS names' rules shared by every host: the case of the bytes a to z, the
// walk along a name's components, and the host names met.
#include "names/dos_name.h"

#include "names/dos_name_host.h"

namespace platform {
namespace {

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

}  // namespace

std::string DosUpper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

std::string DosLower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

const std::string* MetNames::Find(const Key& key) const {
  auto found = names_.find(key);
  return found == names_.end() ? nullptr : &found->second;
}

void MetNames::Note(const Key& key, const std::string& host_name) {
  auto [entry, added] = names_.insert_or_assign(key, host_name);
  if (!added) return;
  order_.push_back(entry);
  if (order_.size() <= kMetNamesKept) return;
  names_.erase(order_.front());
  order_.pop_front();
}

HostName DosNames::Resolve(const std::string& dos_name) {
  const NameStart start = StartOfName(dos_name);
  if (start.error != 0) return {"", false, start.error};
  const std::string& rest = start.rest;
  std::string path = start.path;
  size_t from = 0;
  while (from <= rest.size()) {
    size_t end = from;
    while (end < rest.size() && !IsSeparator(rest[end])) ++end;
    const std::string component = rest.substr(from, end - from);
    const bool last = end >= rest.size();
    from = end + 1;
    if (component.empty()) {
      if (last) break;
      continue;
    }
    if (!path.empty())
      if (const int error = NotDirectoryError(path)) return {"", false, error};
    if (component == "." || component == "..") {
      path = JoinHostPath(path, component);
      if (last) return {path, true, 0};
      continue;
    }
    const HostName found = NameOnPath(path, component);
    if (found.error != 0) return found;
    // A directory on the way must exist; only the last component may be new.
    if (!last && !found.exists) return {"", false, MissingDirectoryError()};
    path = JoinHostPath(path, found.path);
    if (last) return {path, found.exists, 0, found.attributes};
  }
  // A name that ends with a separator names the directory itself.
  const std::string directory = path.empty() ? std::string(".") : path;
  const bool is_directory = IsHostDirectory(directory);
  return {directory, is_directory, is_directory ? 0 : MissingDirectoryError()};
}

HostName DosNames::NameIn(int at, const std::string& dir, const std::string& met_dir,
                          const std::string& component, Spellings spellings) {
  MetNames::Key typed(met_dir, component);
  if (just_found_ && just_found_->first == typed) {
    HostName found{just_found_->second, true, 0};
    just_found_.reset();
    return found;
  }
  const HostName found = FindEntry(at, dir, component, spellings);
  if (found.error != 0) return found;
  const MetNames::Key key(met_dir, DosUpper(component));
  if (found.exists) {
    met_.Note(key, found.path);
    just_found_.emplace(std::move(typed), found.path);
    return found;
  }
  const std::string* met = met_.Find(key);
  return {met != nullptr ? *met : DosLower(component), false, 0};
}

bool DosNames::SameFile(const std::string& a, const std::string& b) {
  const HostName first = Resolve(a), second = Resolve(b);
  if (first.error != 0 || !first.exists || second.error != 0 || !second.exists) return false;
  return SameHostFile(first.path, second.path);
}

}  // namespace platform
