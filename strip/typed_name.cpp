#include "strip/typed_name.h"

namespace strip {

std::string NameAsTyped(const std::string& argument) {
  const size_t end = argument.find_first_of(std::string("\r\0", 2));
  std::string name = argument.substr(0, end);
  const size_t start = name.find_first_not_of(' ');
  return start == std::string::npos ? std::string() : name.substr(start);
}

}  // namespace strip
