// A one-line progress bar for long renderings, redrawn in place on a
// terminal: "[#########-----------]  45%  12.0 s of 26.7 s". It draws only
// when its stream is a terminal, and only when the shown value changes.
#ifndef TOOLS_SCRTOOL_PROGRESS_BAR_H
#define TOOLS_SCRTOOL_PROGRESS_BAR_H

#include <cstdint>
#include <cstdio>
#include <string>

namespace scrtool {

// The bar's text for `done` of `total` seconds, `width` cells wide.
std::string progress_line(double done, double total, int width);

class ProgressBar {
 public:
  // `enabled` false makes every call a no-op (e.g. not a terminal).
  ProgressBar(std::FILE* stream, bool enabled, double total_seconds);
  void update(double done_seconds);
  // Draws 100% and ends the line.
  void finish();

 private:
  std::FILE* stream_;
  bool enabled_;
  double total_;
  std::string last_;
};

// True when `stream` is a terminal.
bool is_terminal(std::FILE* stream);

}  // namespace scrtool

#endif
