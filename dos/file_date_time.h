// The host calls behind the date and time of an open file.
#pragma once

#include <ctime>

namespace platform {

// Sets when to the modification time of the file on descriptor fd; returns
// false when the host cannot tell it.
bool FileModifiedTime(int fd, time_t& when);

// Sets the modification time of the file on descriptor fd to when, leaving
// its access time; returns false when the host refuses.
bool SetFileModifiedTime(int fd, time_t when);

}  // namespace platform
