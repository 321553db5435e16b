// The host call behind the current directory of a DOS drive.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// Sets text to the DOS text of drive's current directory, without the drive
// and its backslash (dl 0: the current drive, 1: A); returns false, with the
// DOS error that answers instead, where the host does not say it or DOS
// cannot name it.
bool CurrentDirectoryText(uint8_t drive, std::string& text, uint16_t& error);

}  // namespace platform
