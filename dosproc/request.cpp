#include "dosproc/request.h"

#include "dosproc/drives.h"

namespace dosproc {

Registers Request(int16_t interrupt, const Registers& in) {
  int16_t number = interrupt;
  Registers out{};
  CallInterrupt(number, in, out);
  return out;
}

std::string TrimBlanks(const std::string& text) {
  const size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  return text.substr(start, text.find_last_not_of(' ') - start + 1);
}

bool Listed(const std::string& letter) {
  return !letter.empty() && DriveList().find(letter) != std::string::npos;
}

}  // namespace dosproc
