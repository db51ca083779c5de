// Where the parts of the piano roll go, and the voices' colours.
#include <algorithm>
#include <cmath>
#include <vector>

#include "fmdriver/fm_driver.h"
#include "songtime/limits.h"
#include "tools/pianoroll/piano_roll.h"
#include "tools/songtimeline/song_timeline.h"

namespace pianoroll {

namespace {

// Sizes are in pixels, apart from the lane count, OCTAVE and EMPTY_LOW. The percussion voices are
// the last ones, so their lane count is what remains from FM_FIRST_PERCUSSION on.
enum : int {
  MARGIN_LEFT = 76,  // octave labels and lane names
  MARGIN_RIGHT = 16,
  TITLE_HEIGHT = 30,
  ROW_HEIGHT = 8,
  LANE_HEIGHT = 16,
  LANE_GAP = 10,
  PERCUSSION_LANES = int{SONG_VOICES} - FM_FIRST_PERCUSSION,
  AXIS_HEIGHT = 46,
  LEGEND_ROW = 18,
  LEGEND_COLUMN = 300,
  MARGIN_BOTTOM = 10,
  OCTAVE = 12,
  EMPTY_LOW = 60,  // the octave shown when nothing melodic plays
};

}  // namespace

Colour voice_colour(int voice) {
  static const Colour palette[SONG_VOICES] = {
      {0x1F, 0x77, 0xB4}, {0xFF, 0x7F, 0x0E}, {0x2C, 0xA0, 0x2C}, {0xD6, 0x27, 0x28},
      {0x94, 0x67, 0xBD}, {0x8C, 0x56, 0x4B}, {0xE3, 0x77, 0xC2}, {0x7F, 0x7F, 0x00},
      {0x17, 0xBE, 0xCF}, {0x00, 0x3F, 0x7F}, {0xB0, 0x30, 0x60},
  };
  // The remainder keeps a voice number past the table inside it, at the price of a repeated
  // colour. The voice must not be negative.
  return palette[voice % SONG_VOICES];
}

Layout lay_out(const songtimeline::Timeline& t, int width) {
  Layout l;
  l.width = std::clamp(width, songtime::MIN_DRAW_WIDTH, songtime::MAX_DRAW_WIDTH);
  l.plot_x = MARGIN_LEFT;
  l.plot_w = l.width - MARGIN_LEFT - MARGIN_RIGHT;
  // At least one tick, because x_of divides by it; an empty song would otherwise divide by zero.
  l.ticks = std::max<uint64_t>(t.end, 1);

  // Both start outside the range of notes, so the first melodic note sets both, and high stays -1
  // if there is none.
  int low = SONG_NOTES, high = -1;
  for (const songtimeline::Note& n : t.notes) {
    if (songtimeline::is_percussion(t, n.voice)) continue;
    low = std::min<int>(low, n.note);
    high = std::max<int>(high, n.note);
  }
  if (high < 0) low = high = EMPTY_LOW;
  // Widens the range to whole octaves, with high_note exclusive. Notes 50 to 71 give 48 to 72; a
  // highest note of 72 gives 84, since 72 needs a row of its own.
  l.low_note = low / OCTAVE * OCTAVE;
  l.high_note = (high / OCTAVE + 1) * OCTAVE;
  l.row_height = ROW_HEIGHT;
  l.roll_top = TITLE_HEIGHT;
  int y = l.roll_top + (l.high_note - l.low_note) * l.row_height;
  if (t.rhythm) {
    l.lanes_top = y + LANE_GAP;
    l.lane_height = LANE_HEIGHT;
    y = l.lanes_top + PERCUSSION_LANES * LANE_HEIGHT;
  }
  l.axis_top = y;
  l.legend_top = y + AXIS_HEIGHT;
  l.legend_row = LEGEND_ROW;
  l.legend_column = LEGEND_COLUMN;
  // Counts the voices with at least one note. This test and the column count below must match
  // those in Painter::legend, or entries would run past the bottom of the picture.
  int voices = 0;
  for (int v = 0; v < songtimeline::voices_of(t); ++v) {
    voices += std::any_of(t.notes.begin(), t.notes.end(),
                          [v](const songtimeline::Note& n) { return n.voice == v; });
  }
  const int columns = std::max(1, int(l.plot_w) / LEGEND_COLUMN);
  // Rounds the rows up: a plot 1108 pixels wide has 3 columns, so 7 voices take (7 + 2) / 3 = 3
  // rows.
  l.height = l.legend_top + (voices + columns - 1) / columns * LEGEND_ROW + MARGIN_BOTTOM;
  return l;
}

Rect Layout::bar(const songtimeline::Timeline& t, const songtimeline::Note& n) const {
  Rect r;
  r.x0 = int(std::lround(x_of(n.on)));
  // At least one pixel wide, so that a very short note in a long song still shows.
  r.x1 = std::max(r.x0 + 1, int(std::lround(x_of(n.off))));
  if (songtimeline::is_percussion(t, n.voice)) {
    r.y0 = lanes_top + (n.voice - FM_FIRST_PERCUSSION) * lane_height + 2;
    r.y1 = r.y0 + lane_height - 4;
  } else {
    // The top row belongs to high_note - 1. With high_note 72 and the roll at 30, note 71 gets y
    // 31 to 37, one pixel clear of its row on both sides.
    r.y0 = roll_top + (high_note - 1 - n.note) * row_height + 1;
    r.y1 = r.y0 + row_height - 2;
  }
  return r;
}

std::vector<InstrumentMark> instrument_marks(const songtimeline::Timeline& t, const Layout& l) {
  // Holds pointers into t.notes, in the timeline's order. The binary search below needs the notes
  // of each voice sorted by key-on.
  std::vector<std::vector<const songtimeline::Note*>> by_voice(SONG_VOICES);
  for (const songtimeline::Note& n : t.notes) by_voice[n.voice].push_back(&n);
  // Marks closer than this to the last one in their row would only cover it.
  constexpr double MARK_GAP = 10;
  // One entry per pixel row, the height itself included. Starting at -MARK_GAP lets a first mark
  // at x 0 through.
  std::vector<double> last_x(size_t(l.height) + 1, -MARK_GAP);
  std::vector<InstrumentMark> marks;
  for (const songtimeline::InstrumentChange& c : t.instruments) {
    const std::vector<const songtimeline::Note*>& notes = by_voice[c.voice];
    if (notes.empty()) continue;
    auto next =
        std::lower_bound(notes.begin(), notes.end(), c.tick,
                         [](const songtimeline::Note* n, uint64_t tick) { return n->on < tick; });
    // A change after the voice's last key-on is marked over that last note's row.
    if (next == notes.end()) --next;
    const Rect r = l.bar(t, **next);
    const double x = std::round(l.x_of(c.tick));
    double& last = last_x[size_t(std::clamp(r.y0, 0, l.height))];
    // Measured from the last mark drawn, not the last change: of changes at 100, 106 and 111 in
    // one row, 106 is dropped and 111 kept. Marks of different voices in a row count alike.
    if (x - last < MARK_GAP) continue;
    last = x;
    marks.push_back({x, r.y0 - 1, c.voice, c.index});
  }
  return marks;
}

std::string legend_label(const songtimeline::Timeline& t, int voice) {
  std::string label = "voice " + std::to_string(voice);
  if (const char* name = songtimeline::percussion_name(t, voice)) label += std::string(" ") + name;
  std::string used;
  int shown = 0;
  int current = -1;
  for (const songtimeline::InstrumentChange& c : t.instruments) {
    // Skips a repeat of the current instrument, but not a return to an earlier one: 1, 1, 2, 1
    // reads "1 → 2 → 1".
    if (c.voice != voice || c.index == current) continue;
    current = c.index;
    // Past four, the rest is left out: a legend entry stays one line.
    if (++shown > 4) {
      used += " …";
      break;
    }
    used += (used.empty() ? "" : " → ") + std::to_string(c.index);
  }
  return label + (used.empty() ? ": no instrument set" : ": instrument " + used);
}

}  // namespace pianoroll
