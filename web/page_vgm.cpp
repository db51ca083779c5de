// What the page's main thread asks of the C++ for a VGM file (which
// scrtool info has already judged): the chip's samples as `scrtool render
// --rate native FILE.vgm` makes them, the stream once through, for the
// worklet to play and for a WAV file. The page gives the bytes already
// inflated when the file was gzipped (.vgz).
#include <emscripten/emscripten.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "vgmplay/vgm_player.h"
#include "vgmplay/vgm_reader.h"
#include "web/song_clock.h"
#include "web/wav_image.h"

namespace {

// The longest VGM file the page plays: its samples are held whole, for
// the worklet (ten minutes are 60 MB).
constexpr double MAX_SECONDS = 600;

std::vector<int16_t> samples_now;

}  // namespace

extern "C" {

// Renders the VGM file at `path`; returns how many samples, which
// page_vgm_sample_data() then points at: 0 when the reader or the player
// refuses the file, or it plays longer than MAX_SECONDS.
EMSCRIPTEN_KEEPALIVE double page_vgm_render(const char* path) {
  samples_now.clear();
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  vgmplay::VgmStream stream;
  std::string error;
  if (!vgmplay::read_vgm(bytes.data(), bytes.size(), stream, error)) return 0;
  if (!vgmplay::playing_refusal(stream, 1).empty()) return 0;
  const uint64_t length = vgmplay::played_length(stream, 1);
  if (web::seconds_of_samples(length) > MAX_SECONDS) return 0;
  samples_now.reserve(size_t(length));
  vgmplay::play_vgm(stream, 1, [](const int16_t* s, size_t n) {
    samples_now.insert(samples_now.end(), s, s + n);
    return true;
  });
  return double(samples_now.size());
}

EMSCRIPTEN_KEEPALIVE const int16_t* page_vgm_sample_data() { return samples_now.data(); }

// Those samples as a WAV file at the chip's own rate, titled `title`.
EMSCRIPTEN_KEEPALIVE int page_vgm_wav(const char* out, const char* title) {
  std::FILE* f = std::fopen(out, "wb");
  if (!f) return 1;
  const std::vector<uint8_t> header =
      web::wav_header(web::native_file_rate(), uint32_t(samples_now.size()), title);
  std::fwrite(header.data(), 1, header.size(), f);
  std::fwrite(samples_now.data(), sizeof(int16_t), samples_now.size(), f);
  return std::fclose(f) == 0 ? 0 : 1;
}

// The most seconds of a VGM file the page plays.
EMSCRIPTEN_KEEPALIVE double page_vgm_max_seconds() { return MAX_SECONDS; }

}  // extern "C"
