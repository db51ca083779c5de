// Song file images made on the host, for tests and tools that need songs
// of their own: each event in its byte layout, the header, and a whole
// image from a list of events. Events are separate byte strings so that a
// caller can put a malformed one of its own among them.
#ifndef SONGDATA_SONG_WRITER_H
#define SONGDATA_SONG_WRITER_H

#include <cstdint>
#include <vector>

#include "songdata/song_format.h"

std::vector<uint8_t> ev_note(uint8_t voice, uint8_t note, uint16_t duration);
std::vector<uint8_t> ev_instrument(uint8_t voice, uint8_t index);
std::vector<uint8_t> ev_wait(uint16_t ticks);
std::vector<uint8_t> ev_end();

// A two-operator voice whose modulator is silent, so the carrier sounds an
// almost pure sine: instant attack, held while keyed on, then released at
// `car_release`; `car_level` attenuates it in 0.75 dB steps.
InstrumentRecord sine_instrument(uint8_t car_level, uint8_t car_release);

// Rhythm flag, instrument count and the records: all before the events.
std::vector<uint8_t> song_header(uint8_t rhythm, const std::vector<InstrumentRecord>& instruments);

// The header, then the events in order. Nothing is added: a song that
// should end needs its ev_end() among the events.
std::vector<uint8_t> song_image(uint8_t rhythm, const std::vector<InstrumentRecord>& instruments,
                                const std::vector<std::vector<uint8_t>>& events);

#endif
