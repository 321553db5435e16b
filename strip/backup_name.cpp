#include "strip/backup_name.h"

#include "platform/drive_letter.h"

namespace strip {
namespace {

// Where the last component begins: after the last separator, or after a drive.
size_t LastComponentStart(const std::string& name) {
  const size_t separator = name.find_last_of("\\/");
  if (separator != std::string::npos) return separator + 1;
  return platform::IsDriveLetter(platform::SplitDrive(name).letter) ? 2 : 0;
}

}  // namespace

std::string BackupName(const std::string& file_name) {
  const size_t start = LastComponentStart(file_name);
  const size_t dot = file_name.rfind('.');
  if (dot == std::string::npos || dot <= start) return file_name + ".BAK";
  return file_name.substr(0, dot + 1) + "BAK";
}

}  // namespace strip
