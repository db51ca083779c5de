// What the subcommands that take --mute and --solo (shared_options.h)
// make of them: the voices left out, and what their help and -v say of
// the voices.
#ifndef TOOLS_SCRTOOL_VOICE_OPTIONS_H
#define TOOLS_SCRTOOL_VOICE_OPTIONS_H

#include <cstdint>
#include <string>

#include "rendering/voices.h"
#include "tools/scrtool/command_line.h"

namespace scrtool {

// The voices --mute and --solo leave out, a bit per voice: those not in
// --solo's list, when it is given, and those in --mute's.
template <class S>
uint16_t muted_voices(const S& s) {
  uint32_t muted = s.mute.value_or(0);
  if (s.solo) muted |= ~*s.solo;
  return uint16_t(muted & rendering::ALL_VOICES);
}

// What the help of a subcommand that takes --mute and --solo says of the
// voices, wrapped to its width; with `stems`, how --stems names its files.
std::string voices_details(bool stems);

// -v's lines of the voices, on standard error as `command`'s: those that sound and those muted of
// the input's `voices` (a bit per voice), and, when voices are picked out
// (`picked`) of an input that may be in rhythm mode, what the voices on
// one channel share.
void show_voices(const Subcommand& command, uint16_t voices, uint16_t muted, bool rhythm,
                 bool picked);

}  // namespace scrtool

#endif
