// scrtool render: plays a song file as the host scrplay would and writes
// the result to a file instead of the sound device: WAV or FLAC sound at a
// chosen rate, or the chip's register stream as VGM, by OUT's extension or
// --type. A progress bar goes to standard error when that is a terminal.
//
// What is rendered is chosen by the input's kind, from its extension: a
// song file is played on the song machine (rendering/song_render.h), a
// .vgm file through the chip core (render_vgm.h).
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "rendering/song_render.h"
#include "tools/scrtool/numbers.h"
#include "tools/scrtool/progress_bar.h"
#include "tools/scrtool/render_vgm.h"
#include "tools/scrtool/song_bytes.h"
#include "tools/scrtool/subcommand.h"

namespace scrtool {

namespace {

int render_run(const Arguments& a);

}  // namespace

const Subcommand render_command{
    "render",
    "render a song to a WAV, FLAC or VGM file exactly as the player plays it",
    "FILE OUT",
    "Renders FILE to OUT: .wav or .flac (16-bit mono sound) or .vgm (the YM3812's\n"
    "register stream, with a loop point where the stream provably repeats). OUT '-'\n"
    "writes to standard output; --type then names the format. Without --seconds or\n"
    "--loops one pass is rendered: to the end event plus the 30-tick loop gap (a VGM\n"
    "whose stream repeats holds two passes, looping at the second).\n",
    {
        {"seconds", "S", "render S seconds, above 0 and at most 86400"},
        {"loops", "N", "render N whole passes, loop gap included, 1 to 10000"},
        {"fade", "S", "WAV/FLAC: fade out linearly over the last S seconds"},
        {"rate", "R", "WAV/FLAC: R Hz, 1000 to 384000 (default 44100), or 'native'"},
        {"type", "T", "the output format, wav, flac or vgm (default: by OUT's extension)"},
        {"title", "TEXT", "the title tag (default: FILE's name without its extension)"},
        {"dac", nullptr, "FILE.vgm: round the output as the chip's DAC does"},
    },
    2,
    2,
    render_run,
};

namespace {

enum class InputKind { song, vgm };

// The input's kind by its extension: .vgm, or else a song file.
InputKind input_kind(const std::string& path) {
  return is_vgm_path(path) ? InputKind::vgm : InputKind::song;
}

int status_of(rendering::RenderFailure failure) {
  switch (failure) {
    case rendering::RenderFailure::none: return EXIT_DONE;
    case rendering::RenderFailure::settings:
    case rendering::RenderFailure::output: return EXIT_USAGE;
    default: return EXIT_INVALID;
  }
}

// True when `out` names the file at `in` (hard links included).
bool same_file(const std::string& in, const std::string& out) {
  struct stat a {
  }, b{};
  return out != "-" && ::stat(in.c_str(), &a) == 0 && ::stat(out.c_str(), &b) == 0 &&
         a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

int render_song_file(rendering::RenderSettings& settings) {
  const Subcommand& c = render_command;
  const SongFile song = read_song_file(settings.song_path);
  if (!song.readable) return fail(c, EXIT_USAGE, song.error);
  // Opening OUT truncates it: the song must not be lost that way.
  if (same_file(settings.song_path, settings.out_path))
    return usage_error(c, "OUT " + settings.out_path + " is FILE itself");
  if (!song.loadable) return fail(c, EXIT_INVALID, "cannot render " + song.error);
  std::unique_ptr<scrtool::ProgressBar> bar;
  if (scrtool::is_terminal(stderr)) {
    settings.progress = [&bar](double done, double total) {
      if (!bar) bar = std::make_unique<scrtool::ProgressBar>(stderr, true, total);
      bar->update(done);
    };
  }
  const rendering::RenderOutcome outcome = rendering::render_song(settings);
  if (outcome.ok && bar) bar->finish();
  if (!outcome.ok) {
    if (bar) std::fputc('\n', stderr);
    return fail(c, status_of(outcome.failure), outcome.error);
  }
  return EXIT_DONE;
}

int render_run(const Arguments& a) {
  const Subcommand& c = render_command;
  rendering::RenderSettings settings;
  settings.song_path = a.operands[0];
  settings.out_path = a.operands[1];
  settings.kind = soundfiles::output_kind(settings.out_path);
  if (a.has("type")) {
    const soundfiles::OutputKind named = soundfiles::output_kind_named(a.value("type"));
    if (named == soundfiles::OutputKind::unknown)
      return usage_error(c, "--type takes wav, flac or vgm");
    if (settings.kind != soundfiles::OutputKind::unknown && settings.kind != named) {
      return usage_error(
          c, "--type " + a.value("type") + " does not match the extension of " + settings.out_path);
    }
    settings.kind = named;
  }
  // Sound and register streams are no text: a terminal gets none of them.
  if (settings.out_path == "-" && ::isatty(STDOUT_FILENO) == 1)
    return usage_error(c, "standard output is a terminal: redirect it, or give OUT a file name");
  if (settings.kind == soundfiles::OutputKind::unknown) {
    return usage_error(
        c, settings.out_path == "-"
               ? "give --type wav, flac or vgm for standard output"
               : "OUT must end in .wav, .flac or .vgm, or give --type: " + settings.out_path);
  }
  const bool vgm = settings.kind == soundfiles::OutputKind::vgm;
  for (const char* sound_only : {"rate", "fade"}) {
    if (vgm && a.has(sound_only))
      return usage_error(c, std::string("--") + sound_only + " does not apply to VGM output");
  }
  if (a.has("seconds") && a.has("loops"))
    return usage_error(c, "give --seconds or --loops, not both");
  if (a.has("seconds")) {
    const auto s = parse_seconds(a.value("seconds"), rendering::MAX_RENDER_SECONDS);
    if (!s) return usage_error(c, "--seconds takes a number of seconds above 0 and at most 86400");
    settings.seconds = *s;
  }
  if (a.has("loops")) {
    const auto n = parse_integer(a.value("loops"), 1, rendering::MAX_RENDER_LOOPS);
    if (!n) return usage_error(c, "--loops takes a whole number from 1 to 10000");
    settings.loops = unsigned(*n);
  }
  if (a.has("fade")) {
    const auto s = parse_seconds(a.value("fade"), rendering::MAX_RENDER_SECONDS);
    if (!s) return usage_error(c, "--fade takes a number of seconds above 0 and at most 86400");
    settings.fade = *s;
  }
  if (a.has("rate")) {
    if (a.value("rate") == "native") {
      settings.rate = 0;
    } else {
      const auto r =
          parse_integer(a.value("rate"), rendering::MIN_RENDER_RATE, rendering::MAX_RENDER_RATE);
      if (!r)
        return usage_error(c, "--rate takes a whole number of Hz from 1000 to 384000, or native");
      settings.rate = int(*r);
    }
  }
  if (a.has("title")) settings.title = a.value("title");
  switch (input_kind(settings.song_path)) {
    case InputKind::song: return render_song_file(settings);
    case InputKind::vgm: return render_vgm_input(c, settings, a.has("dac"));
  }
  return EXIT_USAGE;
}

}  // namespace

}  // namespace scrtool
