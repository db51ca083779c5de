// The one check of a rendering's settings.
#include "rendering/render_settings.h"

#include "rendering/voices.h"
#include "songtime/limits.h"

namespace rendering {

RenderOutcome render_failure(RenderFailure why, std::string error) {
  RenderOutcome outcome;
  outcome.failure = why;
  outcome.error = std::move(error);
  return outcome;
}

// Only passes_too_long is reported as a length failure; every other fault counts as one of the
// settings.
RenderOutcome settings_failure(SettingsFault fault, std::string error) {
  RenderOutcome outcome = render_failure(
      fault == SettingsFault::passes_too_long ? RenderFailure::length : RenderFailure::settings,
      std::move(error));
  outcome.fault = fault;
  return outcome;
}

soundfiles::OutputKind output_kind_of(const RenderSettings& settings) {
  return settings.kind != soundfiles::OutputKind::unknown
             ? settings.kind
             : soundfiles::output_kind(settings.out_path);
}

// The first fault found is the one reported, so the order matters: a VGM rendering with both a
// fade and the DAC's rounding is refused for the fade.
RenderOutcome check_settings(const RenderSettings& settings, soundfiles::OutputKind kind) {
  using F = SettingsFault;
  if (kind == soundfiles::OutputKind::unknown)
    return settings_failure(F::output_kind,
                            "output file must end in .wav, .flac or .vgm: " + settings.out_path);
  if (kind == soundfiles::OutputKind::vgm) {
    // A VGM file holds the chip's register writes: nothing of the sound.
    if (settings.fade > 0)
      return settings_failure(F::fade_on_vgm, "a fade applies to sound output, not to VGM");
    if (settings.dac)
      return settings_failure(F::dac_on_vgm,
                              "the DAC's rounding applies to sound output, not to VGM");
    if (settings.muted_voices != 0 || settings.stems)
      return settings_failure(F::voices_on_vgm,
                              "muted voices and stems apply to sound output, not to VGM, "
                              "which holds the register writes of every voice");
  }
  // Any bit above those of voices 0-10 is refused, for example 0x800, which would be voice 11.
  if (settings.muted_voices & ~ALL_VOICES)
    return settings_failure(F::voice_range, "a muted voice is past voice 10: voices are 0-10");
  if (settings.stems && settings.out_path == "-")
    return settings_failure(F::stems_to_stream,
                            "stems are files of their own, named after the output file: "
                            "not standard output");
  if (settings.seconds > 0 && settings.loops > 0)
    return settings_failure(F::length_twice, "a length is set both in seconds and in loops");
  // The rate is not looked at for VGM output, so one that no sound file takes does no harm there.
  if (kind != soundfiles::OutputKind::vgm) {
    const std::string bad_rate = audio::rate_error(settings.rate);
    if (!bad_rate.empty()) return settings_failure(F::rate, bad_rate);
  }
  // The comparisons are negated so that a NaN is refused too: it fails both <= and >=, while a
  // plain > or < would let it through. A fade longer than the rendering is not caught here, as the
  // length may depend on the song.
  if (!(settings.seconds <= songtime::MAX_SECONDS) || settings.loops > songtime::MAX_LOOPS ||
      !(settings.fade >= 0))
    return settings_failure(F::over_a_day, "at most a day (" +
                                               std::to_string(int(songtime::MAX_SECONDS)) +
                                               " seconds) can be rendered");
  // ok is still false in this outcome, so callers must test failure against none, not ok.
  return RenderOutcome{};
}

}  // namespace rendering
