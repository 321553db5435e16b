// The host calls behind the drive services: the current drive, a drive's
// room, a change of directory and a floppy unit's readiness.
#pragma once

#include <cstdint>
#include <string>

#include "names/dos_name.h"

namespace platform {

// The room of a drive, in bytes.
struct DriveRoom {
  uint64_t free_bytes;
  uint64_t total_bytes;
};

// Returns the current drive's number, counted from 0 for A.
uint8_t CurrentDriveIndex();

// Sets room to the room of drive (dl 0: the current drive, 1: A) where the
// place that DOS name names lies ("": no place named); returns false for a
// drive that does not exist or whose room the host does not say. Throws the
// failure of a drive that is not ready.
bool FindDriveRoom(DosNames& names, uint8_t drive, const std::string& place, DriveRoom& room);

// Makes host path the current directory: returns 0, or the host error.
int ChangeHostDirectory(const std::string& path);

// Returns the DOS error that a host error met on the way to a change of
// directory stands for.
uint16_t ChangeDirectoryError(int host_error);

// Returns whether floppy unit 0 (A) or 1 (B) holds a medium the host can read.
bool FloppyReady(uint8_t unit);

}  // namespace platform
