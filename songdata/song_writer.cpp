// Writes the song file format of song_format.h byte by byte.
#include "songdata/song_writer.h"

#include <cstring>

// The duration is split low byte first, so 300 is stored as 2C 01, the order in which word_at
// reads it.
std::vector<uint8_t> ev_note(uint8_t voice, uint8_t note, uint16_t duration) {
  return {EV_NOTE, voice, note, uint8_t(duration), uint8_t(duration >> 8)};
}

std::vector<uint8_t> ev_instrument(uint8_t voice, uint8_t index) {
  return {EV_INSTRUMENT, voice, index};
}

// A value above 32,767 is stored as given, but the reader counts it as 1 tick.
std::vector<uint8_t> ev_wait(uint16_t ticks) {
  return {EV_WAIT, uint8_t(ticks), uint8_t(ticks >> 8)};
}

std::vector<uint8_t> ev_end() { return {EV_END}; }

// Level 63 is the modulator's strongest attenuation, so the carrier's sine wave sounds almost
// unmodulated. Carrier levels attenuate too: 0 is loudest.
InstrumentRecord sine_instrument(uint8_t car_level, uint8_t car_release) {
  InstrumentRecord r{};
  r.mod_multiple = 1;
  r.mod_attack = 15;
  r.mod_eg_type = 1;
  r.mod_release = 15;
  r.mod_level = 63;
  r.car_multiple = 1;
  r.car_attack = 15;
  r.car_eg_type = 1;
  r.car_release = car_release;
  r.car_level = car_level;
  r.connection = 1;
  return r;
}

// The count is a single byte, so the list may hold at most 255 records.
std::vector<uint8_t> song_header(uint8_t rhythm, const std::vector<InstrumentRecord>& instruments) {
  std::vector<uint8_t> header{rhythm, uint8_t(instruments.size())};
  for (const InstrumentRecord& record : instruments) {
    // The record's fields are its bytes in file order, with no padding.
    uint8_t bytes[INSTRUMENT_RECORD_SIZE];
    std::memcpy(bytes, &record, sizeof bytes);
    header.insert(header.end(), bytes, bytes + sizeof bytes);
  }
  return header;
}

// Events are joined exactly as given and no end is added, so the caller passes ev_end() last.
std::vector<uint8_t> song_image(uint8_t rhythm, const std::vector<InstrumentRecord>& instruments,
                                const std::vector<std::vector<uint8_t>>& events) {
  std::vector<uint8_t> image = song_header(rhythm, instruments);
  for (const std::vector<uint8_t>& event : events)
    image.insert(image.end(), event.begin(), event.end());
  return image;
}
