// The files a command line names, in the order they are run: a FILE with
// wildcards that names no file stands for the names it matches, and with
// --recursive a directory for the BASIC files under it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "names/dos_name.h"
#include "strip/options.h"

namespace strip {

struct FileArgument {
  std::string name;     // as typed, or as the expansion spelt it
  bool standard_input;  // a lone "-" that stands for standard input
};

// Returns whether the last component of a DOS name holds "*" or "?".
bool HasWildcard(std::string_view dos_name);

// Returns whether name matches pattern without regard to the case of the
// letters A to Z: "*" stands for any bytes, "?" for one byte, and a final
// ".*" matches a name without a "." too ("*.*" matches README), as on DOS.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

// Returns whether a file name ends with .bas, .bi or .bm in any case.
bool IsBasicFile(std::string_view name);

// Returns the names an argument stands for: itself when it has no wildcard
// or names a file; else the entries of its directory that its last
// component matches, each with the directory part as typed, in byte order;
// itself again when none match or the directory cannot be read.
std::vector<std::string> ExpandWildcards(platform::DosNames& names, const std::string& argument);

// Returns the files of a command line: each FILE expanded, and with
// recursive each directory walked, in name order, for the regular files
// (or links to them) whose names IsBasicFile takes, never following a link
// to a directory and never taking the work file or a backup (a name that is
// another entry's name with backup_suffix). A directory that cannot be
// read stands for itself, so that its run tells why.
std::vector<FileArgument> FilesOfCommandLine(platform::DosNames& names, const CommandLine& line);

}  // namespace strip
