// The DOS-name mapping inside a tree of mixed-case names. A name resolves to
// exactly the components it spells, matched without regard to case: the host
// path has the same components in the same order, is absolute only when the
// name starts at the root, and so a name without ".." that does not start at
// the root stays inside the current directory. Each component is the entry
// spelled exactly so when there is one, else the first match in byte order,
// and a name not there yet is lower case. Drives A and B are failure
// 71, other letters than C a missing path; nothing else raises.
#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/failure.h"
#include "names/dos_name.h"
#include "support/require.h"
#include "support/temp_tree.h"

namespace {

using fuzz::Require;

struct Spelled {
  char drive = 0;  // the letter before ':', upper case, or 0
  bool rooted = false;
  std::vector<std::string> components;
};

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

bool IsLetter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Splits at separators, empty components skipped.
std::vector<std::string> Components(const std::string& text, bool (*separator)(char)) {
  std::vector<std::string> parts(1);
  for (char c : text) {
    if (!separator(c))
      parts.back() += c;
    else if (!parts.back().empty())
      parts.emplace_back();
  }
  if (parts.back().empty()) parts.pop_back();
  return parts;
}

Spelled Spell(const std::string& name) {
  Spelled spelled;
  std::string rest = name;
  if (name.size() >= 2 && name[1] == ':' && IsLetter(name[0])) {
    spelled.drive = platform::DosUpper(name.substr(0, 1))[0];
    rest = name.substr(2);
  }
  spelled.rooted = !rest.empty() && IsSeparator(rest[0]);
  spelled.components = Components(rest, IsSeparator);
  return spelled;
}

bool IsSlash(char c) {
  return c == '/';
}

void CheckSpelledPath(const Spelled& spelled, const platform::HostName& host) {
  Require(!host.path.empty() && (host.path[0] == '/') == spelled.rooted,
          "the host path is absolute exactly when the name starts at the root");
  const std::vector<std::string> parts = Components(host.path, IsSlash);
  Require(parts.size() == spelled.components.size(), "one host component per name component");
  for (size_t i = 0; i < parts.size(); ++i)
    Require(platform::DosUpper(parts[i]) == platform::DosUpper(spelled.components[i]),
            "each host component is the name's, without regard to case");
}

bool HasParentStep(const Spelled& spelled) {
  for (const std::string& component : spelled.components)
    if (component == "..") return true;
  return false;
}

// The real path of the entry, or of its directory when it does not exist yet.
void CheckInside(const std::string& root, const platform::HostName& host) {
  std::string where = host.path;
  if (!host.exists)
    where = where.find('/') == std::string::npos ? "." : where.substr(0, where.rfind('/'));
  char real[PATH_MAX];
  if (realpath(where.c_str(), real) == nullptr) return;
  const std::string resolved = real;
  Require(resolved == root || resolved.rfind(root + "/", 0) == 0,
          "a name without '..' that does not start at the root stays inside");
}

// What a component must become in dir: its exact spelling when dir holds
// it, else the first entry in byte order that matches without regard to
// case, else its lower-case form. Empty when dir cannot be listed.
std::string ExpectedEntry(const std::string& dir, const std::string& component) {
  DIR* stream = opendir(dir.c_str());
  if (stream == nullptr) return "";
  const std::string wanted = platform::DosUpper(component);
  std::string best;
  while (const dirent* entry = readdir(stream)) {
    const std::string name = entry->d_name;
    if (name == component) best = name;
    if (best == component) break;
    if (platform::DosUpper(name) == wanted && (best.empty() || name < best)) best = name;
  }
  closedir(stream);
  return best.empty() ? platform::DosLower(component) : best;
}

void CheckChosenEntries(const Spelled& spelled, const platform::HostName& host) {
  const std::vector<std::string> parts = Components(host.path, IsSlash);
  std::string dir = spelled.rooted ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) {
    const std::string& component = spelled.components[i];
    const bool step = component == "." || component == "..";
    const std::string expected =
        step ? component : ExpectedEntry(dir.empty() ? "." : dir, component);
    Require(expected.empty() || parts[i] == expected,
            "an exact spelling wins, else the first match in byte order, else lower case");
    dir += (dir.empty() || dir.back() == '/' ? "" : "/") + parts[i];
  }
}

void CheckExistence(const platform::HostName& host) {
  struct stat info;
  const bool present = lstat(host.path.c_str(), &info) == 0;
  Require(present == host.exists || errno == ENAMETOOLONG,
          "exists tells whether the entry is there");
}

void CheckResolved(const std::string& root, const Spelled& spelled,
                   const platform::HostName& host) {
  Require(spelled.drive == 0 || spelled.drive == 'C', "only drive C resolves");
  CheckSpelledPath(spelled, host);
  CheckChosenEntries(spelled, host);
  CheckExistence(host);
  if (!spelled.rooted && !HasParentStep(spelled)) CheckInside(root, host);
}

bool SameHostName(const platform::HostName& a, const platform::HostName& b) {
  return a.path == b.path && a.exists == b.exists && a.error == b.error;
}

void CheckName(platform::DosNames& names, const std::string& root, const std::string& name) {
  const Spelled spelled = Spell(name);
  platform::HostName host;
  try {
    host = names.Resolve(name);
  } catch (const platform::Failure& failure) {
    Require(failure.number == platform::FailureNumber::kDiskNotReady &&
                (spelled.drive == 'A' || spelled.drive == 'B'),
            "only drives A and B raise, with failure 71");
    return;
  }
  Require(spelled.drive != 'A' && spelled.drive != 'B', "drives A and B never resolve");
  Require(SameHostName(host, names.Resolve(name)), "a name met again resolves the same");
  if (host.error == 0) CheckResolved(root, spelled, host);
  if (spelled.drive != 0 && spelled.drive != 'C')
    Require(host.error == ENOTDIR, "another drive letter is a missing path");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fuzz::InTempTree tree({"Sub/", "SUB/", "sub/", "Sub/File.BAS", "Sub/inner/",
                               "Sub/inner/Deep.txt", "SUB/x.bas", "PROG.BAS", "prog.bas",
                               "Game.Bas", "a.b", "...", "with blank", "back\\slash", "MY.DIR/",
                               "MY.DIR/PROG"});
  platform::DosNames names;
  // Names come from a command line or an ASCIIZ string: they end at a NUL.
  std::string name(reinterpret_cast<const char*>(data), size);
  CheckName(names, tree.root(), name.substr(0, name.find('\0')));
  return 0;
}
