// The entry: the options, break keys off, one run for each file named, the
// failure reports, the batch's report of each file, and the exit status.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "console/failure_report.h"
#include "console/message_output.h"
#include "console/screen.h"
#include "console/terminal.h"
#include "dos/dos_machine.h"
#include "dosproc/registers.h"
#include "dosproc/request.h"
#include "files/channels.h"
#include "host/break_keys.h"
#include "host/failure.h"
#include "host/helper_thread.h"
#include "host/process.h"
#include "names/directory.h"
#include "names/dos_name.h"
#include "strip/batch_report.h"
#include "strip/file_argument.h"
#include "strip/file_list.h"
#include "strip/options.h"
#include "strip/read_only_run.h"
#include "strip/run.h"
#include "strip/status_display.h"

namespace {

constexpr uint16_t kGetVersion = 0x3000;
constexpr uint16_t kSetBreakFlag = 0x3301;

dosproc::Registers Request(uint16_t ax, uint16_t dx = 0) {
  dosproc::Registers in{};
  in.ax = ax;
  in.dx = dx;
  return dosproc::Request(dosproc::kDosServices, in);
}

// Whether DOS is 2.10 or later; 2.00 to 2.09 are refused with a message,
// anything older silently.
bool DosVersionSupported() {
  const dosproc::Registers version = Request(kGetVersion);
  const int major = version.ax & 0xFF, minor = version.ax >> 8;
  if (major < 2) return false;
  if (major == 2 && minor < 10) {
    const std::string refusal = "\r\nRequires DOS 2.10 or later\r\n";
    fwrite(refusal.data(), 1, refusal.size(), stdout);
    return false;
  }
  return true;
}

void Print(FILE* stream, const std::string& text) {
  platform::WriteMessage(stream, text);
}

// Tells on standard error that standard output took no more (errno error)
// and returns the exit status 1.
int WriteError(int error) {
  Print(stderr, std::string("klovet: write error: ") + strerror(error) + "\n");
  return strip::kNotCompleted;
}

// Writes an answer to standard output: 0, or 1 with a message on standard
// error when it could not be written whole (a full disk, a closed output).
int Answer(const std::string& text) {
  Print(stdout, text);
  if (fflush(stdout) == 0 && !ferror(stdout)) return strip::kCompleted;
  return WriteError(errno);
}

// Notes in outcome the failure that ended its file's run, with its cause.
void NoteFailure(const platform::Failure& failure, strip::FileOutcome& outcome) {
  outcome.result = strip::FileResult::kFailed;
  outcome.failure = failure.number;
  outcome.cause = failure.cause;
}

// A directory that a run in place met as its input, named without
// --recursive, is reported as such: the line on standard error says how to
// strip the files under it. (The runs that change no file give its cause.)
strip::FileOutcome TellDirectory(strip::FileOutcome outcome, bool recursive) {
  if (!recursive && outcome.result == strip::FileResult::kFailed &&
      outcome.failure == platform::FailureNumber::kPathFileAccessError &&
      outcome.cause == platform::kDirectoryCause)
    outcome.result = strip::FileResult::kDirectory;
  return outcome;
}

// One whole run on one file, with a display of its own on the terminal; a
// failure, and memory running out anywhere, is reported with the location
// of the step the run was at. Returns what the run came to.
strip::FileOutcome RunOne(platform::Terminal& terminal, platform::ChannelTable& channels,
                          const std::string& argument,
                          strip::CommentMode mode, strip::BackupChoice backup,
                          const std::string& backup_suffix) {
  platform::Screen screen;
  strip::StatusDisplay display(screen, &terminal);
  strip::RunState state;
  strip::FileOutcome outcome;
  outcome.name = argument;
  platform::Failure failure(platform::FailureNumber::kNone, 0);
  try {
    const int status =
        strip::Run(display, channels, state, argument, mode, backup, backup_suffix);
    display.Finish();
    outcome.result =
        status == strip::kCompleted ? strip::FileResult::kStripped : strip::FileResult::kNotFound;
    outcome.counts = state.counts;
    return outcome;
  } catch (const platform::Failure& raised) {
    failure = raised;
  } catch (const std::bad_alloc&) {
    failure.number = platform::FailureNumber::kOutOfMemory;
  }
  display.Finish(true);
  failure.location = state.step;
  platform::WriteFailureReport(failure, channels);
  NoteFailure(failure, outcome);
  // The original's other name, in the input's directory as typed.
  if (!failure.original_kept_as.empty())
    outcome.cause = "the original is kept as " + platform::SplitDosName(argument).directory +
                    failure.original_kept_as;
  return outcome;
}

// No argument names a file: none given, or only blanks.
bool NoName(const std::vector<std::string>& files) {
  for (const std::string& file : files)
    if (!strip::NamesNoFile(file)) return false;
  return true;
}

// What a run that changes no file came to, as its batch reports it.
struct ReadOnlyOutcome {
  strip::FileOutcome outcome;
  bool changes = false;  // the stripped text differs from the file's bytes
};

// Runs run, a run that changes no file on the file argument names, and
// returns what it came to: a failure, and memory running out, is the file's
// failure.
template <class RunFile>
ReadOnlyOutcome RunReadOnly(const std::string& argument, RunFile run) {
  ReadOnlyOutcome read_only;
  strip::FileOutcome& outcome = read_only.outcome;
  outcome.name = argument;
  try {
    const strip::Stripped stripped = run();
    outcome.result = stripped.found ? strip::FileResult::kStripped : strip::FileResult::kNotFound;
    outcome.counts = stripped.counts;
    read_only.changes = stripped.changes;
  } catch (const platform::Failure& failure) {
    NoteFailure(failure, outcome);
  } catch (const std::bad_alloc&) {
    outcome.result = strip::FileResult::kFailed;
    outcome.failure = platform::FailureNumber::kOutOfMemory;
  }
  return read_only;
}

// What the runs that change no file share: the batch's files, how comments
// are taken, and where the outcomes go.
struct ReadOnlyBatch {
  const strip::CommandLine& line;
  const std::vector<strip::FileArgument>& files;
  platform::ChannelTable& channels;
  strip::CommentMode mode;
  strip::BatchReport& report;
  // Reports a file's outcome.
  void Add(const strip::FileOutcome& outcome) { report.Add(outcome); }
};

// Each file's stripped text to standard output, in order; report tells each
// file's failure (and with --verbose each file's counts) and the others go
// on, a refused write of the output ends the batch.
int StripAllToOutput(ReadOnlyBatch& batch) {
  platform::ChannelTable& channels = batch.channels;
  platform::TextOutput& output = channels.Output(strip::kTextOutput);
  channels.AttachStandardOutput(strip::kTextOutput);
  if (output.write_error() != 0) return WriteError(output.write_error());
  int status = strip::kCompleted;
  for (const strip::FileArgument& file : batch.files) {
    const ReadOnlyOutcome read_only = RunReadOnly(file.name, [&] {
      return strip::StripToOutput(channels, file.name, file.standard_input,
                                  batch.mode);
    });
    if (output.write_error() != 0) return WriteError(output.write_error());
    if (read_only.outcome.result != strip::FileResult::kStripped) status = strip::kNotCompleted;
    batch.Add(read_only.outcome);
  }
  try {
    output.Flush();
  } catch (const platform::Failure&) {
    return WriteError(output.write_error());
  }
  channels.CloseQuietly(strip::kTextOutput);
  return status;
}

// The exit status of a check as diff and cmp give theirs: 0 when nothing
// would change, 1 when a file would, 2 when a file could not be read, which
// wins.
int CheckStatus(int status, const ReadOnlyOutcome& read_only) {
  if (read_only.outcome.result != strip::FileResult::kStripped) return strip::kUnreadable;
  if (read_only.changes && status == strip::kCompleted) return strip::kWouldChange;
  return status;
}

// Names each file whose stripped text differs from its bytes on standard
// output, report telling each failure (and with --verbose every file's
// counts); the status by CheckStatus.
int CheckAll(ReadOnlyBatch& batch) {
  int status = strip::kCompleted;
  for (const strip::FileArgument& file : batch.files) {
    const ReadOnlyOutcome read_only = RunReadOnly(file.name, [&] {
      return strip::CheckFile(batch.channels, file.name, batch.mode);
    });
    if (read_only.changes) Print(stdout, file.name + "\n");
    status = CheckStatus(status, read_only);
    batch.Add(read_only.outcome);
  }
  if (fflush(stdout) != 0 || ferror(stdout)) return WriteError(errno);
  return status;
}

// Writes the unified diff of each file that would change on standard
// output, report telling each failure (and with --verbose every file's
// counts); the status by CheckStatus with --check, else 1 when a file could
// not be read.
int DiffAll(ReadOnlyBatch& batch) {
  int status = strip::kCompleted;
  for (const strip::FileArgument& file : batch.files) {
    std::string diff;
    const ReadOnlyOutcome read_only = RunReadOnly(
        file.name, [&] { return strip::DiffFile(batch.channels, file.name, batch.mode, diff); });
    Print(stdout, diff);
    if (batch.line.check_status)
      status = CheckStatus(status, read_only);
    else if (read_only.outcome.result != strip::FileResult::kStripped)
      status = strip::kNotCompleted;
    batch.Add(read_only.outcome);
  }
  if (fflush(stdout) != 0 || ferror(stdout)) return WriteError(errno);
  return status;
}

// Each file in turn, each outcome reported, the key prompt once after the
// last failure report unless --quiet; a Ctrl-C during one file's run stops
// the batch after it, without the prompt.
int RunAll(const strip::CommandLine& line) {
  // Only a run in place draws its screen.
  platform::Terminal terminal(!line.quiet && strip::InPlace(line.delivery));
  platform::DosMachine& machine = platform::DosMachine::Instance();
  // Many files in one large directory: each look for a missing name there
  // is answered from one listing. The tool never changes its current
  // directory: its path is asked for once.
  machine.names().KeepListings(true);
  machine.names().CurrentDirectoryStays(true);
  platform::ChannelTable& channels = machine.channels();
  if (NoName(line.files)) {
    if (terminal.Draws()) {
      platform::Screen screen;
      strip::StatusDisplay display(screen, &terminal);
      display.ShowUsage();
      display.Finish();
    } else {
      Print(stderr, strip::UsageText());
    }
    return strip::kUsage;
  }
  const strip::CommentMode mode = line.all ? strip::CommentMode::kAll : strip::CommentMode::kMarked;
  const std::vector<strip::FileArgument> files = strip::FilesOfCommandLine(machine.names(), line);
  strip::BatchReport report(terminal, line.verbose, files.size());
  if (!strip::InPlace(line.delivery)) {
    ReadOnlyBatch batch{line, files, channels, mode, report};
    const int status = line.delivery == strip::Delivery::kStdout  ? StripAllToOutput(batch)
                       : line.delivery == strip::Delivery::kCheck ? CheckAll(batch)
                                                                  : DiffAll(batch);
    report.Finish();
    return status;
  }
  const strip::BackupChoice backup = line.delivery == strip::Delivery::kNoBackup
                                         ? strip::BackupChoice::kNoBackup
                                         : strip::BackupChoice::kBackup;
  int status = strip::kCompleted;
  bool reported = false;
  for (size_t index = 0; index < files.size(); ++index) {
    if (index > 0 && platform::BreakRequested()) {
      report.Finish();
      return strip::kInterrupted;
    }
    const strip::FileOutcome outcome = TellDirectory(
        RunOne(terminal, channels, files[index].name, mode, backup, line.backup_suffix),
        line.recursive);
    if (outcome.result != strip::FileResult::kStripped) status = strip::kNotCompleted;
    reported = reported || outcome.result == strip::FileResult::kFailed ||
               outcome.result == strip::FileResult::kDirectory;
    report.Add(outcome);
  }
  report.Finish();
  if (reported && !line.quiet) platform::AwaitKeyAtConsole();
  return status;
}

// The command line's action; a run's failures are reported by RunOne.
int Main(int argc, char** argv) {
  const strip::CommandLine line = strip::ParseCommandLine(platform::CommandArguments(argc, argv),
                                                          platform::StandardInputIsTerminal());
  switch (line.action) {
    case strip::Action::kHelp:
      return Answer(strip::HelpText());
    case strip::Action::kVersion:
      return Answer(strip::VersionText());
    case strip::Action::kBadOption:
      Print(stderr, "klovet: " + line.error + "\n" + strip::UsageText());
      return strip::kUsage;
    case strip::Action::kRun:
      break;
  }
  // A closed standard output must not end the report half-way, and a file
  // size limit is a full disk, not the end of the process.
  platform::PrepareProcess();
  // An ending signal leaves the shell's text uncoloured as well.
  platform::AddSignalCleanup(platform::ResetTerminalPenOnSignal);
  if (!DosVersionSupported()) return strip::kNotCompleted;
  // A run that changes no file is a filter like any other: the break keys
  // stay on, and the terminal's modes are never touched.
  const bool in_place = strip::InPlace(line.delivery);
  if (in_place) Request(kSetBreakFlag, 0);
  const int status = RunAll(line);
  if (in_place) Request(kSetBreakFlag, 1);
  if (status == strip::kInterrupted) platform::EndByBreak();
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return Main(argc, argv);
  } catch (const std::bad_alloc&) {
    // Memory ran out outside a file's run: the report all the same, and the
    // terminal as it was.
    const std::string report = platform::FailureReport(
        platform::Failure(platform::FailureNumber::kOutOfMemory, strip::kStepStart));
    fwrite(report.data(), 1, report.size(), stdout);
    platform::RestoreBreakKeys();
    return strip::kNotCompleted;
  }
}
