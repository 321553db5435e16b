#include "strip/file_list.h"

#include <algorithm>

#include "host/failure.h"
#include "names/directory.h"
#include "names/directory_entries.h"
#include "strip/run.h"

namespace strip {
namespace {

constexpr std::string_view kBasicExtensions[] = {".BAS", ".BI", ".BM"};

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The separator a walk joins a directory's name and an entry's with: none
// after a separator or a drive, else "\" where the name was typed with it.
std::string JoinerAfter(const std::string& directory) {
  if (directory.empty()) return "";
  const char last = directory.back();
  if (last == '/' || last == '\\' || last == ':') return "";
  return directory.find('\\') != std::string::npos && directory.find('/') == std::string::npos
             ? "\\"
             : "/";
}

// Whether entry name is a backup: another entry's name followed by suffix.
bool IsBackup(const std::vector<platform::DirectoryEntry>& entries, const std::string& name,
              const std::string& suffix) {
  if (suffix.empty() || name.size() <= suffix.size() || !EndsWith(name, suffix)) return false;
  const std::string original = name.substr(0, name.size() - suffix.size());
  return std::any_of(entries.begin(), entries.end(),
                     [&](const platform::DirectoryEntry& entry) { return entry.name == original; });
}

// Adds the BASIC files under directory (as typed) to files, in name order.
void Walk(platform::DosNames& names, const std::string& directory, const std::string& suffix,
          std::vector<FileArgument>& files) {
  std::vector<platform::DirectoryEntry> entries;
  try {
    entries = platform::DirectoryEntries(names, directory);
  } catch (const platform::Failure&) {
    files.push_back({directory, false});
    return;
  }
  const std::string joiner = JoinerAfter(directory);
  for (const platform::DirectoryEntry& entry : entries) {
    const std::string name = directory + joiner + entry.name;
    if (entry.kind == platform::EntryKind::kDirectory) {
      Walk(names, name, suffix, files);
    } else if (entry.kind == platform::EntryKind::kFile && IsBasicFile(entry.name) &&
               platform::DosUpper(entry.name) != kWorkFile &&
               !IsBackup(entries, entry.name, suffix)) {
      files.push_back({name, false});
    }
  }
}

// Whether name is a directory; a name the host cannot answer for is left to
// its run, which tells why.
bool IsDirectoryToWalk(platform::DosNames& names, const std::string& name) {
  try {
    return platform::NamesDirectory(names, name);
  } catch (const platform::Failure&) {
    return false;
  }
}

// Whether name matches pattern: "*" any bytes, "?" one, letters in any case.
bool MatchesPattern(std::string_view pattern, std::string_view name) {
  // The last "*" met and where its match in name ends so far: a mismatch
  // after it lets the "*" take one more byte.
  size_t p = 0, n = 0, star = std::string_view::npos, star_end = 0;
  const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
  const auto same = [&](char a, char b) { return upper(a) == upper(b); };
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      star_end = n;
    } else if (p < pattern.size() && (pattern[p] == '?' || same(pattern[p], name[n]))) {
      ++p;
      ++n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++star_end;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

}  // namespace

bool HasWildcard(std::string_view dos_name) {
  const std::string_view component =
      dos_name.substr(platform::SplitDosName(std::string(dos_name)).directory.size());
  return component.find_first_of("*?") != std::string_view::npos;
}

bool MatchesWildcard(std::string_view pattern, std::string_view name) {
  // As on DOS and Windows, a final ".*" also matches a name without a ".".
  if (EndsWith(pattern, ".*") && name.find('.') == std::string_view::npos &&
      MatchesPattern(pattern.substr(0, pattern.size() - 2), name))
    return true;
  return MatchesPattern(pattern, name);
}

bool IsBasicFile(std::string_view name) {
  const std::string upper = platform::DosUpper(std::string(name));
  return std::any_of(std::begin(kBasicExtensions), std::end(kBasicExtensions),
                     [&](std::string_view extension) {
                       return upper.size() > extension.size() && EndsWith(upper, extension);
                     });
}

std::vector<std::string> ExpandWildcards(platform::DosNames& names, const std::string& argument) {
  if (!HasWildcard(argument)) return {argument};
  const platform::DosPlace place = platform::SplitDosName(argument);
  std::vector<std::string> matches;
  try {
    if (names.Resolve(argument).exists) return {argument};
    for (const platform::DirectoryEntry& entry : platform::DirectoryEntries(names, place.directory))
      if (MatchesWildcard(place.component, entry.name))
        matches.push_back(place.directory + entry.name);
  } catch (const platform::Failure&) {
    return {argument};
  }
  if (matches.empty()) return {argument};
  return matches;
}

std::vector<FileArgument> FilesOfCommandLine(platform::DosNames& names, const CommandLine& line) {
  std::vector<FileArgument> files;
  for (size_t index = 0; index < line.files.size(); ++index) {
    if (line.standard_input[index]) {
      files.push_back({line.files[index], true});
      continue;
    }
    for (const std::string& name : ExpandWildcards(names, line.files[index])) {
      if (line.recursive && IsDirectoryToWalk(names, name))
        Walk(names, name, line.backup_suffix, files);
      else
        files.push_back({name, false});
    }
  }
  return files;
}

}  // namespace strip
