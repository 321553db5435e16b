#include "strip/status_display.h"

#include <array>
#include <cstdio>
#include <ctime>

#include "console/terminal.h"
#include "console/tone.h"
#include "host/process.h"
#include "strip/number_forms.h"

namespace strip {
namespace {

// PC text palette numbers.
enum Colour : int {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kRed = 4,
  kLightGrey = 7,
  kLightGreen = 10,
  kLightCyan = 11,
  kLightMagenta = 13,
  kYellow = 14,
  kWhite = 15,
  kBlinking = 16,
};

template <size_t N>
constexpr std::array<char, N> Repeat(char c) {
  std::array<char, N> text{};
  text.fill(c);
  return text;
}

// Returns the first N characters of text, followed by blanks up to N.
template <size_t N>
constexpr std::array<char, N> PadTo(std::string_view text) {
  std::array<char, N> padded = Repeat<N>(' ');
  for (size_t i = 0; i < text.size() && i < N; ++i) padded[i] = text[i];
  return padded;
}

constexpr char kHorizontalRule = '\xC4';  // code page 437 196
constexpr char kLightShade = '\xB0';      // 176
constexpr char kDarkShade = '\xB2';       // 178
constexpr int kBarCells = 29;
constexpr int kBarRow = 19;
constexpr int kBarColumn = 52;

constexpr auto kRule = Repeat<platform::kScreenColumns>(kHorizontalRule);
constexpr auto kTrack = Repeat<kBarCells>(kLightShade);
constexpr auto kBar = Repeat<kBarCells>(kDarkShade);

constexpr std::string_view kUsage = "Syntax :   C>KLOVET <Filename.Ext>";
constexpr std::string_view kTitle = "                           << Glossvandertine v1.0 >>";
constexpr std::string_view kNameLabel = "Filename To Edit is : ";
constexpr std::string_view kCreditsText =
    " klovet " KLOVET_VERSION " - strips the comments from a BASIC file in place, keeps a backup";
constexpr auto kCredits = PadTo<platform::kScreenColumns>(kCreditsText);
constexpr std::string_view kNotice =
    "            Scanning File And Removing Comments <'> Please Wait ...          ";
constexpr std::string_view kNotFound = "File Not Found";
constexpr std::string_view kCounterLabel = "Rem lines : ";
constexpr std::string_view kSizePicture = "File Size : ###,### ";
constexpr std::string_view kPositionPicture = "Pos #### ";
constexpr std::string_view kPercentPicture = "###% Complete";

static_assert(kTitle.size() == 53);
static_assert(kCreditsText.size() <= platform::kScreenColumns);
static_assert(kNotice.size() == 77);

constexpr int64_t kBlockSize = 128;
constexpr int kToneHz = 500;
constexpr int kToneMs = 55;  // one tick of the 18.2 Hz timer

template <size_t N>
std::string_view View(const std::array<char, N>& text, size_t size = N) {
  return std::string_view(text.data(), size);
}

}  // namespace

std::string Today() {
  const std::tm local = platform::LocalTimeNow();
  return DateText(local.tm_mon + 1, local.tm_mday, local.tm_year + 1900);
}

int64_t SizeBlocks(int64_t size) {
  return (size + kBlockSize - 1) / kBlockSize;
}

int64_t Percent(int64_t read_blocks, int64_t size_blocks) {
  return size_blocks > 0 ? read_blocks * 100 / size_blocks : 0;
}

// floor(percent / 3.55) is floor(percent * 20 / 71), exact in integers.
int BarLength(int64_t percent) {
  if (percent >= 100) return kBarCells;
  return static_cast<int>(percent * 20 / 71) + 1;
}

std::string DateText(int month, int day, int year) {
  char text[32];
  snprintf(text, sizeof text, "%02d-%02d-%04d", month, day, year);
  return text;
}

void StatusDisplay::ShowUsage() {
  screen_.LineEnd();
  screen_.WriteLine(kUsage);
  screen_.LineEnd();
  if (terminal_ == nullptr) return;
  std::string lines = "\r\n";
  lines.append(kUsage).append("\r\n\r\n");
  terminal_->WriteStream(lines, screen_.pen().colours);
}

void StatusDisplay::DrawStartScreen(std::string_view file_name, std::string_view date) {
  screen_.Clear();
  if (terminal_ != nullptr) terminal_->TakeOver();
  At(1, 1, kYellow, kBlack);
  screen_.WriteLine(kTitle);
  for (const int row : {2, 20, 18, 16}) {
    At(row, 1, kWhite, kBlack);
    screen_.Write(View(kRule));
  }
  At(17, 1, kLightCyan, kBlack);
  screen_.Write(kNameLabel);
  At(21, 1, kLightCyan, kBlack);
  screen_.WriteLine(View(kCredits));
  At(23, 1, kYellow, kBlack);
  screen_.Write(kNotice);
  At(17, 70, kGreen, kBlack);
  screen_.WriteLine(date);
  At(17, 23, kLightGreen, kBlack);
  screen_.Write(file_name);
  Changed();
}

void StatusDisplay::ShowNotFound() {
  // No screen, no tone: the entry reports the name on stderr instead.
  if (terminal_ != nullptr && terminal_->Draws())
    platform::StartTone(terminal_->fd(), kToneHz, kToneMs);
  At(9, 34, kWhite + kBlinking, kBlack);
  screen_.WriteLine(kNotFound);
  Changed();
}

void StatusDisplay::DrawStatusRow(int64_t file_size) {
  At(kBarRow, kBarColumn, kYellow, kBlack);
  screen_.Write(View(kTrack));
  At(kBarRow, 1, kLightMagenta, kBlue);
  screen_.WritePicture(FillPicture(kSizePicture, file_size).view());
  Changed();
}

// The terminal is offered a frame every this many blocks read (64 KiB); it
// sends one only when the last is 40 ms old.
constexpr int64_t kBlocksBetweenFrames = 512;

void StatusDisplay::FrameCheck() {
  next_frame_blocks_ = progress_blocks_ + kBlocksBetweenFrames;
  if (terminal_ == nullptr || !terminal_->Showing()) return;
  Sync();
  terminal_->Refresh(screen_);
}

void StatusDisplay::Sync() {
  // A position wide enough to reach the percentage is covered by it again,
  // as when every line wrote both.
  const bool position_drawn = position_ != drawn_position_;
  if (position_drawn) DrawPosition();
  if (progress_blocks_ >= 0) {
    const int64_t percent = Percent(progress_blocks_, SizeBlocks(progress_size_));
    if (percent != drawn_percent_ || position_drawn) DrawProgress(percent);
  }
  if (count_ != drawn_count_) DrawCounter();
  if (last_ == Step::kPosition) screen_.SetPen(after_position_);
  if (last_ == Step::kProgress) screen_.SetPen(after_progress_);
  if (last_ == Step::kDropped) screen_.SetPen(after_counter_);
}

void StatusDisplay::DrawPosition() {
  drawn_position_ = position_;
  At(kBarRow, 24, kLightGreen, kRed);
  screen_.WritePicture(FillPicture(kPositionPicture, position_).view());
  after_position_ = screen_.pen();
}

void StatusDisplay::DrawProgress(int64_t percent) {
  drawn_percent_ = percent;
  At(kBarRow, 37, kLightCyan, kBlue);
  screen_.WritePicture(FillPicture(kPercentPicture, percent).view());
  At(kBarRow, kBarColumn, kYellow, kRed);
  screen_.Write(View(kBar, static_cast<size_t>(BarLength(percent))));
  after_progress_ = screen_.pen();
}

// The label never changes once drawn, so later counts write the number only,
// from the column the label ends before.
void StatusDisplay::DrawCounter() {
  At(9, 34, kYellow, kRed);
  if (drawn_count_ != 0)
    screen_.Locate(9, 34 + static_cast<int>(kCounterLabel.size()));
  else
    screen_.Write(kCounterLabel);
  drawn_count_ = count_;
  screen_.WriteLine(PlainNumber(count_).view());
  after_counter_ = screen_.pen();
}

void StatusDisplay::Finish(bool report_follows) {
  Sync();
  if (terminal_ != nullptr) terminal_->Finish(screen_, report_follows);
}

void StatusDisplay::At(int row, int column, int foreground, int background) {
  screen_.Locate(row, column);
  screen_.SetColour(foreground, background);
}

void StatusDisplay::Changed() {
  if (terminal_ != nullptr) terminal_->Refresh(screen_);
}

}  // namespace strip
