// A failure that ends the run: its number, the location of the failing step,
// the texts by number, and the report the entry writes.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "host/failure_number.h"

namespace platform {

// A std::exception, so that a caller of the procedure library can catch it
// as one; what() gives the failure's text ("Disk not ready").
struct Failure : std::exception {
  Failure(FailureNumber failure_number, uint32_t failure_location)
      : number(failure_number), location(failure_location) {}
  const char* what() const noexcept override;

  FailureNumber number;
  // The location of the failing step, shown as SSSS:OOOO; the entry sets it
  // from the step the run was at.
  uint32_t location;
  // Where a swap that stopped half way left the input's original bytes: the
  // name in the input's directory, or "" when they are under the input's
  // own name (or nowhere the run could keep them).
  std::string original_kept_as;
  // What was in the way, for the line on standard error ("T.BAK exists",
  // "line 3 is longer than 32,767 bytes"); "" when the text says enough.
  std::string cause;
};

// Throws Failure{number, 0}.
[[noreturn]] void Fail(FailureNumber number);

// Throws Failure{number, 0} that says the original is kept as name.
[[noreturn]] void FailKeptAs(FailureNumber number, const std::string& name);

// Throws Failure{number, 0} with the cause of what was in the way.
[[noreturn]] void FailBecause(FailureNumber number, const std::string& cause);

// Returns the failure's text ("Illegal function call", ...), or "Unprintable
// error" for a number without a text of its own.
const char* FailureText(FailureNumber number);

// Returns the report of a failure: CR LF, its text, " in module KLOVET   at
// address SSSS:OOOO" and CR LF.
std::string FailureReport(const Failure& failure);

}  // namespace platform
