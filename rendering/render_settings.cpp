// The one check of a rendering's settings.
#include "rendering/render_settings.h"

#include "songtime/limits.h"

namespace rendering {

RenderOutcome render_failure(RenderFailure why, std::string error) {
  RenderOutcome outcome;
  outcome.failure = why;
  outcome.error = std::move(error);
  return outcome;
}

soundfiles::OutputKind output_kind_of(const RenderSettings& settings) {
  return settings.kind != soundfiles::OutputKind::unknown
             ? settings.kind
             : soundfiles::output_kind(settings.out_path);
}

RenderOutcome check_settings(const RenderSettings& settings, soundfiles::OutputKind kind) {
  if (kind == soundfiles::OutputKind::unknown)
    return render_failure(RenderFailure::settings,
                          "output file must end in .wav, .flac or .vgm: " + settings.out_path);
  if (kind != soundfiles::OutputKind::vgm) {
    const std::string bad_rate = audio::rate_error(settings.rate);
    if (!bad_rate.empty()) return render_failure(RenderFailure::settings, bad_rate);
  }
  if (!(settings.seconds <= songtime::MAX_SECONDS) || settings.loops > songtime::MAX_LOOPS ||
      !(settings.fade >= 0))
    return render_failure(RenderFailure::settings, "at most a day (" +
                                                       std::to_string(int(songtime::MAX_SECONDS)) +
                                                       " seconds) can be rendered");
  if (settings.seconds > 0 && settings.loops > 0)
    return render_failure(RenderFailure::settings,
                          "give a length in seconds or in loops, not both");
  return RenderOutcome{};
}

}  // namespace rendering
