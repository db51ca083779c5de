// Terminal progress bar for scrtool render.
#include "tools/scrtool/progress_bar.h"

#include <unistd.h>

namespace scrtool {

namespace {
constexpr int BAR_CELLS = 30;
}

// 15 of 60 seconds at width 30 fills 7 cells, as 7.5 is cut down, and shows 25%. A total of zero
// or less counts as complete.
std::string progress_line(double done, double total, int width) {
  double fraction = total > 0 ? done / total : 1.0;
  // Keeps filled between 0 and width, so neither count below turns negative; the seconds are
  // printed unclamped.
  if (fraction < 0) fraction = 0;
  if (fraction > 1) fraction = 1;
  const int filled = static_cast<int>(fraction * width);
  std::string line = "[";
  line.append(static_cast<size_t>(filled), '#');
  line.append(static_cast<size_t>(width - filled), '-');
  char tail[64];
  std::snprintf(tail, sizeof tail, "] %3d%%  %.1f s of %.1f s", static_cast<int>(fraction * 100),
                done, total);
  return line + tail;
}

ProgressBar::ProgressBar(std::FILE* stream, bool enabled, double total_seconds)
    : stream_(stream), enabled_(enabled), total_(total_seconds) {}

void ProgressBar::update(double done_seconds) {
  if (!enabled_) return;
  const auto now = std::chrono::steady_clock::now();
  // The first call draws at once; later ones within REDRAW_SECONDS are dropped.
  if (drawn_ && std::chrono::duration<double>(now - drawn_at_).count() < REDRAW_SECONDS) return;
  drawn_ = true;
  drawn_at_ = now;
  draw(done_seconds);
}

void ProgressBar::draw(double done_seconds) {
  std::string line = progress_line(done_seconds, total_, BAR_CELLS);
  // Unchanged text is not written again.
  if (line == last_) return;
  last_ = line;
  std::fprintf(stream_, "\r%s", line.c_str());
  std::fflush(stream_);
}

// Skips update's time limit, so the last line shows the full total.
void ProgressBar::finish() {
  if (!enabled_) return;
  draw(total_);
  std::fputc('\n', stream_);
  std::fflush(stream_);
}

bool is_terminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

}  // namespace scrtool
