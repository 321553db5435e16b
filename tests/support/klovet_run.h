// Runs the built klovet in a directory, without a terminal, and collects its
// exit status, standard output and standard error.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct KlovetResult {
  int status;  // exit status, or 128 + signal
  std::string output;
  std::string errors;
};

// free_files > 0 leaves the run only that many free descriptors.
KlovetResult RunKlovet(const std::string& directory, const std::vector<std::string>& arguments,
                       int free_files = 0);

// The text of the failure report that output is, or "" when it is none.
// The report is "\r\n<text> in module KLOVET   at address XXXX:XXXX\r\n".
std::string ReportText(const std::string& output);

}  // namespace testing_support
