// Asks the installed procedure library about the directory it is given:
// prints one line per wrong answer and exits 1 if there was any.
#include <unistd.h>

#include <cstdio>
#include <string>

#include "dosproc/drives.h"
#include "dosproc/registers.h"

namespace {

int wrong = 0;

void Expect(bool right, const std::string& what) {
  if (right) return;
  std::printf("wrong: %s\n", what.c_str());
  ++wrong;
}

// "/tmp/x/Work" as DOS writes it: "C:\tmp\x\Work\".
std::string DosDirectory(std::string host) {
  for (char& c : host)
    if (c == '/') c = '\\';
  return "C:" + host + "\\";
}

}  // namespace

// consumer DIR: DIR holds the file probe.bas and the directory Sub.
int main(int argc, char** argv) {
  if (argc != 2 || chdir(argv[1]) != 0) return 2;
  Expect(dosproc::FileExists("PROBE.BAS") == 0, "FileExists of a file, in upper case");
  Expect(dosproc::FileExists("sub") == 0, "FileExists of a directory");
  Expect(dosproc::FileExists("MISSING.BAS") == 10, "FileExists of a missing file");
  Expect(dosproc::FileExists("SUB\\NONE") == 10, "FileExists of a missing file in a directory");
  const std::string current = dosproc::CurrentDirectory();
  Expect(current == DosDirectory(argv[1]), "CurrentDirectory gave " + current);
  return wrong == 0 ? 0 : 1;
}
