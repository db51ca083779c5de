// Checks a song file image against what a reader may rely on in a file
// that rolconv wrote, as far as the file alone can show it:
//   rule 1  byte 0 is 0 or 1
//   rule 3  every event code is 0, 2, 3 or 4; exactly one EV_END, the last byte
//   rule 4  voices 0-8 in melodic mode, 0-10 in rhythm mode
//   rule 5  every instrument index is below the instrument count
//   rule 6  within one tick, ascending voices, and per voice at most one
//           instrument change before at most one note
//   rule 7  waits are 1-32767, never follow a wait, never precede EV_END
//   rule 9  the file is header, instrument table and stream, nothing after
// A note of 108 or more is only a warning: rolconv copies the score's note
// numbers unchecked, so such a file can come from it; the player skips the
// note. So is a file too large for the player's heap.
#ifndef TOOLS_SCRTOOL_SONG_CHECK_H
#define TOOLS_SCRTOOL_SONG_CHECK_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform_memory.h"

namespace song_check {


struct Finding {
  int rule;       // the rule's number; 0 for a warning about the player
  size_t offset;  // byte offset in the file
  std::string what;
};

struct Result {
  bool valid = true;
  Finding broken{};  // the first rule broken, when not valid
  std::vector<Finding> warnings;
};

Result check(const uint8_t* data, size_t size);

}  // namespace song_check

#endif
