// Drawing the piano roll with cairo, on an SVG or an image surface alike.
#include "tools/pianoroll/piano_roll.h"

#include <cairo-svg.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "fmdriver/fm_driver.h"
#include "hostio/utf8.h"

namespace pianoroll {

namespace {

// If this font is not installed, fontconfig substitutes another, and text widths change with it.
constexpr const char* FONT = "DejaVu Sans";
constexpr double TEXT_SIZE = 11;
constexpr double SMALL_TEXT = 9;
constexpr int OCTAVE = 12;
constexpr double MIN_LABEL_GAP = 90;  // pixels between scale labels

void set_colour(cairo_t* cr, Colour c, double alpha = 1) {
  cairo_set_source_rgba(cr, c.r / 255.0, c.g / 255.0, c.b / 255.0, alpha);
}
void set_grey(cairo_t* cr, double level) { cairo_set_source_rgb(cr, level, level, level); }

void fill_rect(cairo_t* cr, double x0, double y0, double x1, double y1) {
  cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
  cairo_fill(cr);
}

// The stroke is centred on its path, so a line one pixel wide fills one pixel row or column
// cleanly only at a half coordinate. That is why callers add 0.5.
void line(cairo_t* cr, double x0, double y0, double x1, double y1, double width) {
  cairo_set_line_width(cr, width);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
}

enum class Align { left, centre, right };

// The y given is the baseline, not the top. The text is measured first, and its start moved left
// by half or all of its advance for the other alignments.
void text(cairo_t* cr, double x, double y, const std::string& s, double size = TEXT_SIZE,
          Align align = Align::left) {
  cairo_set_font_size(cr, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr, s.c_str(), &e);
  const double shift = align == Align::left     ? 0
                       : align == Align::centre ? e.x_advance / 2
                                                : e.x_advance;
  // As outlines filled like any shape: a PNG and an SVG renderer then
  // place them alike (an image surface would snap glyphs to whole pixels).
  cairo_move_to(cr, x - shift, y);
  cairo_text_path(cr, s.c_str());
  cairo_fill(cr);
}

// A label beside the line at x: to its right, or to its left where it would
// run off the picture.
void line_label(cairo_t* cr, double x, double y, const std::string& s, double picture_width) {
  cairo_set_font_size(cr, SMALL_TEXT);
  cairo_text_extents_t e;
  cairo_text_extents(cr, s.c_str(), &e);
  // Measured at the same size as it is drawn, with the 3 pixel gap counted in.
  if (x + 3 + e.x_advance <= picture_width) {
    text(cr, x + 3, y, s, SMALL_TEXT);
  } else {
    text(cr, x - 3, y, s, SMALL_TEXT, Align::right);
  }
}

// A step of 1, 2 or 5 times a power of ten, at least `least`.
double nice_step(double least) {
  // The two loops bring p to a power of ten not above the least step, and the search then tries 1,
  // 2 and 5 times p. For 32, p is 10 and the step 50; for 60, even 50 is too small and the next
  // power gives 100. The 1e-9 floor ends the second loop when the least step is zero.
  double p = 1;
  while (p * 10 <= least) p *= 10;
  while (p > least && p > 1e-9) p /= 10;
  for (;;) {
    for (double m : {1.0, 2.0, 5.0}) {
      if (m * p >= least) return m * p;
    }
    p *= 10;
  }
}

std::string number(double v) {
  char b[32];
  // Whole numbers print in full, never with an exponent. Others get six significant digits, which
  // hides the error that builds up from adding steps such as 0.1.
  std::snprintf(b, sizeof b, v == std::floor(v) ? "%.0f" : "%g", v);
  return b;
}

// Each method paints over what earlier ones left, so the order of the calls in draw() decides what
// stays visible. The timeline and layout are held by reference and must outlive the painter.
struct Painter {
  cairo_t* cr;
  const songtimeline::Timeline& t;
  const Layout& l;

  double area_bottom() const { return l.axis_top; }
  // Rounded to a whole pixel, so that shaded edges are sharp and lines need just the added 0.5.
  double x(uint64_t tick) const { return std::round(l.x_of(tick)); }

  void background() {
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    // The black keys' rows, lightly.
    static const bool black[OCTAVE] = {0, 1, 0, 1, 0, 0, 1, 0, 1, 0, 1, 0};
    set_grey(cr, 0.955);
    for (int n = l.low_note; n < l.high_note; ++n) {
      // The table starts at C, which works because note numbers divisible by 12 are Cs.
      if (!black[n % OCTAVE]) continue;
      const double y = l.roll_top + (l.high_note - 1 - n) * l.row_height;
      fill_rect(cr, l.plot_x, y, l.plot_x + l.plot_w, y + l.row_height);
    }
    if (t.rhythm) {
      set_grey(cr, 0.97);
      fill_rect(cr, l.plot_x, l.lanes_top, l.plot_x + l.plot_w, l.axis_top);
    }
  }

  void passes() {
    for (uint32_t k = 0; k < t.passes; ++k) {
      const uint64_t base = songtimeline::pass_start(t, k);
      if (!t.loops) continue;
      cairo_set_source_rgb(cr, 0.89, 0.89, 0.93);
      // Shades from where this pass stops reading to where the next one starts. For the last pass
      // that is the start a further pass would have.
      fill_rect(cr, x(base + t.end_read), l.roll_top, x(songtimeline::pass_start(t, k + 1)),
                area_bottom());
      cairo_set_source_rgb(cr, 0.35, 0.35, 0.45);
      line_label(cr, x(base + t.end_read), l.roll_top - 4, "loop gap", l.width);
    }
  }

  void grid() {
    // The fewest ticks that span 90 pixels, rounded up to a round step: 1000 ticks over 1108
    // pixels give 81.2, so 100. axis() computes the same step, and the two must agree for the
    // lines to meet their labels.
    const double tick_step = nice_step(MIN_LABEL_GAP * double(l.ticks) / l.plot_w);
    set_grey(cr, 0.88);
    for (double k = tick_step; k < double(l.ticks); k += tick_step) {
      line(cr, x(uint64_t(k)) + 0.5, l.roll_top, x(uint64_t(k)) + 0.5, area_bottom(), 1);
    }
    set_grey(cr, 0.7);
    // Runs up to high_note itself, so the top edge gets a line as well. The line for note n is the
    // lower edge of its row.
    for (int n = l.low_note; n <= l.high_note; n += OCTAVE) {
      const double y = l.roll_top + (l.high_note - n) * l.row_height + 0.5;
      line(cr, l.plot_x, y, l.plot_x + l.plot_w, y, 1);
    }
    set_grey(cr, 0.2);
    for (int n = l.low_note; n <= l.high_note; n += OCTAVE) {
      const double y = l.roll_top + (l.high_note - n) * l.row_height;
      std::string label = "C";
      // Note 60 becomes C4, as 60 / 12 - 1 = 4.
      label += std::to_string(n / OCTAVE - 1);
      text(cr, l.plot_x - 6, y + 4, label, TEXT_SIZE, Align::right);
    }
    if (t.rhythm) {
      for (int v = FM_FIRST_PERCUSSION; v < SONG_VOICES; ++v) {
        const double y = l.lanes_top + (v - FM_FIRST_PERCUSSION) * l.lane_height;
        // The name becomes a std::string, which cannot be built from null, so this relies on
        // percussion_name having a name for each of these voices in rhythm mode.
        text(cr, l.plot_x - 6, y + l.lane_height - 4, songtimeline::percussion_name(t, v),
             TEXT_SIZE, Align::right);
      }
    }
  }

  // A bar inside the last one drawn in its row, of the same voice, would
  // change no pixel: long songs and many passes leave many such.
  void bars() {
    struct Last {
      int voice = -1;
      Rect r{};
    };
    // Indexed by a bar's top pixel, with one extra entry so that the clamped maximum is valid.
    std::vector<Last> rows(size_t(l.height) + 1);
    for (const songtimeline::Note& n : t.notes) {
      const Rect r = l.bar(t, n);
      Last& last = rows[size_t(std::clamp(r.y0, 0, l.height))];
      // Just the last bar drawn counts. If another voice has painted the row since, the bar is
      // drawn again, because the colour on top may have changed.
      if (last.voice == n.voice && r.x0 >= last.r.x0 && r.x1 <= last.r.x1) continue;
      last = {n.voice, r};
      set_colour(cr, voice_colour(n.voice));
      fill_rect(cr, r.x0, r.y0, r.x1, r.y1);
    }
  }

  // A small triangle over the row of the voice's next note, with the index.
  void instrument_changes() {
    for (const InstrumentMark& m : instrument_marks(t, l)) {
      set_colour(cr, voice_colour(m.voice));
      // Eight pixels wide and six high, with the tip at the mark's point, one pixel above the
      // note's bar.
      cairo_move_to(cr, m.x - 4, m.y - 6);
      cairo_line_to(cr, m.x + 4, m.y - 6);
      cairo_line_to(cr, m.x, m.y);
      cairo_close_path(cr);
      cairo_fill(cr);
      text(cr, m.x + 5, m.y - 1, std::to_string(m.index), SMALL_TEXT);
    }
  }

  void restarts() {
    const double dashes[] = {4, 3};
    // Starts at 1, since the first pass is no restart; k = 1 is labelled pass 2.
    for (uint32_t k = 1; k < t.passes; ++k) {
      const double x0 = x(songtimeline::pass_start(t, k)) + 0.5;
      cairo_set_source_rgb(cr, 0.15, 0.15, 0.5);
      cairo_set_dash(cr, dashes, 2, 0);
      line(cr, x0, l.roll_top - 12, x0, area_bottom(), 1.5);
      // The dash pattern stays set in the cairo context, so without this the axis lines drawn
      // later would be dashed too.
      cairo_set_dash(cr, nullptr, 0, 0);
      line_label(cr, x0, l.roll_top - 14, "restart, pass " + std::to_string(k + 1), l.width);
    }
    if (!t.loops) {
      const double x0 = x(t.end_read) + 0.5;
      cairo_set_source_rgb(cr, 0.75, 0.1, 0.1);
      cairo_set_dash(cr, dashes, 2, 0);
      line(cr, x0, l.roll_top - 12, x0, area_bottom(), 1.5);
      cairo_set_dash(cr, nullptr, 0, 0);
      line_label(cr, x0, l.roll_top - 14, "stream stops", l.width);
    }
  }

  void axis() {
    const double y = l.axis_top;
    set_grey(cr, 0.2);
    line(cr, l.plot_x, y + 0.5, l.plot_x + l.plot_w, y + 0.5, 1);
    const double tick_step = nice_step(MIN_LABEL_GAP * double(l.ticks) / l.plot_w);
    for (double k = 0; k <= double(l.ticks); k += tick_step) {
      const double x0 = x(uint64_t(k)) + 0.5;
      line(cr, x0, y, x0, y + 4, 1);
      text(cr, x0, y + 17, number(k), TEXT_SIZE, Align::centre);
    }
    text(cr, l.plot_x - 6, y + 17, "ticks", TEXT_SIZE, Align::right);
    const double seconds = double(l.ticks) * songtimeline::tick_seconds();
    // The seconds scale picks its own step by the same 90 pixel rule, so its marks need not line
    // up with the tick marks.
    const double second_step = nice_step(MIN_LABEL_GAP * seconds / l.plot_w);
    const double tick_per_second = 1 / songtimeline::tick_seconds();
    for (double s = 0; s <= seconds; s += second_step) {
      // Worked out from the seconds directly. x_of takes whole ticks, and going through it would
      // shift a mark that falls between two ticks.
      const double x0 =
          std::round(l.plot_x + l.plot_w * s * tick_per_second / double(l.ticks)) + 0.5;
      line(cr, x0, y + 22, x0, y + 26, 1);
      text(cr, x0, y + 37, number(s), TEXT_SIZE, Align::centre);
    }
    text(cr, l.plot_x - 6, y + 37, "seconds", TEXT_SIZE, Align::right);
  }

  void legend() {
    // Same column count and same skipping of silent voices as lay_out(), which reserved the height
    // for these entries.
    const int columns = std::max(1, int(l.plot_w) / l.legend_column);
    int entry = 0;
    for (int v = 0; v < songtimeline::voices_of(t); ++v) {
      if (std::none_of(t.notes.begin(), t.notes.end(),
                       [v](const songtimeline::Note& n) { return n.voice == v; })) {
        continue;
      }
      const std::string label = legend_label(t, v);
      // Fills rows from left to right: with 3 columns, entry 4 goes to column 1 of row 1, both
      // counted from 0. Counting entries instead of voices leaves no holes for silent voices.
      const double x0 = l.plot_x + (entry % columns) * l.legend_column;
      const double y0 = l.legend_top + (entry / columns) * l.legend_row;
      set_colour(cr, voice_colour(v));
      fill_rect(cr, x0, y0 + 3, x0 + 14, y0 + 13);
      set_grey(cr, 0.1);
      text(cr, x0 + 20, y0 + 12, label);
      ++entry;
    }
  }
};

// The write callback for both formats. The closure is the output vector, and the bytes are copied
// because cairo owns the buffer.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

bool draw(const songtimeline::Timeline& t, const Layout& l, const std::string& title, Format f,
          std::vector<uint8_t>& out, std::string& error) {
  out.clear();
  cairo_surface_t* surface = nullptr;
  if (f == Format::svg) {
    // Cairo keeps the address of the vector and may write to it until the surface is finished, so
    // it must stay in place until then.
    surface = cairo_svg_surface_create_for_stream(append, &out, l.width, l.height);
    cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
  } else {
    surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, l.width, l.height);
  }
  // Cairo objects keep their first error and ignore later drawing calls, so the steps below go
  // unchecked and the status is read once at the end.
  cairo_t* cr = cairo_create(surface);
  cairo_select_font_face(cr, FONT, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
  // Unhinted outlines and metrics, so text has the same shapes and extents
  // in the PNG as in the SVG.
  cairo_font_options_t* fonts = cairo_font_options_create();
  cairo_font_options_set_hint_style(fonts, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(fonts, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_antialias(fonts, CAIRO_ANTIALIAS_GRAY);
  cairo_set_font_options(cr, fonts);
  // The context has its own copy of the options by now.
  cairo_font_options_destroy(fonts);
  Painter p{cr, t, l};
  p.background();
  p.passes();
  p.grid();
  p.bars();
  p.instrument_changes();
  p.restarts();
  p.axis();
  p.legend();
  set_grey(cr, 0);
  // A title taken from a file name may hold any bytes; cairo takes UTF-8 only.
  text(cr, l.plot_x, 16, hostio::valid_utf8(title), 13);
  // Read before the context is destroyed, as its error goes with it.
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  if (status == CAIRO_STATUS_SUCCESS && f == Format::png) {
    // An image surface writes nothing by itself, so the PNG is encoded here, once the drawing is
    // complete.
    status = cairo_surface_write_to_png_stream(surface, append, &out);
  }
  // Finishing sends the rest of an SVG through append, so the surface status is asked for after
  // it, to catch errors in that last part.
  cairo_surface_finish(surface);
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_status(surface);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    // The output may hold part of a picture by now, so callers must go by the return value.
    error = std::string("drawing failed: ") + cairo_status_to_string(status);
    return false;
  }
  return true;
}

void release_fonts() {
  // Cairo's cached fonts hold fontconfig objects, so cairo has to let go of them before FcFini
  // shuts fontconfig down.
  cairo_debug_reset_static_data();
  FcFini();
}

}  // namespace pianoroll
