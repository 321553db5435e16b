// A private directory for one fuzzing process, made under $TMPDIR (or /tmp),
// filled with a fixed tree of entries, and removed again when the process
// exits. It is the current directory only while one input runs, so libFuzzer's
// own relative paths keep working.
#pragma once

#include <initializer_list>
#include <string>

namespace fuzz {

// Entries are relative paths; one ending in '/' is a directory, any other a
// small file. The first one made creates the tree; each changes into it and
// changes back when it goes out of scope.
class InTempTree {
 public:
  explicit InTempTree(std::initializer_list<const char*> entries = {});
  ~InTempTree();
  InTempTree(const InTempTree&) = delete;
  InTempTree& operator=(const InTempTree&) = delete;

  // The tree's real path.
  const std::string& root() const;

 private:
  int previous_;  // the directory to go back to
};

// Replaces the bytes of a file in the current directory.
void WriteWholeFile(const char* path, const char* bytes, size_t size);
// The bytes of a file.
std::string ReadWholeFile(const char* path);

}  // namespace fuzz
