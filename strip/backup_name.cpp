#include "strip/backup_name.h"

#include "platform/directory.h"

namespace strip {
namespace {

// Where the last component begins: after the last separator, or after a drive.
size_t LastComponentStart(const std::string& name) {
  return platform::SplitDosName(name).directory.size();
}

}  // namespace

std::string BackupName(const std::string& file_name) {
  const size_t start = LastComponentStart(file_name);
  const size_t dot = file_name.rfind('.');
  if (dot == std::string::npos || dot <= start) return file_name + ".BAK";
  return file_name.substr(0, dot + 1) + "BAK";
}

}  // namespace strip
