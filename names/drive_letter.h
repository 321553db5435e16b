// Drive letters in DOS names: the drive part of a name, drive numbers, and
// the floppy drives.
#pragma once

#include <string_view>

namespace platform {

struct DrivePart {
  char letter;            // the byte before ':', a to z upper-cased; 0 for none
  std::string_view rest;  // the name after the drive part
};

// Splits the drive part off a name: its first byte when a ':' follows.
inline DrivePart SplitDrive(std::string_view name) {
  if (name.size() < 2 || name[1] != ':') return {0, name};
  const char c = name[0];
  return {c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c, name.substr(2)};
}

// Returns whether c is one of the letters A to Z.
inline bool IsDriveLetter(char c) {
  return c >= 'A' && c <= 'Z';
}

// Returns the letter of a drive number that counts from 1 for A.
inline char DriveLetter(int number) {
  return static_cast<char>('A' + number - 1);
}

// Returns the drive number, from 1 for A, of an upper-case drive letter.
inline int DriveNumber(char letter) {
  return letter - 'A' + 1;
}

// Returns whether the upper-case drive letter is A or B, the floppy drives.
inline bool IsFloppy(char letter) {
  return letter == 'A' || letter == 'B';
}

}  // namespace platform
