// The song's voices as a rendering picks them out: the mask of voices left
// out of the chip's sum (a bit per voice, the song's voice numbers 0-10,
// which are the chip's voices of chip/opl2.h), the voices a mode has, the
// file of each voice's stem, and what the rhythm voices that share a
// channel's operators share.
#ifndef RENDERING_VOICES_H
#define RENDERING_VOICES_H

#include <cstdint>
#include <string>
#include <vector>

namespace rendering {

// Every voice, a bit per voice.
inline constexpr uint16_t ALL_VOICES = 0x7FF;
// The voices of a song's mode: 0-8 in melodic mode, 0-10 in rhythm mode.
inline constexpr uint16_t MELODIC_VOICES = 0x1FF;
uint16_t voices_of_mode(bool rhythm);

// The file of voice `voice`'s stem: "-voiceN" before the extension of
// `out`'s base name ("dir/out.wav" -> "dir/out-voice3.wav"), or at its end
// when it has none.
std::string stem_path(const std::string& out, unsigned voice);
// The stems --stems writes: one per voice of `voices` that is not muted,
// in voice order, each with its file.
struct Stem {
  unsigned voice;
  std::string path;
};
std::vector<Stem> stems_of(const std::string& out, uint16_t voices, uint16_t muted);

// What the rhythm voices on one channel's operators share, in one
// sentence: what a muted voice's partner keeps of it.
extern const char* const SHARED_OPERATORS;

}  // namespace rendering

#endif
