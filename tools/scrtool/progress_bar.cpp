// Terminal progress bar for scrtool render.
#include "tools/scrtool/progress_bar.h"

#include <unistd.h>

#include <chrono>
#include <utility>

namespace scrtool {

namespace {
constexpr int BAR_CELLS = 30;
}

std::string progress_line(double done, double total, int width) {
  double fraction = total > 0 ? done / total : 1.0;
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

ProgressBar::ProgressBar(std::FILE* stream, bool enabled, double total_seconds, Clock clock)
    : stream_(stream), enabled_(enabled), total_(total_seconds), clock_(std::move(clock)) {
  if (!clock_) {
    clock_ = [] {
      return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
          .count();
    };
  }
}

void ProgressBar::update(double done_seconds) {
  if (!enabled_) return;
  const double now = clock_();
  if (drawn_ && now - drawn_at_ < REDRAW_SECONDS) return;
  drawn_ = true;
  drawn_at_ = now;
  draw(done_seconds);
}

void ProgressBar::draw(double done_seconds) {
  std::string line = progress_line(done_seconds, total_, BAR_CELLS);
  if (line == last_) return;
  last_ = line;
  std::fprintf(stream_, "\r%s", line.c_str());
  std::fflush(stream_);
}

void ProgressBar::finish() {
  if (!enabled_) return;
  draw(total_);
  std::fputc('\n', stream_);
  std::fflush(stream_);
}

bool is_terminal(std::FILE* stream) { return isatty(fileno(stream)) == 1; }

}  // namespace scrtool
