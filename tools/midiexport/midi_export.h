// The song's timeline as a Standard MIDI File, format 1: a tempo track
// (the song's name, 4/4, the tempo, markers at each loop gap, restart or
// stall), then one track per voice that plays, named for the voice, with
// its notes keyed on and off at the player's ticks and, at each instrument
// change, the instrument index as an instrument-name text and (melodic
// voices, indexes below 128) a program change.
//
// Timing: a song tick is a sixteenth note, TICKS_PER_SONG_TICK MIDI ticks
// at DIVISION ticks per quarter, and the tempo makes four song ticks a
// quarter note, so every event lies on its tick exactly. Song note n is
// MIDI key n (note 69 sounds 440 Hz in both). Melodic voice v plays on
// channel v (from 0); the percussion voices of rhythm mode play on the
// General MIDI drum channel (10, numbered from 1) with the drum keys below.
#ifndef TOOLS_MIDIEXPORT_MIDI_EXPORT_H
#define TOOLS_MIDIEXPORT_MIDI_EXPORT_H

#include <cstdint>
#include <string>
#include <vector>

#include "tools/songtimeline/song_timeline.h"

namespace midiexport {

inline constexpr uint16_t DIVISION = 480;
inline constexpr uint32_t TICKS_PER_SONG_TICK = DIVISION / 4;
inline constexpr uint8_t DRUM_CHANNEL = 9;
inline constexpr uint8_t NOTE_VELOCITY = 100;

// Microseconds per quarter note: four song ticks, rounded.
uint32_t tempo_microseconds();
// The channel of a voice, and the key it sounds for a song note.
uint8_t channel_of(const songtimeline::Timeline& t, int voice);
uint8_t key_of(const songtimeline::Timeline& t, int voice, uint8_t note);

std::vector<uint8_t> export_midi(const songtimeline::Timeline& t, const std::string& name);

}  // namespace midiexport

#endif
