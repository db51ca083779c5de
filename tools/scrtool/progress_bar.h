// A one-line progress bar for long renderings, redrawn in place on a
// terminal: "[#########-----------]  45%  12.0 s of 26.7 s". It draws only
// when its stream is a terminal, and, however often it is told of
// progress, at most a few times a second by the wall clock (and then only
// when the shown value changes), so an hour of song costs a few hundred
// redraws, not tens of thousands.
#ifndef TOOLS_SCRTOOL_PROGRESS_BAR_H
#define TOOLS_SCRTOOL_PROGRESS_BAR_H

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

namespace scrtool {

// The bar's text for `done` of `total` seconds, `width` cells wide.
std::string progress_line(double done, double total, int width);

// The wall-clock time between two redraws.
inline constexpr double REDRAW_SECONDS = 0.25;

class ProgressBar {
 public:
  // `enabled` false makes every call a no-op (e.g. not a terminal).
  ProgressBar(std::FILE* stream, bool enabled, double total_seconds);
  void update(double done_seconds);
  // Draws 100% and ends the line.
  void finish();

 private:
  void draw(double done_seconds);

  std::FILE* stream_;
  bool enabled_;
  double total_;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point drawn_at_;
  std::string last_;
};

// True when `stream` is a terminal.
bool is_terminal(std::FILE* stream);

}  // namespace scrtool

#endif
