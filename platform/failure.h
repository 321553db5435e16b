// A failure that ends the run: its number, the location of the failing step,
// the texts by number, and the report the entry writes.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

struct Failure {
  int number;
  uint32_t location;  // shown as SSSS:OOOO
};

// The location that a failure raised now carries; each step of the run sets
// its own before it starts.
void SetLocation(uint32_t location);

// Throws Failure{number, the location set last}.
[[noreturn]] void Fail(int number);

// "Illegal function call" and the others; "Unprintable error" for the rest.
const char* FailureText(int number);

// CR LF, the text, " in module KLOVET   at address SSSS:OOOO", CR LF.
std::string FailureReport(const Failure& failure);

}  // namespace platform
