// The host calls behind the date and time of an open file.
#pragma once

#include "platform/registers.h"

namespace platform {

// Puts the packed local time and date of the file on descriptor fd in cx and
// dx, or sets the error.
void GetDateTime(int fd, Registers& r);

// Sets the modification time of the file on descriptor fd to the packed time
// cx and date dx, leaving its access time, or sets the error.
void SetDateTime(int fd, Registers& r);

}  // namespace platform
