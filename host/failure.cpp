/*
 * Throws the failures that end a run and puts them into words. Each throwing function starts with
 * location 0, and two of them attach a name or a cause before the throw. One table gives the text
 * by number to both what() and the report, so a number is worded the same in either.
 */
#include "host/failure.h"

#include <cstdio>
#include <iterator>

namespace platform {
namespace {

struct FailureName {
  FailureNumber number;
  const char* text;
};

using enum FailureNumber;

constexpr FailureName kFailureTexts[] = {
    {kIllegalFunctionCall, "Illegal function call"},
    {kOutOfMemory, "Out of memory"},
    {kOutOfStringSpace, "Out of string space"},
    {kDeviceTimeout, "Device timeout"},
    {kDeviceFault, "Device fault"},
    {kOutOfPaper, "Out of paper"},
    {kFileNotFound, "File not found"},
    {kBadFileMode, "Bad file mode"},
    {kFileAlreadyOpen, "File already open"},
    {kDeviceIoError, "Device I/O error"},
    {kFileAlreadyExists, "File already exists"},
    {kDiskFull, "Disk full"},
    {kInputPastEndOfFile, "Input past end of file"},
    {kBadFileName, "Bad file name"},
    {kTooManyFiles, "Too many files"},
    {kDeviceUnavailable, "Device unavailable"},
    {kPermissionDenied, "Permission denied"},
    {kDiskNotReady, "Disk not ready"},
    {kDiskMediaError, "Disk-media error"},
    {kRenameAcrossDisks, "Rename across disks"},
    {kPathFileAccessError, "Path/File access error"},
    {kPathNotFound, "Path not found"},
};

}  // namespace

void Fail(FailureNumber number) {
  throw Failure{number, 0};
}

void FailKeptAs(FailureNumber number, const std::string& name) {
  Failure failure{number, 0};
  failure.original_kept_as = name;
  throw failure;
}

void FailBecause(FailureNumber number, const std::string& cause) {
  Failure failure{number, 0};
  failure.cause = cause;
  throw failure;
}

// The text is a string literal, so the pointer stays valid after the failure is gone.
const char* Failure::what() const noexcept {
  return FailureText(number);
}

const char* FailureText(FailureNumber number) {
  for (const FailureName& entry : kFailureTexts)
    if (entry.number == number) return entry.text;
  // A number without a row ends here, as kNone and kBadFileNumber do.
  return "Unprintable error";
}

std::string FailureReport(const Failure& failure) {
  char address[16];
  // The upper and lower 16 bits print as four hex digits each: 0x00120345 gives 0012:0345, nine
  // characters and a NUL, which fit the buffer.
  std::snprintf(address, sizeof address, "%04X:%04X", failure.location >> 16,
                failure.location & 0xFFFFu);
  return std::string("\r\n") + FailureText(failure.number) + " in module KLOVET   at address " +
         address + "\r\n";
}

}  // namespace platform
