// One run of the tool: the name, the filter loop into the work file, the swap.
#pragma once

#include <string>

namespace strip {

// Exit statuses.
constexpr int kCompleted = 0;
constexpr int kNotCompleted = 1;  // "File Not Found", or a failure report
constexpr int kUsage = 2;

// The work file, in the current directory.
inline constexpr const char* kWorkFile = "TEMP.DAT";

// Runs on the command tail and gives the exit status. A failure that ends
// the run is raised as platform::Failure.
int Run(const std::string& command_tail);

}  // namespace strip
