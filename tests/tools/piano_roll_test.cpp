// scrtool draw, run as the real program: the bars of a small song lie at
// the rectangles worked out here from the layout's scale, read back from
// the PNG; the SVG, rendered by an independent renderer (rsvg-convert),
// looks like the PNG; and the songs at the edges draw.
#include "tools/pianoroll/piano_roll.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "player/startup.h"
#include "tests/support/case_name.h"
#include "tests/support/files.h"
#include "tests/tools/song_views.h"
#include "tools/songtimeline/song_timeline.h"

namespace {

using pianoroll::Colour;

// A PNG read back by cairo as RGB pixels.
class Picture {
 public:
  explicit Picture(const std::string& path) {
    cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
      width = cairo_image_surface_get_width(s);
      height = cairo_image_surface_get_height(s);
      const int stride = cairo_image_surface_get_stride(s);
      const uint8_t* data = cairo_image_surface_get_data(s);
      for (int y = 0; y < height; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + y * stride);
        pixels.insert(pixels.end(), row, row + width);
      }
    }
    cairo_surface_destroy(s);
  }
  Colour at(int x, int y) const {
    const uint32_t p = pixels[size_t(y) * width + x];
    return {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)};
  }
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

bool operator==(Colour a, Colour b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

class PianoRoll : public ::testing::Test {
 protected:
  // Draws the song with scrtool; the picture's path.
  std::string draw(const Bytes& song, const std::string& out,
                   std::vector<std::string> options = {}) {
    const std::string in = temp.file("song.scr");
    test_support::write_bytes(in, song);
    std::vector<std::string> args = {"draw", in, temp.file(out)};
    args.insert(args.end(), options.begin(), options.end());
    const test_support::RunResult r = scrtool(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    return temp.file(out);
  }
  static songtimeline::Timeline timeline_of(const Bytes& song, uint32_t passes = 1) {
    return songtimeline::build(song.data(), song.size(), SCRPLAY_LOOP_GAP, passes);
  }
  const test_support::TempDir temp;
};

TEST_F(PianoRoll, BarsLieAtTheirRectangles) {
  const Bytes song = example_song(false);
  const Picture png(draw(song, "roll.png", {"--width", "1000"}));
  const songtimeline::Timeline t = timeline_of(song);
  const pianoroll::Layout l = pianoroll::lay_out(t, 1000);
  ASSERT_EQ(png.width, 1000);
  ASSERT_EQ(png.height, l.height);
  // The end is read at tick 4 and the gap of 30 follows: 34 ticks across;
  // notes 60 to 67 take the octave from C4 (60) up to C5 (72).
  ASSERT_EQ(l.ticks, 34u);
  ASSERT_EQ(l.low_note, 60);
  ASSERT_EQ(l.high_note, 72);
  struct Bar {
    int voice, note, on, off;
  };
  for (const Bar& b : {Bar{0, 60, 0, 4}, Bar{1, 67, 2, 8}, Bar{0, 62, 4, 8}}) {
    SCOPED_TRACE("note " + std::to_string(b.note));
    const int x0 = int(std::lround(l.plot_x + l.plot_w * b.on / 34));
    const int x1 = int(std::lround(l.plot_x + l.plot_w * b.off / 34));
    const int y0 = l.roll_top + (71 - b.note) * l.row_height + 1;
    const int y1 = y0 + l.row_height - 2;
    const Colour c = pianoroll::voice_colour(b.voice);
    for (int x = x0; x < x1; x += 3) {
      EXPECT_TRUE(png.at(x, y0) == c && png.at(x, y1 - 1) == c) << "x " << x;
    }
    const int mid_x = (x0 + x1) / 2, mid_y = (y0 + y1) / 2;
    EXPECT_FALSE(png.at(x0 - 2, mid_y) == c);
    EXPECT_FALSE(png.at(x1 + 1, mid_y) == c);
    EXPECT_FALSE(png.at(mid_x, y0 - 2) == c);
    EXPECT_FALSE(png.at(mid_x, y1 + 1) == c);
  }
}

TEST_F(PianoRoll, SvgRenderedElsewhereLooksLikeThePng) {
  const Bytes song =
      song_image(1, {numbered_record(1), numbered_record(5)},
                 {ev_instrument(0, 0), ev_note(0, 48, 6), ev_note(6, 40, 1), ev_wait(2),
                  ev_instrument(1, 1), ev_note(1, 72, 3), ev_note(10, 60, 1), ev_wait(3),
                  ev_note(8, 50, 2), ev_note(2, 55, 40000), ev_end()});
  const Picture png(draw(song, "roll.png", {"--passes", "2"}));
  const std::string svg = draw(song, "roll.svg", {"--passes", "2"});
  const std::string rendered = temp.file("rsvg.png");
  const test_support::RunResult r = test_support::run_program(RSVG_CONVERT, {"-o", rendered, svg});
  ASSERT_EQ(r.status, 0) << r.err;
  const Picture other(rendered);
  ASSERT_EQ(other.width, png.width);
  ASSERT_EQ(other.height, png.height);
  // Shades and edges may round a little differently; no shape may differ.
  double total = 0;
  size_t far = 0;
  for (int y = 0; y < png.height; ++y) {
    for (int x = 0; x < png.width; ++x) {
      const Colour a = png.at(x, y), b = other.at(x, y);
      const int d = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
      total += d;
      far += d > 96;
    }
  }
  const double pixels = double(png.width) * png.height;
  EXPECT_LT(total / pixels, 1.5);
  EXPECT_LT(double(far) / pixels, 0.0001);
}

struct DrawCase {
  const char* name;
  Bytes song;
};

class PianoRollDraws : public PianoRoll, public ::testing::WithParamInterface<DrawCase> {};

// Every note's bar has its voice's colour at its middle, and the picture
// is as wide as asked and as tall as laid out.
TEST_P(PianoRollDraws, EveryNoteAtItsBar) {
  const Bytes& song = GetParam().song;
  const Picture png(draw(song, "roll.png"));
  const songtimeline::Timeline t = timeline_of(song);
  const pianoroll::Layout l = pianoroll::lay_out(t, pianoroll::DEFAULT_WIDTH);
  ASSERT_EQ(png.width, pianoroll::DEFAULT_WIDTH);
  ASSERT_EQ(png.height, l.height);
  for (const songtimeline::Note& n : t.notes) {
    const pianoroll::Rect r = l.bar(t, n);
    ASSERT_TRUE(png.at((r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2) == pianoroll::voice_colour(n.voice))
        << "voice " << int(n.voice) << " note " << int(n.note) << " at tick " << n.on;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Songs, PianoRollDraws,
    ::testing::Values(DrawCase{"empty", song_image(0, {}, {ev_end()})},
                      DrawCase{"one_never_ending_note",
                               song_image(0, {}, {ev_note(3, 69, 0), ev_end()})},
                      DrawCase{"one_note_longer_than_the_pass",
                               song_image(0, {}, {ev_wait(5), ev_note(8, 30, 32767), ev_end()})},
                      DrawCase{"rhythm_mode_lanes",
                               song_image(1, {},
                                          {ev_note(0, 50, 2), ev_note(6, 40, 1), ev_note(7, 0, 1),
                                           ev_wait(1), ev_note(8, 60, 2), ev_note(9, 60, 1),
                                           ev_wait(1), ev_note(10, 60, 1), ev_end()})},
                      DrawCase{"largest_song_the_player_loads", song_of_size(30000)}),
    test_support::CaseName());

}  // namespace
