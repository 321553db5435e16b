// The packed DOS date and time of a file, and the host time they stand for.
#pragma once

#include <cstdint>
#include <ctime>

namespace platform {

// Packs the hour, minute and second of a local time into a DOS time word.
uint16_t PackTime(const std::tm& t);

// Packs the year, month and day of a local time into a DOS date word.
uint16_t PackDate(const std::tm& t);

// Returns a local time, held within the years 1980 to 2107 a DOS date can hold.
std::tm WithinDosYears(const std::tm& local);

// Returns the host time of a packed DOS time and date read as local time.
time_t HostTime(uint16_t time, uint16_t date);

}  // namespace platform
