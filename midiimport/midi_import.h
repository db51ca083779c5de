// A standard MIDI file made into a score for the player. Time is
// quantised to the player's ticks: by default a sixteenth note is one
// tick; with real time, the file's own time at the player's rate (a
// SMPTE-timed file is always taken in real time). Notes go to free
// voices (9, or 6 with the drums); channel 10's drums go to the rhythm
// voices by their usual note numbers, and the score is in rhythm mode
// whenever the file has them, unless melodic mode is asked for, which
// drops them. Each program takes a bank instrument by a map. Whatever
// cannot be placed is counted, with the time of the first.
#ifndef MIDIIMPORT_MIDI_IMPORT_H
#define MIDIIMPORT_MIDI_IMPORT_H

#include <stdint.h>

#include <array>
#include <string>
#include <vector>

#include "midiimport/midi_file.h"
#include "scoremodel/bank_model.h"
#include "scoremodel/rol_score.h"

namespace midiimport {

enum : uint8_t { MIDI_DRUM_CHANNEL = 9 };  // channel 10, counted from 1

// The rhythm voices (6 bass drum, 7 snare drum, 8 tom-tom, 9 cymbal, 10
// hi-hat) by their names in a map file.
inline constexpr const char* DRUM_NAMES[] = {"bass-drum", "snare", "tom-tom", "cymbal", "hi-hat"};
enum : uint8_t { FIRST_DRUM_VOICE = 6, DRUM_VOICES = 5 };

// The rhythm voice of a drum note number (35-59), or -1 for one that no
// rhythm voice plays.
int drum_voice(uint8_t key);

// Which instrument each program (0-127) and each rhythm voice takes.
struct ProgramMap {
  std::array<std::string, 128> programs;
  std::array<std::string, DRUM_VOICES> drums;
};

// The map for the example bank.
ProgramMap default_map();

// A map file over `map`: one line each, "PROGRAM NAME" or "FIRST-LAST
// NAME" (programs 0-127) or "drum DRUM NAME" (DRUM one of DRUM_NAMES);
// '#' begins a comment. False with the line and what is wrong in it.
bool read_map(const std::string& text, ProgramMap* map, std::string* why);

struct ImportOptions {
  bool real_time = false;
  bool melodic = false;
  ProgramMap map = default_map();
  const scoremodel::Bank* bank = nullptr;  // when given, it must hold every instrument used
};

// Notes of one kind that could not be placed.
struct Loss {
  const char* what;
  uint32_t count = 0;
  int32_t first_tick = 0;    // in the score's ticks
  double first_seconds = 0;  // into the file
};

struct ImportReport {
  bool rhythm = false;
  bool real_time = false;
  uint32_t notes = 0;  // placed
  int32_t ticks = 0;   // the score's length
  std::vector<std::string> instruments;
  Loss no_voice{"notes with no free voice (more at once than voices)"};
  Loss out_of_range{"notes outside the score's notes 12-107"};
  Loss drums_dropped{"drum notes of channel 10, dropped in melodic mode"};
  Loss no_drum{"drum notes that no rhythm voice plays"};
  Loss too_late{"notes ending past tick 32,767"};
  std::vector<const Loss*> losses() const {
    return {&no_voice, &out_of_range, &drums_dropped, &no_drum, &too_late};
  }
  // The report for people, a line each: what was made, then each loss.
  std::string text() const;
};

// False (and `why` says why) when no score can be made: the bank lacks an
// instrument the map gives, or the score would be too long for rolconv.
bool import_midi(const MidiFile& file, const ImportOptions& options, scoremodel::Score* score,
                 ImportReport* report, std::string* why);

}  // namespace midiimport

#endif
