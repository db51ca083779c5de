// What the page's main thread asks of the C++ for a VGM file (which info
// has already judged): the file rendered to a WAV file as
// `scrtool render --rate native FILE.vgm OUT.wav` renders it, the stream
// once through. The page plays that file's samples in the worklet and
// saves the file itself. A gzipped file (.vgz) is inflated here, by the
// host's rules (vgmplay/vgm_input.h).
#include <emscripten/emscripten.h>

#include <string>

#include "audio/chip_sound.h"
#include "hostio/read_file.h"
#include "rendering/vgm_render.h"
#include "songtime/limits.h"
#include "songtime/song_time.h"
#include "vgmplay/vgm_input.h"
#include "vgmplay/vgm_player.h"
#include "vgmplay/vgm_reader.h"

extern "C" {

// Renders the VGM file at `path` to the WAV file `out`; returns how many
// frames it holds: 0 when the reader or the player refuses the file, or
// it plays longer than songtime::MAX_PAGE_VGM_SECONDS.
EMSCRIPTEN_KEEPALIVE double page_vgm_render(const char* path, const char* out) {
  hostio::FileBytes file = rendering::read_vgm_file(path);
  if (!file.opened || file.too_long) return 0;
  std::string error;
  std::vector<uint8_t> unpacked;
  const std::vector<uint8_t>* bytes =
      vgmplay::unpack_vgm(file.bytes, songtime::MAX_VGM_BYTES, unpacked, error);
  if (!bytes) return 0;
  vgmplay::VgmStream stream;
  if (!vgmplay::read_vgm(bytes->data(), bytes->size(), stream, error)) return 0;
  if (!vgmplay::playing_refusal(stream, 1).empty()) return 0;
  const uint64_t length = vgmplay::played_length(stream, 1);
  if (songtime::seconds_of(songtime::cycles_of_chip_samples(length)) >
      songtime::MAX_PAGE_VGM_SECONDS)
    return 0;
  rendering::RenderSettings settings;
  settings.input_path = path;
  settings.input = std::move(file.bytes);
  settings.out_path = out;
  settings.rate = audio::NATIVE_RATE;
  const rendering::RenderOutcome outcome = rendering::render_vgm(settings);
  return outcome.ok ? double(outcome.frames) : 0;
}

// The most seconds of a VGM file the page plays.
EMSCRIPTEN_KEEPALIVE double page_vgm_max_seconds() { return songtime::MAX_PAGE_VGM_SECONDS; }

}  // extern "C"
