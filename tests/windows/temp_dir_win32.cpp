// The temporary directory of the shared tests on Windows: under the user's
// temporary folder, named with '/' as the DOS names of the tests take it.
#include <windows.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "support/temp_dir.h"

namespace testing_support {
namespace {

std::string Utf8(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                      nullptr, nullptr);
  return out;
}

}  // namespace

TempDir::TempDir() {
  // Shared by all objects of the process and never reset, so each attempt takes a new number:
  // "-1", then "-2" and so on.
  static int made = 0;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path path =
        base /
        ("klovet-test-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++made));
    // Creation fails on a name that already exists, so success means the directory is new and
    // belongs to this object. Any failure just moves on to the next number, up to 100 tries.
    if (CreateDirectoryW(path.c_str(), nullptr)) {
      path_ = Utf8(path.wstring());
      // Replacing byte by byte is sound in UTF-8, where no byte of a longer character equals a
      // backslash.
      for (char& c : path_)
        if (c == '\\') c = '/';
      return;
    }
  }
  throw std::runtime_error("no temporary directory");
}

TempDir::~TempDir() {
  // The error code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::u8path(path_), ignored);
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(std::filesystem::u8path(path), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The marker tells a file that cannot be opened from an empty one, which gives "".
std::string ReadFile(const std::string& path) {
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
  if (!in) return "<missing>";
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// An error during the lookup counts as not existing.
bool Exists(const std::string& path) {
  std::error_code ignored;
  return std::filesystem::exists(std::filesystem::u8path(path), ignored);
}

int Shell(const std::string& command) {
  return std::system(command.c_str());
}

}  // namespace testing_support
