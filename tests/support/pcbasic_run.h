// Runs BASIC programs in pcbasic, a GW-BASIC-compatible interpreter, without
// a window or a terminal.
#pragma once

#include <string>

namespace testing_support {

// Whether pcbasic is installed.
bool HavePcbasic();

// Runs the program file in directory and gives what it printed; a program
// that cannot be loaded prints the interpreter's message.
std::string RunPcbasic(const std::string& directory, const std::string& program);

// Runs direct-mode statements (such as LOAD "A.BAS":SAVE "B") in directory;
// gives the exit status.
int PcbasicStatements(const std::string& directory, const std::string& statements);

}  // namespace testing_support
