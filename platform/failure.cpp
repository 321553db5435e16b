#include "platform/failure.h"

#include <cstdio>
#include <iterator>

namespace platform {
namespace {

uint32_t current_location = 0;

struct FailureName {
  int number;
  const char* text;
};

constexpr FailureName kFailureTexts[] = {
    {5, "Illegal function call"},   {7, "Out of memory"},       {14, "Out of string space"},
    {24, "Device timeout"},         {25, "Device fault"},       {27, "Out of paper"},
    {53, "File not found"},         {55, "File already open"},  {57, "Device I/O error"},
    {58, "File already exists"},    {61, "Disk full"},          {64, "Bad file name"},
    {67, "Too many files"},         {68, "Device unavailable"}, {70, "Permission denied"},
    {71, "Disk not ready"},         {72, "Disk-media error"},   {74, "Rename across disks"},
    {75, "Path/File access error"}, {76, "Path not found"},
};

}  // namespace

void SetLocation(uint32_t location) {
  current_location = location;
}
void Fail(int number) {
  throw Failure{number, current_location};
}

const char* FailureText(int number) {
  for (const FailureName& entry : kFailureTexts)
    if (entry.number == number) return entry.text;
  return "Unprintable error";
}

std::string FailureReport(const Failure& failure) {
  char address[16];
  std::snprintf(address, sizeof address, "%04X:%04X", failure.location >> 16,
                failure.location & 0xFFFFu);
  return std::string("\r\n") + FailureText(failure.number) + " in module KLOVET   at address " +
         address + "\r\n";
}

}  // namespace platform
