// Uses the procedure library as another project would: prints the drives
// and the current directory, copies a file, and reports a thrown failure.
#include <cstdio>
#include <string>

#include "dosproc/copy_file.h"
#include "dosproc/drives.h"
#include "host/failure.h"

int main() {
  std::printf("drives %s\n", dosproc::DriveList().c_str());
  std::printf("directory %s\n", dosproc::CurrentDirectory().c_str());
  std::FILE* source = std::fopen("SOURCE.TXT", "wb");
  std::fputs("copied\r\n", source);
  std::fclose(source);
  std::printf("copy %d\n",
              dosproc::CopyFile("SOURCE.TXT", dosproc::CurrentDirectory() + "COPY.TXT"));
  try {
    dosproc::CopyFile("SOURCE.TXT", "NODIR\\COPY.TXT");
  } catch (const platform::Failure& failure) {
    std::printf("failure %s\n", failure.what());
  }
  return 0;
}
