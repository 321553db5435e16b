// Runs the built klovet as a child with the limits a fault test needs: a
// deadline, the peak memory, and a standard output whose reader may be gone.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace testing_support {

struct BoundedRun {
  std::string directory;
  std::vector<std::string> arguments;
  double seconds = 30;         // killed after this
  bool reader_closed = false;  // standard output is a pipe nobody reads
  int free_files = 0;          // > 0: the run may open only this many more files
  // Standard input: /dev/null, or a pipe that these bytes are written into.
  bool input_piped = false;
  std::string input = {};
  // A command that runs klovet (strace and its options): the binary and the
  // arguments follow it. Empty: klovet itself.
  std::vector<std::string> wrapper = {};
};

struct BoundedResult {
  int status;  // exit status, or 128 + signal
  bool timed_out;
  std::string output;
  long max_rss_kib;    // the child's peak resident memory
  std::string errors;  // what it wrote on standard error
};

BoundedResult RunBounded(const BoundedRun& run);

// In a forked child before exec: every signal the tests send at its default
// and unblocked, whatever the test runner handed down.
void ResetSignalsForChild();

// Exec of the built klovet with the arguments, through wrapper when it is
// not empty; returns only on failure.
void ExecKlovet(const std::vector<std::string>& arguments,
                const std::vector<std::string>& wrapper = {});

// waitpid for up to seconds; the status as above, -1 when still running.
int WaitFor(pid_t child, double seconds, long* max_rss_kib = nullptr);

}  // namespace testing_support
