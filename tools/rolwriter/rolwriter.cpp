// ROL scores from tables, through the score model's writer.
#include "tools/rolwriter/rolwriter.h"

#include <stdio.h>

namespace rolwriter {

namespace {

std::vector<scoremodel::LevelEvent> level_events(int16_t count) {
  std::vector<scoremodel::LevelEvent> events;
  for (int16_t i = 0; i < count; ++i) events.push_back(scoremodel::LevelEvent::at(i, 1.0f));
  return events;
}

// Stores the low byte first: 300 (0x012C) becomes 2C 01, and -2 becomes FE FF. Both at and at + 1
// must lie inside bytes, as nothing here checks them.
void patch_word(std::vector<uint8_t>& bytes, size_t at, int16_t value) {
  bytes[at] = static_cast<uint8_t>(value);
  bytes[at + 1] = static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8);
}

}  // namespace

// Adds in 32 bits, then keeps the low 16: durations that total 40000 come back as -25536.
int16_t total_ticks(const Voice& voice) {
  int32_t sum = 0;
  for (const Note& n : voice.notes) sum += n.duration;
  return static_cast<int16_t>(sum);
}

scoremodel::Score score_model(const Score& table) {
  scoremodel::Score s;
  // Our header: a version word and the ticks per beat, for people and
  // tools; rolconv reads only the mode byte of it.
  s.header[0] = 1;
  s.set_header_word(2, static_cast<int16_t>(table.ticks_per_beat));
  s.header[ROL_MODE_BYTE] = table.mode;
  s.tempos = level_events(table.tempo_events);
  for (size_t v = 0; v < table.voices.size(); ++v) {
    const Voice& from = table.voices[v];
    scoremodel::Voice& to = s.voices[v];
    // A note_ticks that is set wins even when it is 0; the sum stands in only for an unset one.
    to.note_ticks = from.note_ticks.value_or(total_ticks(from));
    for (const Note& n : from.notes) to.notes.push_back(scoremodel::Note{n.note, n.duration});
    for (const InstrumentChange& change : from.instruments) {
      scoremodel::InstrumentEvent e;
      e.tick = change.tick;
      // Stops at the shorter of the two, so a long name is cut to the field and a short one leaves
      // the remaining bytes as the event was created.
      for (size_t i = 0; i < e.name.size() && i < change.name.size(); ++i)
        e.name[i] = static_cast<uint8_t>(change.name[i]);
      to.instruments.push_back(e);
    }
    to.volumes = level_events(from.volume_events);
    to.pitches = level_events(from.pitch_events);
  }
  return s;
}

std::vector<uint8_t> write_score(const Score& table) {
  const scoremodel::Score s = score_model(table);
  std::vector<uint8_t> bytes = scoremodel::write_score(s);
  // The offsets are taken from the same model that was just written, so they fit these bytes.
  // Patching changes only count words, never the events: tempo_events = -3 writes no tempo events
  // but leaves -3 as their count.
  const scoremodel::CountOffsets at = scoremodel::count_offsets(s);
  patch_word(bytes, at.tempo_count, table.tempo_events);
  for (size_t v = 0; v < table.voices.size(); ++v) {
    const Voice& voice = table.voices[v];
    // Unset leaves the count that the model's writer stored.
    if (voice.instrument_count)
      patch_word(bytes, at.voices[v].instrument_count, *voice.instrument_count);
    patch_word(bytes, at.voices[v].volume_count, voice.volume_events);
    patch_word(bytes, at.voices[v].pitch_count, voice.pitch_events);
  }
  return bytes;
}

bool save_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  FILE* f = fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose comes first in the condition so that the file is closed even after a short write; its
  // result counts because buffered bytes may only fail to reach the file then.
  return fclose(f) == 0 && ok;
}

}  // namespace rolwriter
