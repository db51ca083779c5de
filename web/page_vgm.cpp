// What the page's main thread asks of the C++ for a VGM file: the file
// read and checked by the VGM reader, a few lines about it, and the
// chip's samples as `scrtool render --rate native FILE.vgm` makes them,
// for the worklet to play and for a WAV file. The page gives the bytes
// already inflated when the file was gzipped (.vgz).
#include <emscripten/emscripten.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "chip/chip_rate.h"
#include "soundfiles/vgm_writer.h"
#include "vgmplay/vgm_player.h"
#include "vgmplay/vgm_reader.h"
#include "web/song_clock.h"
#include "web/wav_image.h"

namespace {

// The longest VGM the page plays: its samples are held whole, for the
// worklet (ten minutes are 60 MB).
constexpr double MAX_SECONDS = 600;

vgmplay::VgmStream stream_now;
std::vector<int16_t> samples_now;

double seconds_of_vgm(uint64_t vgm_samples) {
  return double(vgm_samples) / double(soundfiles::VGM_RATE);
}

}  // namespace

extern "C" {

// Reads the VGM file at `path` (named `name` in messages) as scrtool
// render reads it; prints what it holds, or why it cannot be played, in
// the words scrtool render uses, and returns 0 when it can be.
EMSCRIPTEN_KEEPALIVE int page_vgm_open(const char* path, const char* name) {
  stream_now = {};
  samples_now.clear();
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  std::string error;
  int status = 0;
  if (!vgmplay::read_vgm(bytes.data(), bytes.size(), stream_now, error)) {
    std::printf("%s: %s\n", name, error.c_str());
    status = 1;
  } else if (seconds_of_vgm(stream_now.length) > MAX_SECONDS) {
    std::printf("%s: lasts %.0f s; the page plays VGM files of up to %.0f s\n", name,
                seconds_of_vgm(stream_now.length), MAX_SECONDS);
    status = 1;
  } else {
    std::printf("file: %s, %zu bytes\nchip: YM3812, %zu register writes\nlength: %.2f s\n", name,
                bytes.size(), stream_now.writes.size(), seconds_of_vgm(stream_now.length));
    if (stream_now.looped)
      std::printf("loop: from %.2f s, played once\n", seconds_of_vgm(stream_now.loop_sample));
  }
  std::fflush(stdout);
  return status;
}

// The opened file's chip samples, the stream once through; returns how
// many, which page_vgm_sample_data() then points at.
EMSCRIPTEN_KEEPALIVE double page_vgm_render() {
  samples_now.clear();
  samples_now.reserve(size_t(vgmplay::played_length(stream_now, 1)));
  vgmplay::play_vgm(stream_now, 1, [](const int16_t* s, size_t n) {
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

}  // extern "C"
