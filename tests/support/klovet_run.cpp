#include "support/klovet_run.h"

#include <regex>

#include "support/fault_run.h"

namespace testing_support {

KlovetResult RunKlovet(const std::string& directory, const std::vector<std::string>& arguments,
                       int free_files) {
  BoundedRun run{directory, arguments};
  run.free_files = free_files;
  const BoundedResult result = RunBounded(run);
  return {result.status, result.output, result.errors};
}

std::string ReportText(const std::string& output) {
  static const std::regex report(
      "\r\n(.+) in module KLOVET   at address [0-9A-F]{4}:[0-9A-F]{4}\r\n");
  std::smatch match;
  return std::regex_match(output, match, report) ? match[1].str() : std::string();
}

}  // namespace testing_support
