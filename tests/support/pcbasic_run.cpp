#include "support/pcbasic_run.h"

#include "support/temp_dir.h"

namespace testing_support {
namespace {

// The interpreter keeps its settings and session under HOME: a fresh one,
// so that nothing of an earlier run or of the user's is seen.
std::string Command(const std::string& directory, const TempDir& home, const std::string& rest) {
  return "cd '" + directory + "' && HOME='" + home.path() + "' timeout 60 pcbasic " + rest +
         " -n -q < /dev/null > /dev/null 2>&1";
}

}  // namespace

bool HavePcbasic() {
  return Shell("command -v pcbasic > /dev/null") == 0;
}

std::string RunPcbasic(const std::string& directory, const std::string& program) {
  TempDir home;
  Shell(Command(directory, home, "'" + program + "' --output='" + home / "output.txt" + "'"));
  return ReadFile(home / "output.txt");
}

int PcbasicStatements(const std::string& directory, const std::string& statements) {
  TempDir home;
  return Shell(Command(directory, home, "-e='" + statements + "'"));
}

}  // namespace testing_support
