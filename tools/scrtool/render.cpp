// scrtool render: plays a song file as the host scrplay would and writes
// the result to a file instead of the sound device: WAV or FLAC sound at a
// chosen rate, or the chip's register stream as VGM, by OUT's extension or
// --type (WAV for standard output, -, unless --type names another). A
// progress bar goes to standard error when that is a terminal (not with
// -q); -v first shows the settings in use. --mute and --solo leave voices
// out of the chip's sum, --stems writes each voice alone to a file of its
// own (rendering/voices.h), for sound output only.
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

#include "audio/chip_sound.h"
#include "rendering/chip_sound_output.h"
#include "rendering/song_render.h"
#include "rendering/vgm_render.h"
#include "rendering/voices.h"
#include "songdata/song_format.h"
#include "songinput/input_file.h"
#include "songinput/song_check.h"
#include "songtime/limits.h"
#include "tools/scrtool/progress_bar.h"
#include "tools/scrtool/shared_options.h"
#include "tools/scrtool/song_command.h"
#include "tools/scrtool/subcommand.h"
#include "tools/scrtool/voice_options.h"

namespace scrtool {

namespace song_check = songinput::song_check;

namespace {

// What render's options set.
struct RenderOptions {
  std::optional<double> seconds;
  std::optional<long long> loops;
  std::optional<double> fade;
  std::optional<OptionValue> rate;  // a number, or "native"
  std::optional<std::string> type;
  std::optional<std::string> title;
  bool dac = false;
  std::optional<uint32_t> mute;  // a bit per voice
  std::optional<uint32_t> solo;
  bool stems = false;
  bool quiet = false;
  bool verbose = false;
};

int render_run(const RenderOptions& o, const std::vector<std::string>& operands);

}  // namespace

const Subcommand render_command = Command<RenderOptions>{
    .name = "render",
    .summary = "render a song to a WAV, FLAC or VGM file exactly as the player plays it",
    .operands = "FILE OUT",
    .operand_files = {"scr vgm vgz", "wav flac vgm"},
    .details =
        [] {
          static const std::string details =
              "Renders FILE to OUT: .wav or .flac (16-bit mono sound) or .vgm (the YM3812's\n"
              "register stream, with a loop point where the stream provably repeats). OUT '-'\n"
              "writes to standard output, as WAV unless --type names another format. Without\n"
              "--seconds or --loops one pass is rendered: to the end event plus the 30-tick\n"
              "loop gap (a VGM whose stream repeats holds two passes, looping at the second).\n"
              "A FILE that is a VGM file (or .vgz), whatever its name, is played into a .wav\n"
              "or .flac file.\n\n" +
              voices_details(true);
          return details.c_str();
        }(),
    .options =
        {
            seconds_option<RenderOptions>("render S seconds"),
            loops_option<RenderOptions>("render N whole passes, loop gap included"),
            bind({.name = "fade",
                  .value = "S",
                  .help = "WAV/FLAC: fade out linearly over the last S seconds",
                  .kind = ValueKind::seconds,
                  .high = songtime::MAX_SECONDS},
                 &RenderOptions::fade),
            bind({.name = "rate",
                  .value = "R",
                  .help = "WAV/FLAC: R Hz",
                  .kind = ValueKind::whole,
                  .low = songtime::MIN_RATE,
                  .high = songtime::MAX_RATE,
                  .words = {"native"},
                  .default_value = "44100"},
                 &RenderOptions::rate),
            bind({.name = "type",
                  .value = "T",
                  .help = "the output format",
                  .kind = ValueKind::choice,
                  .words = {"wav", "flac", "vgm"},
                  .default_value = "by OUT's extension, wav for -"},
                 &RenderOptions::type),
            bind({.name = "title",
                  .value = "TEXT",
                  .help = "the title tag",
                  .kind = ValueKind::text,
                  .default_value = "FILE's name without its extension"},
                 &RenderOptions::title),
            bind({.name = "dac", .help = "WAV/FLAC: round the output as the chip's DAC does"},
                 &RenderOptions::dac),
            mute_option<RenderOptions>("WAV/FLAC: leave the voices LIST out of the chip's sum"),
            solo_option<RenderOptions>("WAV/FLAC: sound only the voices LIST"),
            bind({.name = "stems",
                  .help = "WAV/FLAC: one file per voice instead of OUT, OUT-voiceN.EXT"},
                 &RenderOptions::stems),
            quiet_option<RenderOptions>(),
            verbose_option<RenderOptions>(),
        },
    .min_operands = 2,
    .max_operands = 2,
    .run = render_run,
};

namespace {

using rendering::SettingsFault;

int status_of(rendering::RenderFailure failure) {
  switch (failure) {
    case rendering::RenderFailure::none: return EXIT_DONE;
    case rendering::RenderFailure::settings:
    case rendering::RenderFailure::input:
    case rendering::RenderFailure::output: return EXIT_USAGE;
    default: return EXIT_INVALID;
  }
}

// What the rendering library says is wrong with the settings, in the
// words of the options that set them.
std::string flag_message(const rendering::RenderOutcome& outcome,
                         const rendering::RenderSettings& settings) {
  switch (outcome.fault) {
    case SettingsFault::output_kind:
      return "OUT must end in .wav, .flac or .vgm, or give --type: " + settings.out_path;
    case SettingsFault::fade_on_vgm: return "--fade does not apply to VGM output";
    case SettingsFault::dac_on_vgm: return "--dac does not apply to VGM output";
    case SettingsFault::length_twice: return "give --seconds or --loops, not both";
    case SettingsFault::vgm_length:
      return "--seconds and --fade do not apply to a VGM file; --loops does";
    case SettingsFault::passes_too_long: return outcome.error + "; give --seconds";
    case SettingsFault::voices_on_vgm:
      return std::string(settings.stems ? "--stems" : "--mute and --solo") +
             " do not apply to VGM output";
    case SettingsFault::stems_to_stream: return "--stems writes files named after OUT: not -";
    case SettingsFault::no_stems:
      return "--stems: every voice FILE has is muted (a melodic song has voices 0-8)";
    default: return outcome.error;
  }
}

// Seconds as -v shows them ("2.5 s").
std::string seconds_text(double seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "%g s", seconds);
  return text;
}

// The length asked for, as -v shows it: a VGM file's in plays of its
// looped part, a song's in passes.
std::string length_text(const rendering::RenderSettings& settings, bool vgm_input) {
  if (settings.seconds > 0) return seconds_text(settings.seconds);
  const unsigned n = settings.loops > 0 ? settings.loops : 1;
  if (vgm_input)
    return "the looped part " + (n == 1 ? std::string("once") : std::to_string(n) + " times");
  return std::to_string(n) + (n == 1 ? " pass" : " passes") + ", loop gap included";
}

// -v: the settings in use, one per line.
void show_settings(const rendering::RenderSettings& settings, bool vgm_input) {
  // A VGM file may set rhythm mode at any time: all its voices count.
  const bool rhythm = vgm_input || settings.input[SONG_RHYTHM_FLAG] != 0;
  const uint16_t voices = rendering::voices_of_mode(rhythm);
  const std::string out = settings.out_path == "-" ? "standard output" : settings.out_path;
  const auto line = [](const std::string& text) {
    std::fprintf(stderr, "scrtool render: %s\n", text.c_str());
  };
  line("input: " + settings.input_path + (vgm_input ? ", a VGM file" : ", a song"));
  const bool sound = settings.kind != soundfiles::OutputKind::vgm;
  if (sound) {
    const audio::SoundShape shape = audio::sound_shape(settings.rate, 0);
    line("output: " + out + (settings.kind == soundfiles::OutputKind::flac ? ", FLAC" : ", WAV") +
         " at " + std::to_string(shape.rate) + " Hz" +
         (shape.native ? " (the chip's own rate)" : ""));
  } else {
    line("output: " + out + ", VGM (the chip's register writes)");
  }
  line("length: " + length_text(settings, vgm_input));
  if (sound) {
    line("fade: " + (settings.fade > 0 ? seconds_text(settings.fade) : std::string("none")));
    line(std::string("DAC rounding: ") + (settings.dac ? "on" : "off"));
    show_voices(render_command, voices, settings.muted_voices, rhythm,
                settings.muted_voices != 0 || settings.stems);
    if (settings.stems) {
      std::string stems;
      for (const rendering::Stem& stem :
           rendering::stems_of(settings.out_path, voices, settings.muted_voices))
        stems += (stems.empty() ? "" : ", ") + stem.path;
      line("stems: " + (stems.empty() ? std::string("none") : stems));
    }
  }
  line("title: " + rendering::title_for(settings.title, settings.input_path));
}

// Runs `render` with a progress bar on a terminal, and says why it failed.
int rendered(rendering::RenderSettings& settings, bool quiet,
             rendering::RenderOutcome (*render)(const rendering::RenderSettings&)) {
  const Subcommand& c = render_command;
  std::unique_ptr<ProgressBar> bar;
  if (!quiet && is_terminal(stderr)) {
    settings.progress = [&bar](double done, double total) {
      if (!bar) bar = std::make_unique<ProgressBar>(stderr, true, total);
      bar->update(done);
    };
  }
  const rendering::RenderOutcome outcome = render(settings);
  if (outcome.ok && bar) bar->finish();
  if (!outcome.ok) {
    if (bar) std::fputc('\n', stderr);
    return fail(c, status_of(outcome.failure), flag_message(outcome, settings));
  }
  return EXIT_DONE;
}

int render_song_input(rendering::RenderSettings& settings, bool quiet) {
  const Subcommand& c = render_command;
  // Neither a VGM file nor a song: its header or instrument table does not
  // keep the song format, so the player would read it as nothing it is.
  const song_check::Result check = song_check::check(settings.input.data(), settings.input.size());
  if (!check.valid && (check.broken.rule == song_check::Rule::rhythm_flag ||
                       check.broken.rule == song_check::Rule::layout))
    return fail(c, EXIT_INVALID,
                "cannot render " + settings.input_path +
                    ": neither a VGM file nor a song: invalid at offset " +
                    std::to_string(check.broken.offset) + ": " + check.broken.what + ": " +
                    song_check::rule_text(check.broken.rule));
  return rendered(settings, quiet, rendering::render_song);
}

int render_run(const RenderOptions& o, const std::vector<std::string>& operands) {
  const Subcommand& c = render_command;
  rendering::RenderSettings settings;
  settings.input_path = operands[0];
  settings.out_path = operands[1];
  settings.kind = soundfiles::output_kind(settings.out_path);
  if (o.type) {
    const soundfiles::OutputKind named = soundfiles::output_kind_named(*o.type);
    if (settings.kind != soundfiles::OutputKind::unknown && settings.kind != named) {
      return usage_error(
          c, "--type " + *o.type + " does not match the extension of " + settings.out_path);
    }
    settings.kind = named;
  } else if (settings.out_path == "-") {
    settings.kind = soundfiles::OutputKind::wav;
  }
  // Sound and register streams are no text: a terminal gets none of them.
  int status = 0;
  if (terminal_output(c, settings.out_path, status)) return status;
  if (o.rate && settings.kind == soundfiles::OutputKind::vgm)
    return usage_error(c, "--rate does not apply to VGM output");
  settings.seconds = o.seconds.value_or(0);
  settings.loops = unsigned(o.loops.value_or(0));
  settings.fade = o.fade.value_or(0);
  if (o.rate) settings.rate = o.rate->number ? int(*o.rate->number) : audio::NATIVE_RATE;
  if (o.title) settings.title = *o.title;
  settings.dac = o.dac;
  settings.muted_voices = muted_voices(o);
  settings.stems = o.stems;
  const rendering::RenderOutcome checked =
      rendering::check_settings(settings, rendering::output_kind_of(settings));
  if (checked.failure != rendering::RenderFailure::none)
    return usage_error(c, flag_message(checked, settings));

  // The input is read once, here; the renderings take its bytes.
  songinput::InputFile input = songinput::read_song_or_vgm(settings.input_path);
  if (!input.readable) return fail(c, EXIT_USAGE, input.error);
  // Opening OUT truncates it: the input must not be lost that way.
  if (output_is_input(c, settings.input_path, settings.out_path, status)) return status;
  for (unsigned v = 0; settings.stems && v < SONG_VOICES; ++v) {
    if (output_is_input(c, settings.input_path, rendering::stem_path(settings.out_path, v), status))
      return status;
  }
  if (!input.loadable) return fail(c, refusal_status(input), input.error);
  settings.input.swap(input.bytes);
  const bool vgm = input.kind == songinput::InputKind::vgm;
  if (o.verbose) show_settings(settings, vgm);
  return vgm ? rendered(settings, o.quiet, rendering::render_vgm)
             : render_song_input(settings, o.quiet);
}

}  // namespace

}  // namespace scrtool
