// A VGM input as scrtool render and info take it: unpacked when it is gzip
// (.vgz), checked whole by the reader, and, when it checks out, walked
// again by the cursor, its tag read and a bounded stretch of it played
// through the chip core and the one sound output. Properties: the cursor
// finds exactly the writes and loop the check counted, in time order
// within the stream's length; the tag's strings are valid UTF-8; the
// player makes the samples it promises (the sound output exactly its
// frames); a refused input says why.
#include "vgmplay/vgm_input.h"

#include <algorithm>
#include <string>
#include <vector>

#include "audio/chip_sound.h"
#include "fuzz/inputs/fuzz_inputs.h"
#include "hostio/utf8.h"
#include "songtime/limits.h"
#include "songtime/song_time.h"
#include "soundfiles/vgm_format.h"
#include "vgmplay/vgm_player.h"
#include "vgmplay/vgm_reader.h"

namespace fuzz {

namespace {

// Chip samples played at most per input, so that every unit stays fast
// (a wait command alone may stand for 65,535 samples).
constexpr uint64_t MOST_PLAYED = 1 << 15;

const char* check_cursor(const vgmplay::VgmStream& s) {
  for (const bool from_loop : {false, true}) {
    if (from_loop && !s.looped) break;
    vgmplay::VgmCursor cursor(s, from_loop);
    uint64_t count = 0;
    uint64_t last = from_loop ? s.loop_sample : 0;
    for (vgmplay::VgmWrite w; cursor.next(w);) {
      if (w.sample < last || w.sample > s.length) return "a write outside the stream's time";
      last = w.sample;
      ++count;
    }
    if (count != (from_loop ? s.loop_writes : s.writes)) return "the cursor's writes differ";
  }
  return nullptr;
}

}  // namespace

const char* run_vgm(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> file(data, data + size);
  std::vector<uint8_t> unpacked;
  std::string error;
  const std::vector<uint8_t>* vgm =
      vgmplay::unpack_vgm(file, songtime::MAX_VGM_BYTES, unpacked, error);
  if (!vgm) {
    if (!vgmplay::is_gzip(data, size)) return "plain bytes refused as gzip";
    return error.empty() ? "a refused gzip stream without a reason" : nullptr;
  }
  const std::vector<uint8_t>& bytes = *vgm;
  if (bytes.size() > songtime::MAX_VGM_BYTES) return "unpacked past the bound";
  vgmplay::VgmStream stream;
  if (!vgmplay::read_vgm(bytes.data(), bytes.size(), stream, error))
    return error.empty() ? "a refused stream without a reason" : nullptr;
  if (stream.loop_writes > stream.writes) return "more writes looped than in all";
  if (const char* broken = check_cursor(stream)) return broken;

  std::string fields[soundfiles::GD3_FIELDS];
  if (vgmplay::read_gd3(bytes.data(), bytes.size(), stream, fields, error)) {
    for (const std::string& f : fields) {
      if (hostio::valid_utf8(f) != f) return "a tag string that is not UTF-8";
    }
  }

  const unsigned loops = 2;
  if (!vgmplay::playing_refusal(stream, loops).empty()) return nullptr;
  const uint64_t promised = vgmplay::played_length(stream, loops);
  const uint64_t wanted = std::min(promised, MOST_PLAYED);
  audio::ChipSound sound(audio::sound_shape(44100, songtime::cycles_of_chip_samples(wanted)), 0.1,
                         [](const int16_t*, size_t) { return true; });
  uint64_t made = 0;
  vgmplay::play_vgm(stream, loops, [&](const int16_t* samples, size_t n) {
    const size_t taken = size_t(std::min<uint64_t>(n, wanted - made));
    sound.put(samples, taken);
    made += taken;
    return made < wanted;
  });
  if (made != wanted) return "the player made fewer samples than it promised";
  if (!sound.finish() || sound.written() != sound.shape().frames)
    return "the sound output missed its frame count";
  return nullptr;
}

}  // namespace fuzz
