// What the page's main thread asks of the C++: what kind a file is and how
// much of it is read, by the song-input library's rules; the converter's
// core on a score and bank; what info says of an input, and a song's MIDI
// export, as scrtool says and writes them; the song timeline laid out as
// scrtool draw lays it, the voices' colours, and the song rendered into a
// WAV or VGM file by the rendering library. Files live in the module's
// memory file system; text goes to standard output, which the page
// collects line by line.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/chip_sound.h"
#include "converter/convert_song.h"
#include "converter/converter_core.h"
#include "converter/messages.h"
#include "hostio/file_name.h"
#include "player/startup.h"
#include "rendering/song_render.h"
#include "rendering/voices.h"
#include "songinput/input_file.h"
#include "songinput/input_info.h"
#include "songtime/song_time.h"
#include "tools/midiexport/midi_export.h"
#include "tools/pianoroll/piano_roll.h"
#include "tools/songtimeline/song_timeline.h"
#include "web/module_files.h"
#include "web/page_bank.h"
#include "web/song_clock.h"

namespace {

using web::read_module_file;
using web::write_module_file;

// scrtool's exit statuses, which the page tells apart.
enum Status : int { DONE = 0, INVALID = 1, UNREADABLE = 2 };

// Standard output flushed for the page, and `status`.
int flushed(int status) {
  std::fflush(stdout);
  std::fflush(stderr);
  return status;
}

// What scrtool prints on standard error when it fails: "scrtool NAME: " and
// the message.
int failed(const char* command, const std::string& message, int status) {
  std::fprintf(stderr, "scrtool %s: %s\n", command, message.c_str());
  return flushed(status);
}

// The laid-out timeline handed to the page, as 32-bit words: the header
// (its fields in the order of this table), then a note's words per note
// (x0, y0, x1, y1 of its bar, voice, note, key-on tick, end tick), then a
// mark's words per instrument mark (x, y of its tip, voice, instrument
// index). The page reads the fields by the names page_timeline_fields
// gives, so this file alone keeps their order.
constexpr std::string_view HEADER[] = {"width",    "height",     "notes",     "marks",   "rhythm",
                                       "loops",    "passTicks",  "endTicks",  "endRead", "plotX",
                                       "plotW",    "rollTop",    "rowHeight", "lowNote", "highNote",
                                       "lanesTop", "laneHeight", "axisTop"};
constexpr size_t HEADER_WORDS = std::size(HEADER);
// The index of the header field `name`; a name not in HEADER does not
// compile.
consteval size_t at(std::string_view name) {
  for (size_t i = 0; i < HEADER_WORDS; ++i) {
    if (HEADER[i] == name) return i;
  }
  throw "no such header field";
}
constexpr const char* NOTE_FIELDS = "x0 y0 x1 y1 voice note on off";
constexpr const char* MARK_FIELDS = "x y voice index";

std::vector<int32_t> laid_out;
// The legend's label of each voice of the song last laid out.
std::vector<std::string> voice_labels;

// The longest pass the page renders into a file: a WAV file of it is
// 179 MB, held in the module's memory until it is handed over.
constexpr double SAVE_MAX_SECONDS = 30 * 60;

// How far a rendering is, to the page (a save runs in a worker of its
// own, which shows it as a bar).
EM_JS(void, report_render_progress, (double done, double total), {
  if (Module.onRenderProgress) Module.onRenderProgress(done, total);
});

}  // namespace

extern "C" {

// What the page does with a file named `name` that starts with the `n`
// bytes at `start` (at least the first 4 of a longer file): 0 open it as
// a song, 1 convert it as a score, 2 take it as the score's bank, 3 open
// it as a VGM file (or .vgz), told by its start whatever its name.
EMSCRIPTEN_KEEPALIVE int page_input_kind(const char* name, const uint8_t* start, int n) {
  return int(songinput::kind_by_start(name, start, size_t(n)));
}

// How much of a file of the kind the page reads: one byte more than the
// host reads of it, so that a longer one is told as too long, as the
// host tells it.
EMSCRIPTEN_KEEPALIVE double page_read_bytes(int kind) {
  return double(songinput::read_bound(songinput::InputKind(kind))) + 1;
}

// rolconv on the score file and the bank read by page_bank_add (bank 0:
// no bank, which cannot be opened): prints what rolconv prints, writes the
// song file to `out` when rolconv would have created it, and returns
// rolconv's exit status. The page reads at most page_read_bytes(1) bytes
// of a score; `score_length` is the whole file's, which alone decides the
// failure of a longer one.
EMSCRIPTEN_KEEPALIVE int page_convert(const char* score, int bank, const char* out,
                                      double score_length) {
  memory_files files;
  files.score = read_module_file(score).value_or(std::vector<uint8_t>{});
  if (score_length > double(files.score.size())) {
    const char* failure = score_length > double(0xFFFFFFFFu)
                              ? MSG_ERROR_READING_ROL
                              : score_size_failure(uint32_t(score_length));
    std::fputs(failure, stdout);
    std::fflush(stdout);
    return STATUS_FAILED;
  }
  if (bank) {
    files.bank.emplace();
    files.bank_reader = web::read_bank;
  }
  const memory_conversion result = convert_in_memory(files);
  std::fputs(result.printed.c_str(), stdout);
  std::fflush(stdout);
  if (result.output_created) write_module_file(out, result.song);
  return result.status;
}

// scrtool info FILE: prints the summary, listing and verdict; returns its
// exit status (0 valid, 1 invalid, 2 unreadable or over its bound).
EMSCRIPTEN_KEEPALIVE int page_info(const char* path) {
  const songinput::InputFile file = songinput::read_any_input(path);
  if (!file.readable) return failed("info", file.error, UNREADABLE);
  const bool valid = songinput::print_input_info(path, file, false);
  return flushed(file.too_long ? UNREADABLE : valid ? DONE : INVALID);
}

// scrtool export FILE OUT: the MIDI file of one pass; returns its exit
// status.
EMSCRIPTEN_KEEPALIVE int page_export_midi(const char* song, const char* out) {
  const songinput::InputFile file = songinput::read_song_input(song);
  if (!file.readable) return failed("export", file.error, UNREADABLE);
  if (!file.loadable) return failed("export", file.error, file.too_long ? UNREADABLE : INVALID);
  const songtimeline::Timeline t =
      songtimeline::build(file.bytes.data(), file.bytes.size(), SCRPLAY_LOOP_GAP, 1);
  if (!write_module_file(out, midiexport::export_midi(t, hostio::base_name(song))))
    return failed("export", std::string("cannot write ") + out, UNREADABLE);
  return flushed(DONE);
}

// What the player prints when it cannot load a song.
EMSCRIPTEN_KEEPALIVE const char* page_load_failed_text() { return SCRPLAY_LOAD_FAILED_TEXT; }

// The colour of a voice's bars, 0xRRGGBB.
EMSCRIPTEN_KEEPALIVE uint32_t page_voice_colour(int voice) {
  const pianoroll::Colour c = pianoroll::voice_colour(voice);
  return uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b;
}

// The name of a voice in a song of the mode: "bass drum", ... for the
// percussion voices of rhythm mode, "" for the others.
EMSCRIPTEN_KEEPALIVE const char* page_percussion_name(int rhythm, int voice) {
  songtimeline::Timeline t;
  t.rhythm = rhythm != 0;
  const char* name = songtimeline::percussion_name(t, voice);
  return name ? name : "";
}

// One pass of the song's timeline laid out `width` pixels wide; returns
// the number of words (0 if the player would not load the song), which
// page_timeline_words() then points at.
EMSCRIPTEN_KEEPALIVE int page_timeline(const char* song, int width) {
  laid_out.clear();
  const songinput::InputFile file = songinput::read_song_input(song);
  if (!file.readable || !file.loadable) return 0;
  const songtimeline::Timeline t =
      songtimeline::build(file.bytes.data(), file.bytes.size(), SCRPLAY_LOOP_GAP, 1);
  const pianoroll::Layout l = pianoroll::lay_out(t, width);
  voice_labels.clear();
  for (int v = 0; v < songtimeline::voices_of(t); ++v)
    voice_labels.push_back(pianoroll::legend_label(t, v));
  const std::vector<pianoroll::InstrumentMark> marks = pianoroll::instrument_marks(t, l);
  laid_out.assign(HEADER_WORDS, 0);
  laid_out[at("width")] = l.width;
  laid_out[at("height")] = l.height;
  laid_out[at("notes")] = int32_t(t.notes.size());
  laid_out[at("marks")] = int32_t(marks.size());
  laid_out[at("rhythm")] = t.rhythm;
  laid_out[at("loops")] = t.loops;
  laid_out[at("passTicks")] = int32_t(t.pass_ticks);
  laid_out[at("endTicks")] = int32_t(t.end);
  laid_out[at("endRead")] = int32_t(t.end_read);
  laid_out[at("plotX")] = int32_t(l.plot_x);
  laid_out[at("plotW")] = int32_t(l.plot_w);
  laid_out[at("rollTop")] = l.roll_top;
  laid_out[at("rowHeight")] = l.row_height;
  laid_out[at("lowNote")] = l.low_note;
  laid_out[at("highNote")] = l.high_note;
  laid_out[at("lanesTop")] = l.lanes_top;
  laid_out[at("laneHeight")] = l.lane_height;
  laid_out[at("axisTop")] = l.axis_top;
  for (const songtimeline::Note& n : t.notes) {
    const pianoroll::Rect r = l.bar(t, n);
    laid_out.insert(laid_out.end(),  // NOTE_FIELDS
                    {r.x0, r.y0, r.x1, r.y1, n.voice, n.note, int32_t(n.on), int32_t(n.off)});
  }
  for (const pianoroll::InstrumentMark& m : marks)
    laid_out.insert(laid_out.end(), {int32_t(m.x), m.y, m.voice, m.index});  // MARK_FIELDS
  return int32_t(laid_out.size());
}

EMSCRIPTEN_KEEPALIVE const int32_t* page_timeline_words() { return laid_out.data(); }

// Voice `voice`'s legend label in the song last laid out, as scrtool draw
// writes it ("" for a voice it does not have).
EMSCRIPTEN_KEEPALIVE const char* page_voice_label(int voice) {
  return voice >= 0 && size_t(voice) < voice_labels.size() ? voice_labels[size_t(voice)].c_str()
                                                           : "";
}

// The names of the timeline's words, separated by spaces: of its header
// (record 0), of a note (1) and of a mark (2).
EMSCRIPTEN_KEEPALIVE const char* page_timeline_fields(int record) {
  static const std::string header = [] {
    std::string names;
    for (std::string_view name : HEADER) names += std::string(name) + " ";
    return names;
  }();
  return record == 0 ? header.c_str() : record == 1 ? NOTE_FIELDS : MARK_FIELDS;
}

// Chip samples in `passes` passes of the song (0 if it would not load).
EMSCRIPTEN_KEEPALIVE double page_pass_samples(const char* song, int passes) {
  const songinput::InputFile file = songinput::read_song_input(song);
  if (!file.readable || !file.loadable) return 0;
  return double(web::passes_end_samples(file.bytes.data(), file.bytes.size(), uint32_t(passes)));
}

// The song rendered to `out` as `scrtool render SONG OUT` renders it, a
// sound at the chip's own rate (`--rate native`): to a WAV file one pass,
// the voices of `muted` (a bit per voice) left out as `--mute` leaves
// them, to a VGM file its register writes, two passes and the loop when
// the stream provably repeats. Returns 0, or 1 with the reason printed.
EMSCRIPTEN_KEEPALIVE int page_render(const char* song, const char* out, int muted) {
  rendering::RenderSettings settings;
  settings.input_path = song;
  settings.out_path = out;
  settings.rate = audio::NATIVE_RATE;
  // Past 16 bits: a mask the settings' check refuses, not one cut short.
  settings.muted_voices = muted < 0 || muted > 0xFFFF ? 0xFFFF : uint16_t(muted);
  settings.progress = report_render_progress;
  const rendering::RenderOutcome outcome = rendering::render_song(settings);
  if (!outcome.ok) std::printf("%s\n", outcome.error.c_str());
  std::fflush(stdout);
  return outcome.ok ? 0 : 1;
}

// What the rhythm voices on one channel's operators share, for the legend.
EMSCRIPTEN_KEEPALIVE const char* page_shared_operators() { return rendering::SHARED_OPERATORS; }

// The longest pass, in seconds, that the page saves as a file.
EMSCRIPTEN_KEEPALIVE double page_save_max_seconds() { return SAVE_MAX_SECONDS; }

// The tick running after `samples` chip samples (fractional; negative
// before the first), and the sample at which tick `tick` begins.
EMSCRIPTEN_KEEPALIVE double page_tick_at_sample(double samples) {
  return web::tick_at_cycles(web::cycles_of_samples(uint64_t(samples)));
}
EMSCRIPTEN_KEEPALIVE double page_sample_of_tick(double tick) {
  return double(web::first_sample_of_tick(uint64_t(tick)));
}
EMSCRIPTEN_KEEPALIVE double page_seconds_of_samples(double samples) {
  return web::seconds_of_samples(uint64_t(samples));
}
// Seconds of one sequencer tick, for the roll's seconds scale.
EMSCRIPTEN_KEEPALIVE double page_tick_seconds() { return songtime::tick_seconds(); }

// The rate of the chip's own samples in a sound file, which the page's
// audio context runs at.
EMSCRIPTEN_KEEPALIVE double page_native_rate() {
  return audio::sound_shape(audio::NATIVE_RATE, 0).rate;
}

}  // extern "C"
