// Voices picked out of a rendering.
#include "rendering/voices.h"

#include "chip/opl2.h"
#include "songdata/song_format.h"

namespace rendering {

// Works on voices as bits of a mask, bit v standing for voice v, and turns a mask into the list of
// stem files to write. The assertions tie the mask's width to the song's voice count and that to
// the chip's, which the shifts and the loop below rely on.
static_assert(chip::Chip::VOICES == SONG_VOICES, "the song's voices are the chip's");
static_assert(ALL_VOICES == (1u << SONG_VOICES) - 1, "a bit per voice");

uint16_t voices_of_mode(bool rhythm) { return rhythm ? ALL_VOICES : MELODIC_VOICES; }

std::string stem_path(const std::string& out, unsigned voice) {
  const size_t slash = out.rfind('/');
  const size_t base = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = out.rfind('.');
  // A dot in a folder's name or leading the base name starts no extension.
  if (dot == std::string::npos || dot <= base) dot = out.size();
  // With no extension `dot` is the string's length, so the second substr is empty: "a.b/out" with
  // voice 3 gives "a.b/out-voice3".
  return out.substr(0, dot) + "-voice" + std::to_string(voice) + out.substr(dot);
}

std::vector<Stem> stems_of(const std::string& out, uint16_t voices, uint16_t muted) {
  std::vector<Stem> stems;
  // Complementing `muted` sets the high bits too, and the other masks clear them: voices 0x1FF
  // with muted 0x003 leaves 0x1FC, stems for voices 2 to 8.
  const unsigned sounding = voices & ALL_VOICES & ~unsigned(muted);
  for (unsigned v = 0; v < SONG_VOICES; ++v) {
    if ((sounding >> v) & 1) stems.push_back({v, stem_path(out, v)});
  }
  return stems;
}

const char* const SHARED_OPERATORS =
    "in rhythm mode the snare drum (7) and the hi-hat (10) are the two operators of "
    "channel 7, the tom-tom (8) and the cymbal (9) those of channel 8: each pair shares "
    "its channel's pitch (a tom-tom note sets the cymbal's too), the snare drum sounds "
    "from the hi-hat's phase and the hi-hat and the cymbal from each other's; muting one "
    "leaves its partner sounding as it does in the mix";

}  // namespace rendering
