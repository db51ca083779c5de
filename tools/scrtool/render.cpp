// scrtool render: plays a song file as the host scrplay would and writes
// the result to a file instead of the sound device: WAV or FLAC sound at a
// chosen rate, or the chip's register stream as VGM, by OUT's extension or
// --type. A progress bar goes to standard error when that is a terminal.
//
// What is rendered is chosen by what the input holds, whatever its name:
// a VGM file ("Vgm ", or gzip for .vgz) is played through the chip core
// (rendering/vgm_render.h), anything else is a song file played on the
// song machine (rendering/song_render.h); a file that is neither is
// refused with the song check's verdict.
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "rendering/song_render.h"
#include "rendering/vgm_render.h"
#include "songinput/input_file.h"
#include "songinput/song_check.h"
#include "songtime/limits.h"
#include "tools/scrtool/progress_bar.h"
#include "tools/scrtool/song_command.h"
#include "tools/scrtool/subcommand.h"

namespace scrtool {

namespace song_check = songinput::song_check;

namespace {

int render_run(const Arguments& a);

}  // namespace

const Subcommand render_command{
    .name = "render",
    .summary = "render a song to a WAV, FLAC or VGM file exactly as the player plays it",
    .operands = "FILE OUT",
    .details =
        "Renders FILE to OUT: .wav or .flac (16-bit mono sound) or .vgm (the YM3812's\n"
        "register stream, with a loop point where the stream provably repeats). OUT '-'\n"
        "writes to standard output; --type then names the format. Without --seconds or\n"
        "--loops one pass is rendered: to the end event plus the 30-tick loop gap (a VGM\n"
        "whose stream repeats holds two passes, looping at the second). A FILE that is a\n"
        "VGM file (or .vgz), whatever its name, is played into a .wav or .flac file.\n",
    .options =
        {
            {.name = "seconds",
             .value = "S",
             .help = "render S seconds",
             .kind = ValueKind::seconds,
             .high = songtime::MAX_SECONDS},
            {.name = "loops",
             .value = "N",
             .help = "render N whole passes, loop gap included",
             .kind = ValueKind::whole,
             .low = 1,
             .high = songtime::MAX_LOOPS},
            {.name = "fade",
             .value = "S",
             .help = "WAV/FLAC: fade out linearly over the last S seconds",
             .kind = ValueKind::seconds,
             .high = songtime::MAX_SECONDS},
            {.name = "rate",
             .value = "R",
             .help = "WAV/FLAC: R Hz",
             .kind = ValueKind::whole,
             .low = songtime::MIN_RATE,
             .high = songtime::MAX_RATE,
             .words = {"native"},
             .default_value = "44100"},
            {.name = "type",
             .value = "T",
             .help = "the output format",
             .kind = ValueKind::choice,
             .words = {"wav", "flac", "vgm"},
             .default_value = "by OUT's extension"},
            {.name = "title",
             .value = "TEXT",
             .help = "the title tag",
             .kind = ValueKind::text,
             .default_value = "FILE's name without its extension"},
            {.name = "dac", .help = "WAV/FLAC: round the output as the chip's DAC does"},
        },
    .min_operands = 2,
    .max_operands = 2,
    .run = render_run,
};

namespace {

int status_of(rendering::RenderFailure failure) {
  switch (failure) {
    case rendering::RenderFailure::none: return EXIT_DONE;
    case rendering::RenderFailure::settings:
    case rendering::RenderFailure::input:
    case rendering::RenderFailure::output: return EXIT_USAGE;
    default: return EXIT_INVALID;
  }
}

// Runs `render` with a progress bar on a terminal, and says why it failed.
int rendered(rendering::RenderSettings& settings,
             rendering::RenderOutcome (*render)(const rendering::RenderSettings&)) {
  const Subcommand& c = render_command;
  std::unique_ptr<ProgressBar> bar;
  if (is_terminal(stderr)) {
    settings.progress = [&bar](double done, double total) {
      if (!bar) bar = std::make_unique<ProgressBar>(stderr, true, total);
      bar->update(done);
    };
  }
  const rendering::RenderOutcome outcome = render(settings);
  if (outcome.ok && bar) bar->finish();
  if (!outcome.ok) {
    if (bar) std::fputc('\n', stderr);
    return fail(c, status_of(outcome.failure), outcome.error);
  }
  return EXIT_DONE;
}

int render_song_input(rendering::RenderSettings& settings) {
  const Subcommand& c = render_command;
  // Neither a VGM file nor a song: its header or instrument table does not
  // keep the song format, so the player would read it as nothing it is.
  const song_check::Result check = song_check::check(settings.input.data(), settings.input.size());
  if (!check.valid && (check.broken.rule == song_check::Rule::rhythm_flag ||
                       check.broken.rule == song_check::Rule::layout))
    return fail(c, EXIT_INVALID,
                "cannot render " + settings.song_path +
                    ": neither a VGM file nor a song: invalid at offset " +
                    std::to_string(check.broken.offset) + ": " + check.broken.what + ": " +
                    song_check::rule_text(check.broken.rule));
  return rendered(settings, rendering::render_song);
}

int render_run(const Arguments& a) {
  const Subcommand& c = render_command;
  rendering::RenderSettings settings;
  settings.song_path = a.operands[0];
  settings.out_path = a.operands[1];
  settings.kind = soundfiles::output_kind(settings.out_path);
  if (a.has("type")) {
    const soundfiles::OutputKind named = soundfiles::output_kind_named(a.value("type"));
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
  for (const char* sound_only : {"rate", "fade", "dac"}) {
    if (vgm && a.has(sound_only))
      return usage_error(c, std::string("--") + sound_only + " does not apply to VGM output");
  }
  if (a.has("seconds") && a.has("loops"))
    return usage_error(c, "give --seconds or --loops, not both");
  settings.seconds = a.seconds("seconds", 0);
  settings.loops = unsigned(a.whole("loops", 0));
  settings.fade = a.seconds("fade", 0);
  if (a.has("rate"))
    settings.rate = a.value("rate") == "native" ? rendering::NATIVE_RATE : int(a.whole("rate", 0));
  if (a.has("title")) settings.title = a.value("title");
  settings.dac = a.has("dac");

  // The input is read once, here; the renderings take its bytes.
  songinput::InputFile input = songinput::read_song_or_vgm(settings.song_path);
  if (!input.readable) return fail(c, EXIT_USAGE, input.error);
  // Opening OUT truncates it: the input must not be lost that way.
  int status = 0;
  if (output_is_input(c, settings.song_path, settings.out_path, status)) return status;
  if (!input.loadable) return fail(c, EXIT_INVALID, "cannot render " + input.error);
  settings.input.swap(input.bytes);
  return input.kind == songinput::InputKind::vgm ? rendered(settings, rendering::render_vgm)
                                                 : render_song_input(settings);
}

}  // namespace

}  // namespace scrtool
