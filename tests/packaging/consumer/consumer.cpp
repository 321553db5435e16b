// Asks the installed procedure library about the directory it is given:
// prints one line per wrong answer and exits 1 if there was any.
#include <klovet/host/failure.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <exception>
#include <string>

#include "dosproc/copy_file.h"
#include "dosproc/drives.h"
#include "dosproc/registers.h"
#include "dosproc/segment_bytes.h"

namespace {

int wrong = 0;

void Expect(bool right, const std::string& what) {
  if (right) return;
  std::printf("wrong: %s\n", what.c_str());
  ++wrong;
}

// "/tmp/x/Work" as DOS writes it: "C:\tmp\x\Work\".
std::string DosDirectory(std::string host) {
  for (char& c : host)
    if (c == '/') c = '\\';
  return "C:" + host + "\\";
}

}  // namespace

// consumer DIR: DIR holds the file probe.bas and the directory Sub.
int main(int argc, char** argv) {
  if (argc != 2 || chdir(argv[1]) != 0) return 2;
  Expect(dosproc::FileExists("PROBE.BAS") == dosproc::FileExistsResult::kExists,
         "FileExists of a file, in upper case");
  Expect(dosproc::FileExists("sub") == dosproc::FileExistsResult::kExists,
         "FileExists of a directory");
  Expect(dosproc::FileExists("MISSING.BAS") == dosproc::FileExistsResult::kNotFound,
         "FileExists of a missing file");
  Expect(dosproc::FileExists("SUB\\NONE") == dosproc::FileExistsResult::kNotFound,
         "FileExists of a missing file in a directory");
  const std::string current = dosproc::CurrentDirectory();
  Expect(current == DosDirectory(argv[1]), "CurrentDirectory gave " + current);

  // A failure is a std::exception with its text, and leaves nothing open:
  // the next copy works.
  std::string text;
  try {
    dosproc::CopyFile("PROBE.BAS", "MISSING\\COPY.BAS");
  } catch (const std::exception& failure) {
    text = failure.what();
  }
  Expect(text == "Path not found", "CopyFile into a missing directory threw [" + text + "]");
  try {
    dosproc::FileExists("A:X");
  } catch (const platform::Failure& failure) {
    text = platform::FailureText(failure.number);
  }
  Expect(text == "Disk not ready", "FileExists on A: threw [" + text + "]");
  Expect(dosproc::CopyFile("PROBE.BAS", "COPY.BAS") == dosproc::CopyFileResult::kCopied,
         "CopyFile after a failure");

  // The register call with a buffer in the data segment.
  dosproc::SegmentBytes buffer(std::string(64, ' '));
  dosproc::Registers in{}, out{};
  in.ax = 0x4700;
  in.ds = buffer.segment();
  in.si = buffer.offset();
  int16_t number = 0x21;
  dosproc::CallInterrupt(number, in, out);
  const std::string path = buffer.ReadAsciiz();
  Expect((out.flags & 1) == 0 && "C:\\" + path + "\\" == current, "47h gave " + path);

  // The date and time of probe.bas in parts: its local modification time, to
  // the even second below.
  const int32_t handle = dosproc::OpenHandle("PROBE.BAS");
  int32_t time = 0, date = 0;
  dosproc::FileStamp(0, handle, time, date);
  dosproc::CloseHandle(handle);
  const dosproc::StampParts when = dosproc::DecodeStamp(time, date);
  struct stat probe {};
  std::tm local{};
  Expect(stat("probe.bas", &probe) == 0 && localtime_r(&probe.st_mtime, &local) != nullptr &&
             when.year == local.tm_year + 1900 && when.month == local.tm_mon + 1 &&
             when.day == local.tm_mday && when.hour == local.tm_hour &&
             when.minute == local.tm_min && when.second == local.tm_sec / 2 * 2,
         "DecodeStamp gave " + std::to_string(when.year) + "-" + std::to_string(when.month) + "-" +
             std::to_string(when.day) + " " + std::to_string(when.hour) + ":" +
             std::to_string(when.minute) + ":" + std::to_string(when.second));
  return wrong == 0 ? 0 : 1;
}
