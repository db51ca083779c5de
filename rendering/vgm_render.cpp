// A VGM file into the one sound output.
#include "rendering/vgm_render.h"

#include "rendering/chip_sound_output.h"
#include "rendering/voices.h"
#include "songtime/limits.h"
#include "songtime/song_time.h"
#include "vgmplay/vgm_input.h"
#include "vgmplay/vgm_player.h"

namespace rendering {

using soundfiles::OutputKind;

// Turns a VGM file into sound: the settings are checked before the file is touched, then the bytes
// are loaded, unpacked and parsed into a stream. The stream's playing time is vetted and measured,
// and a callback given to render_sound_files plays it into a ChipSoundOutput. Each stage returns
// its own failure, so a later one can count on what the earlier ones settled.
hostio::FileBytes read_vgm_file(const std::string& path) {
  return hostio::read_file(path, songtime::MAX_VGM_BYTES);
}

RenderOutcome render_vgm(const RenderSettings& settings) {
  const OutputKind kind = output_kind_of(settings);
  if (kind != OutputKind::wav && kind != OutputKind::flac)
    return settings_failure(SettingsFault::vgm_to_vgm,
                            "a VGM file renders to .wav or .flac only: " + settings.out_path);
  if (const RenderOutcome bad = check_settings(settings, kind); bad.failure != RenderFailure::none)
    return bad;
  if (settings.seconds > 0 || settings.fade > 0)
    return settings_failure(SettingsFault::vgm_length,
                            "a VGM file is rendered by its loops: a length in seconds or a fade "
                            "does not apply to it");
  const unsigned loops = settings.loops > 0 ? settings.loops : 1;

  std::vector<uint8_t> read;  // the file, when it is read here
  if (settings.input.empty()) {
    hostio::FileBytes file = read_vgm_file(settings.input_path);
    if (!file.opened) return render_failure(RenderFailure::input, file.error);
    if (file.too_long)
      return render_failure(RenderFailure::song, vgmplay::too_large_message(
                                                     settings.input_path, songtime::MAX_VGM_BYTES));
    read.swap(file.bytes);
  }
  std::string error;
  std::vector<uint8_t> unpacked;
  // The bytes come from settings.input when the caller supplied them, else from the read above. A
  // null result means failure, with the reason in `error`; `unpacked` is declared outside the call
  // because the result is used after it.
  const std::vector<uint8_t>* bytes = vgmplay::unpack_vgm(
      settings.input.empty() ? read : settings.input, songtime::MAX_VGM_BYTES, unpacked, error);
  if (!bytes) return render_failure(RenderFailure::song, settings.input_path + ": " + error);
  vgmplay::VgmStream stream;
  if (!vgmplay::read_vgm(bytes->data(), bytes->size(), stream, error))
    return render_failure(RenderFailure::song, settings.input_path + ": " + error);
  const std::string refusal = vgmplay::playing_refusal(stream, loops);
  if (!refusal.empty()) return render_failure(RenderFailure::length, refusal);

  const uint64_t chip_samples = vgmplay::played_length(stream, loops);
  // One cycle count serves as the length given to the output, the total in seconds and the
  // reported outcome, so the three agree.
  const uint64_t end = songtime::cycles_of_chip_samples(chip_samples);
  const double total = songtime::seconds_of(end);
  return render_sound_files(
      settings, ALL_VOICES, total,
      [&](soundfiles::OutputFile& out, uint16_t muted,
          const std::function<void(double)>& progress) {
        // The output, the sample count and the flag are made anew in each call of the callback, so
        // one file's progress or failure does not carry over into another's.
        ChipSoundOutput sound;
        if (!sound.open(out, kind, settings.rate, end, 0,
                        title_for(settings.title, settings.input_path)))
          return sound.failure();
        uint64_t done = 0;
        bool ok = true;
        vgmplay::play_vgm(
            stream, loops,
            [&](const int16_t* samples, size_t n) {
              ok = sound.put(samples, n);
              done += n;
              progress(songtime::seconds_of(songtime::cycles_of_chip_samples(done)));
              // Returning false asks the player to stop, after a failed write or once the output
              // is full; a full output is not a failure, since `ok` stays true.
              return ok && !sound.full();
            },
            settings.dac, muted);
        // After a failed write close() is skipped, and the failure is taken from the output as the
        // write left it.
        if (!ok || !sound.close()) return sound.failure();
        return sound.outcome(end);
      });
}

}  // namespace rendering
