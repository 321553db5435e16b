// The web host's terminal: in the page's module a terminal is there, 80
// columns by 25 rows, UTF-8 and colour, without keys, and each frame's bytes
// go to the JavaScript function Module.klovetTerminal; where the module has
// no such function (the node command line) there is no terminal, as with no
// controlling terminal on Linux.
#include <emscripten.h>

#include <cstdint>
#include <ctime>

#include "console/terminal.h"
#include "console/terminal_host.h"

namespace platform {
namespace {

constexpr size_t kFrameBufferSize = 32 * 1024;

// Returns whether the module has a terminal function to hand bytes to.
EM_JS(int, HasTerminalFunction, (), { return Module['klovetTerminal'] instanceof Function; });

// Hands a copy of the size bytes at data to Module.klovetTerminal.
EM_JS(void, HandToTerminal, (const char* data, size_t size),
      { Module.klovetTerminal(HEAPU8.slice(data, data + size)); });

}  // namespace

Terminal::Terminal(bool draw) {
  if (!draw || !HasTerminalFunction() || TermIsDumb()) return;
  mode_ = Mode::kIdle;
  utf8_ = true;
  colour_ = !ColourRefused();
  out_.reserve(kFrameBufferSize);
}

Terminal::~Terminal() = default;

bool Terminal::SharesStandardError() const {
  return false;
}

void Terminal::ReadSize() {
  width_ = columns_ = kScreenColumns;
  height_ = rows_ = kScreenRows;
}

void Terminal::Flush() {
  if (!out_.empty()) HandToTerminal(out_.data(), out_.size());
  out_.clear();
}

void ResetTerminalPenOnSignal() noexcept {}

void WatchTerminalResize() {}

bool TerminalResized() {
  return false;
}

bool StandardOutputIsTerminal() {
  return false;
}

int64_t CoarseNowMs() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1'000'000;
}

}  // namespace platform
