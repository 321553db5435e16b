#include "strip/backup_name.h"

#include <string_view>

#include "names/directory.h"

namespace strip {
namespace {

// Where the last component begins: after the last separator, or after a drive.
size_t LastComponentStart(const std::string& name) {
  return platform::SplitDosName(name).directory.size();
}

enum class LetterCase { kNone, kUpper, kOther };

// Whether the ASCII letters of text are all upper case; kNone when it has none.
LetterCase LettersOf(std::string_view text) {
  LetterCase found = LetterCase::kNone;
  for (const char c : text) {
    if (c >= 'a' && c <= 'z') return LetterCase::kOther;
    if (c >= 'A' && c <= 'Z') found = LetterCase::kUpper;
  }
  return found;
}

}  // namespace

std::string BackupName(const std::string& file_name) {
  const size_t start = LastComponentStart(file_name);
  const size_t dot = file_name.rfind('.');
  const bool has_dot = dot != std::string::npos && dot > start;
  const std::string_view name(file_name);
  const std::string_view replaced = has_dot ? name.substr(dot + 1) : name.substr(start);
  LetterCase letters = LettersOf(replaced);
  if (letters == LetterCase::kNone) letters = LettersOf(name.substr(start));
  const char* bak = letters == LetterCase::kUpper ? "BAK" : "bak";
  if (!has_dot) return file_name + "." + bak;
  return file_name.substr(0, dot + 1) + bak;
}

}  // namespace strip
