// The piano roll of a song's timeline, drawn by cairo into an SVG or a PNG
// with the same code: time across in ticks with a seconds scale below,
// pitch up with a line and label at every C, each note a bar from its
// key-on to its end in its voice's colour, instrument changes marked where
// the voice plays next, loop gaps shaded and restarts marked; in rhythm
// mode the five percussion voices in named lanes under the roll; a legend
// of the voices that play with the instruments they take, in order.
//
//   +-----------------------------------------------+
//   | title                                          |
//   | C5 |-----------bars-----------| gap |restart   |  roll: one row per
//   | C4 |--------------------------|     |          |  semitone, top C above
//   | bass drum  | lane bars ...                     |  rhythm mode only
//   |     ticks / seconds scales                     |
//   |     legend                                     |
//   +-----------------------------------------------+
#ifndef TOOLS_PIANOROLL_PIANO_ROLL_H
#define TOOLS_PIANOROLL_PIANO_ROLL_H

#include <cstdint>
#include <string>
#include <vector>

#include "songtime/limits.h"
#include "tools/songtimeline/song_timeline.h"

namespace pianoroll {

inline constexpr int MIN_WIDTH = songtime::MIN_DRAW_WIDTH;
inline constexpr int MAX_WIDTH = songtime::MAX_DRAW_WIDTH;
inline constexpr int DEFAULT_WIDTH = 1200;

struct Colour {
  uint8_t r, g, b;
};
// The colour of a voice's bars.
Colour voice_colour(int voice);
// A voice's entry in the legend: "voice 7 snare drum: instrument 1 → 2",
// its first instruments in the order it takes them.
std::string legend_label(const songtimeline::Timeline& t, int voice);

// A bar in whole pixels: [x0, x1) by [y0, y1).
struct Rect {
  int x0, y0, x1, y1;
};

// Where everything goes in a picture `width` pixels wide.
struct Layout {
  int width = 0, height = 0;
  double plot_x = 0, plot_w = 0;       // the time area: tick 0 at plot_x
  uint64_t ticks = 1;                  // ticks across plot_w
  int roll_top = 0;                    // top of the highest row
  int row_height = 0;                  // one semitone
  int low_note = 0, high_note = 0;     // rows from low_note up to high_note - 1
  int lanes_top = 0, lane_height = 0;  // percussion lanes (rhythm mode)
  int axis_top = 0;
  int legend_top = 0, legend_row = 0, legend_column = 0;  // entries in rows of columns

  double x_of(uint64_t tick) const { return plot_x + plot_w * double(tick) / double(ticks); }
  // The bar of a note: in its pitch row, or in its lane for percussion.
  Rect bar(const songtimeline::Timeline& t, const songtimeline::Note& n) const;
};

Layout lay_out(const songtimeline::Timeline& t, int width);

// Where an instrument change is marked: a triangle pointing down at
// (x, y), over the row of the voice's next note (or its last). Changes on
// voices without notes, and those too close to the last mark in their row
// to be seen, get none.
struct InstrumentMark {
  double x;
  int y;
  uint8_t voice, index;
};
std::vector<InstrumentMark> instrument_marks(const songtimeline::Timeline& t, const Layout& l);

enum class Format { svg, png };

// The picture as the bytes of an SVG or PNG file; false, with `error`, if
// cairo fails. Bytes of the title that are not UTF-8 show as U+FFFD.
bool draw(const songtimeline::Timeline& t, const Layout& layout, const std::string& title, Format f,
          std::vector<uint8_t>& out, std::string& error);

// Gives back what cairo and fontconfig keep for text between drawings; for
// the end of a program, after its last drawing.
void release_fonts();

}  // namespace pianoroll

#endif
