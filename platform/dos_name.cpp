// DOS names' rules shared by every host: the case of the bytes a to z and
// the host names met.
#include "platform/dos_name.h"

namespace platform {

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

}  // namespace platform
