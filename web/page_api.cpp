// What the page's main thread asks of the C++: the converter's core on a
// score and bank, scrtool's info and export on a song, the song timeline
// laid out as scrtool draw lays it, the voices' colours, and the song
// rendered into a WAV or VGM file by scrtool render's own code. Files live in the
// module's memory file system; text goes to standard output, which the
// page collects line by line.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "audio/chip_sound.h"
#include "converter/convert_song.h"
#include "converter/converter_core.h"
#include "converter/messages.h"
#include "player/startup.h"
#include "rendering/song_render.h"
#include "songtime/song_time.h"
#include "tools/pianoroll/piano_roll.h"
#include "tools/scrtool/song_bytes.h"
#include "tools/scrtool/subcommand.h"
#include "tools/songtimeline/song_timeline.h"
#include "web/song_clock.h"

namespace {

std::optional<std::vector<uint8_t>> read_file(const char* path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

bool write_file(const char* path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

// Runs a scrtool subcommand on its operands, as the tool's command line
// would, with standard output flushed for the page.
int run_scrtool(const scrtool::Subcommand& command, std::vector<std::string> operands) {
  scrtool::Arguments arguments;
  arguments.operands = std::move(operands);
  const int status = command.run(arguments);
  std::fflush(stdout);
  std::fflush(stderr);
  return status;
}

// The laid-out timeline handed to the page, as 32-bit words: HEADER_WORDS
// of header (the Header fields in order), then NOTE_WORDS per note, then
// MARK_WORDS per instrument mark.
enum Header : int32_t {
  H_WIDTH,
  H_HEIGHT,
  H_NOTES,
  H_MARKS,
  H_RHYTHM,
  H_LOOPS,
  H_PASS_TICKS,
  H_END_TICKS,
  H_END_READ,
  H_PLOT_X,
  H_PLOT_W,
  H_ROLL_TOP,
  H_ROW_HEIGHT,
  H_LOW_NOTE,
  H_HIGH_NOTE,
  H_LANES_TOP,
  H_LANE_HEIGHT,
  H_AXIS_TOP,
  HEADER_WORDS
};
// A note (NOTE_WORDS): x0, y0, x1, y1 of its bar, voice, note, key-on
// tick, end tick. A mark (MARK_WORDS): x, y of its tip, voice, instrument
// index. page.js reads them in this order.

std::vector<int32_t> laid_out;

}  // namespace

extern "C" {

// How much of a file the page reads, by kind (0 song, 1 score, 2 bank,
// 3 VGM, inflated or not): one byte more than scrtool info reads of a
// song, so that a longer one is told as too long; the most a score can
// hold, since a longer one fails by its length alone; of a bank, more
// than any with 16-bit counts needs (a bank's offsets beyond it read as
// its end); of a VGM file, far more than the longest the page plays.
EMSCRIPTEN_KEEPALIVE double page_read_limit(int kind) {
  constexpr double LIMITS[] = {scrtool::SONG_FILE_READ_LIMIT + 1, 0x10000, 16 << 20, 64 << 20};
  return kind >= 0 && kind < 4 ? LIMITS[kind] : 0;
}

// rolconv on the score and bank files (bank "": it cannot be opened):
// prints what rolconv prints, writes the song file to `out` when rolconv
// would have created it, and returns rolconv's exit status. The page reads
// at most page_read_limit(1) bytes of a score; `score_length` is the whole
// file's, which alone decides the failure of a longer one.
EMSCRIPTEN_KEEPALIVE int page_convert(const char* score, const char* bank, const char* out,
                                      double score_length) {
  memory_files files;
  files.score = read_file(score).value_or(std::vector<uint8_t>{});
  if (score_length > double(files.score.size())) {
    const char* failure = score_length > double(0xFFFFFFFFu)
                              ? MSG_ERROR_READING_ROL
                              : score_size_failure(uint32_t(score_length));
    std::fputs(failure, stdout);
    std::fflush(stdout);
    return STATUS_FAILED;
  }
  if (*bank) files.bank = read_file(bank);
  const memory_conversion result = convert_in_memory(files);
  std::fputs(result.printed.c_str(), stdout);
  std::fflush(stdout);
  if (result.output_created) write_file(out, result.song);
  return result.status;
}

// scrtool info FILE: prints the summary, listing and verdict; returns its
// exit status (0 valid, 1 invalid, 2 unreadable).
EMSCRIPTEN_KEEPALIVE int page_info(const char* song) {
  return run_scrtool(scrtool::info_command, {song});
}

// scrtool export FILE OUT: the MIDI file; returns its exit status.
EMSCRIPTEN_KEEPALIVE int page_export_midi(const char* song, const char* out) {
  return run_scrtool(scrtool::export_command, {song, out});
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
  const scrtool::SongFile file = scrtool::read_song_file(song);
  if (!file.readable || !file.loadable) return 0;
  const songtimeline::Timeline t =
      songtimeline::build(file.bytes.data(), file.bytes.size(), SCRPLAY_LOOP_GAP, 1);
  const pianoroll::Layout l = pianoroll::lay_out(t, width);
  const std::vector<pianoroll::InstrumentMark> marks = pianoroll::instrument_marks(t, l);
  laid_out.assign(HEADER_WORDS, 0);
  laid_out[H_WIDTH] = l.width;
  laid_out[H_HEIGHT] = l.height;
  laid_out[H_NOTES] = int32_t(t.notes.size());
  laid_out[H_MARKS] = int32_t(marks.size());
  laid_out[H_RHYTHM] = t.rhythm;
  laid_out[H_LOOPS] = t.loops;
  laid_out[H_PASS_TICKS] = int32_t(t.pass_ticks);
  laid_out[H_END_TICKS] = int32_t(t.end);
  laid_out[H_END_READ] = int32_t(t.end_read);
  laid_out[H_PLOT_X] = int32_t(l.plot_x);
  laid_out[H_PLOT_W] = int32_t(l.plot_w);
  laid_out[H_ROLL_TOP] = l.roll_top;
  laid_out[H_ROW_HEIGHT] = l.row_height;
  laid_out[H_LOW_NOTE] = l.low_note;
  laid_out[H_HIGH_NOTE] = l.high_note;
  laid_out[H_LANES_TOP] = l.lanes_top;
  laid_out[H_LANE_HEIGHT] = l.lane_height;
  laid_out[H_AXIS_TOP] = l.axis_top;
  for (const songtimeline::Note& n : t.notes) {
    const pianoroll::Rect r = l.bar(t, n);
    laid_out.insert(laid_out.end(),
                    {r.x0, r.y0, r.x1, r.y1, n.voice, n.note, int32_t(n.on), int32_t(n.off)});
  }
  for (const pianoroll::InstrumentMark& m : marks)
    laid_out.insert(laid_out.end(), {int32_t(m.x), m.y, m.voice, m.index});
  return int32_t(laid_out.size());
}

EMSCRIPTEN_KEEPALIVE const int32_t* page_timeline_words() { return laid_out.data(); }

// Chip samples in `passes` passes of the song (0 if it would not load).
EMSCRIPTEN_KEEPALIVE double page_pass_samples(const char* song, int passes) {
  const scrtool::SongFile file = scrtool::read_song_file(song);
  if (!file.readable || !file.loadable) return 0;
  return double(web::passes_end_samples(file.bytes.data(), file.bytes.size(), uint32_t(passes)));
}

// The song rendered to `out` as `scrtool render SONG OUT` renders it, a
// sound at the chip's own rate (`--rate native`): to a WAV file one pass,
// to a VGM file its register writes, two passes and the loop when the
// stream provably repeats. Returns 0, or 1 with the reason printed.
EMSCRIPTEN_KEEPALIVE int page_render(const char* song, const char* out) {
  rendering::RenderSettings settings;
  settings.input_path = song;
  settings.out_path = out;
  settings.rate = audio::NATIVE_RATE;
  const rendering::RenderOutcome outcome = rendering::render_song(settings);
  if (!outcome.ok) std::printf("%s\n", outcome.error.c_str());
  std::fflush(stdout);
  return outcome.ok ? 0 : 1;
}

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
