// Reading and writing whole ROL scores. The layout is found by the
// converter's own score index, so that a score this reads is one rolconv
// converts; the parts the index steps over are then taken from around
// the positions it gives.
#include "scoremodel/rol_score.h"

#include <cstring>

#include "converter/conversion_state.h"
#include "converter/convert_song.h"

namespace scoremodel {

namespace {

// Converts between the bytes of a ROL file and a Score, and between a voice's notes and rests and
// a list of notes placed at ticks. Reading lets the converter's index check the layout, then walks
// each voice's four sections in file order; writing emits the same sections in the same order.
// Titles, name tails, float bytes and the trailer are copied without interpretation, which is what
// makes an unchanged score come back byte for byte. Words are signed and stored low byte first.
int16_t word_at(const uint8_t* p) { return static_cast<int16_t>(p[0] | (p[1] << 8)); }

void put_word(std::vector<uint8_t>& out, int32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

template <size_t N>
void put_bytes(std::vector<uint8_t>& out, const std::array<uint8_t, N>& bytes) {
  out.insert(out.end(), bytes.begin(), bytes.end());
}

template <size_t N>
void take_bytes(const uint8_t* p, std::array<uint8_t, N>* into) {
  std::memcpy(into->data(), p, N);
}

// Level events from p; the index has checked that they lie in the score.
std::vector<LevelEvent> take_levels(const uint8_t* p, int16_t count) {
  // The count must not be negative, since it would become a huge size here. One stride serves
  // tempo, volume and pitch events, as all three are a tick word and a four-byte float.
  std::vector<LevelEvent> events(static_cast<size_t>(count));
  for (LevelEvent& e : events) {
    e.tick = word_at(p);
    take_bytes(p + 2, &e.value);
    p += ROL_TEMPO_EVENT_SIZE;
  }
  return events;
}

void put_levels(std::vector<uint8_t>& out, const std::vector<LevelEvent>& events) {
  put_word(out, static_cast<int32_t>(events.size()));
  for (const LevelEvent& e : events) {
    put_word(out, e.tick);
    put_bytes(out, e.value);
  }
}

}  // namespace

float LevelEvent::factor() const {
  // The bits are assembled low byte first, whatever the host's byte order, then copied into the
  // float: bytes 00 00 80 3F make 0x3F800000, which is 1.0.
  uint32_t bits = static_cast<uint32_t>(value[0] | (value[1] << 8) | (value[2] << 16)) |
                  (static_cast<uint32_t>(value[3]) << 24);
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

LevelEvent LevelEvent::at(int16_t tick, float factor) {
  uint32_t bits;
  std::memcpy(&bits, &factor, sizeof bits);
  LevelEvent e;
  e.tick = tick;
  for (int i = 0; i < 4; ++i)
    e.value[static_cast<size_t>(i)] = static_cast<uint8_t>(bits >> (8 * i));
  return e;
}

std::string InstrumentEvent::name_text() const {
  return std::string(reinterpret_cast<const char*>(name.data()), name_length(name.data()));
}

int16_t Score::header_word(uint16_t at) const { return word_at(&header[at]); }

void Score::set_header_word(uint16_t at, int16_t value) {
  header[at] = static_cast<uint8_t>(value);
  header[at + 1u] = static_cast<uint8_t>(static_cast<uint16_t>(value) >> 8);
}

float Score::basic_tempo() const {
  LevelEvent e;
  std::memcpy(e.value.data(), &header[ROL_BASIC_TEMPO], e.value.size());
  return e.factor();
}

bool rolconv_loads(size_t size) {
  return size <= UINT16_MAX && !score_size_failure(static_cast<uint32_t>(size));
}

bool read_score(const uint8_t* bytes, size_t size, Score* out, std::string* why) {
  if (!rolconv_loads(size)) {
    *why = size ? "the score is longer than 65,535 bytes, which rolconv does not load"
                : "the score is empty";
    return false;
  }
  ConversionState state{};
  state.score = ScoreBytes{bytes};
  state.score_length = static_cast<uint16_t>(size);
  // The size test comes first, as the tempo count read below lies just before ROL_TEMPO_EVENTS.
  if (size < ROL_TEMPO_EVENTS || !build_score_index(&state)) {
    *why = "the score ends before one of its sections, or a count in it is negative";
    return false;
  }
  Score s;
  std::memcpy(s.header.data(), bytes, s.header.size());
  s.tempos = take_levels(bytes + ROL_TEMPO_EVENTS, word_at(bytes + ROL_TEMPO_COUNT));
  size_t end = 0;
  for (size_t v = 0; v < SONG_VOICES; ++v) {
    const VoiceTrack& track = state.voice_tracks[v];
    Voice& voice = s.voices[v];
    // note_at is the first note's position; before it come the tick total, 2 bytes, and the title,
    // ROL_GAP bytes.
    const uint8_t* p = bytes + track.note_at - 2 - ROL_GAP;
    take_bytes(p, &voice.note_title);
    voice.note_ticks = track.note_ticks;
    p = bytes + track.note_at;
    // The file stores a tick total but no number of notes, so the count has to come from the
    // index. The loop leaves p at the instrument section's title.
    for (int16_t i = 0; i < track.note_count; ++i, p += ROL_NOTE_SIZE)
      voice.notes.push_back(Note{word_at(p), word_at(p + 2)});
    take_bytes(p, &voice.instrument_title);
    p = bytes + track.instrument_at;
    for (int16_t i = 0; i < track.instrument_count; ++i, p += ROL_INSTRUMENT_EVENT_SIZE) {
      InstrumentEvent e;
      e.tick = word_at(p);
      take_bytes(p + ROL_INSTRUMENT_NAME, &e.name);
      take_bytes(p + ROL_INSTRUMENT_NAME + NAME_FIELD_SIZE, &e.tail);
      voice.instruments.push_back(e);
    }
    take_bytes(p, &voice.volume_title);
    // The count word follows the title and the events follow the count, hence ROL_GAP and ROL_GAP
    // + 2; the step below must cover the same parts to land on the pitch title.
    voice.volumes = take_levels(p + ROL_GAP + 2, word_at(p + ROL_GAP));
    p += ROL_GAP + 2 + ROL_VOLUME_EVENT_SIZE * voice.volumes.size();
    take_bytes(p, &voice.pitch_title);
    voice.pitches = take_levels(p + ROL_GAP + 2, word_at(p + ROL_GAP));
    p += ROL_GAP + 2 + ROL_PITCH_EVENT_SIZE * voice.pitches.size();
    // Overwritten for each voice; the last voice's value is where the trailer begins.
    end = static_cast<size_t>(p - bytes);
  }
  s.trailer.assign(bytes + end, bytes + size);
  *out = std::move(s);
  return true;
}

// Event counts are taken from the vectors, but note_ticks is written as stored: code that changes
// a voice's notes must update it too, as set_notes does.
std::vector<uint8_t> write_score(const Score& score) {
  std::vector<uint8_t> out(score.header.begin(), score.header.end());
  put_levels(out, score.tempos);
  for (const Voice& voice : score.voices) {
    put_bytes(out, voice.note_title);
    put_word(out, voice.note_ticks);
    for (const Note& n : voice.notes) {
      put_word(out, n.note);
      put_word(out, n.duration);
    }
    put_bytes(out, voice.instrument_title);
    put_word(out, static_cast<int32_t>(voice.instruments.size()));
    for (const InstrumentEvent& e : voice.instruments) {
      put_word(out, e.tick);
      put_bytes(out, e.name);
      put_bytes(out, e.tail);
    }
    put_bytes(out, voice.volume_title);
    put_levels(out, voice.volumes);
    put_bytes(out, voice.pitch_title);
    put_levels(out, voice.pitches);
  }
  out.insert(out.end(), score.trailer.begin(), score.trailer.end());
  return out;
}

// Follows write_score's layout without writing anything, so the two must change together. Two
// tempo events of 6 bytes, for example, put the first voice's title 12 bytes after
// ROL_TEMPO_EVENTS and its tick total ROL_GAP bytes further on.
CountOffsets count_offsets(const Score& score) {
  CountOffsets at{};
  at.tempo_count = ROL_TEMPO_COUNT;
  size_t p = ROL_TEMPO_EVENTS + ROL_TEMPO_EVENT_SIZE * score.tempos.size();
  for (size_t v = 0; v < SONG_VOICES; ++v) {
    const Voice& voice = score.voices[v];
    at.voices[v].note_ticks = p + ROL_GAP;
    p += ROL_GAP + 2 + ROL_NOTE_SIZE * voice.notes.size();
    at.voices[v].instrument_count = p + ROL_GAP;
    p += ROL_GAP + 2 + ROL_INSTRUMENT_EVENT_SIZE * voice.instruments.size();
    at.voices[v].volume_count = p + ROL_GAP;
    p += ROL_GAP + 2 + ROL_VOLUME_EVENT_SIZE * voice.volumes.size();
    at.voices[v].pitch_count = p + ROL_GAP;
    p += ROL_GAP + 2 + ROL_PITCH_EVENT_SIZE * voice.pitches.size();
  }
  at.size = p + score.trailer.size();
  return at;
}

std::vector<std::string> named_instruments(const Score& score) {
  std::vector<std::string> names;
  for (const Voice& v : score.voices) {
    for (const InstrumentEvent& e : v.instruments) {
      bool known = false;
      for (const std::string& n : names) {
        // Both names are copied into zeroed buffers one byte longer than the field, so that even a
        // name filling all its bytes is followed by a zero when compared.
        uint8_t a[NAME_FIELD_SIZE + 1] = {}, b[NAME_FIELD_SIZE + 1] = {};
        std::memcpy(a, n.data(), n.size());
        std::memcpy(b, e.name.data(), e.name.size());
        known = known || names_equal(a, b);
      }
      if (!known) names.push_back(e.name_text());
    }
  }
  return names;
}

int32_t total_duration(const Voice& voice) {
  // The sum needs 32 bits, as single durations reach 32,767. A score file of 65,535 bytes holds
  // fewer than 16,384 four-byte notes, whose sum stays near 537 million at most.
  int32_t sum = 0;
  for (const Note& n : voice.notes) sum += n.duration;
  return sum;
}

// A note of length 2 at tick 4 and another at tick 6, with `length` 12, become a rest of 4, the
// two notes and a rest of 4, and note_ticks is 12. With `length` 7 no rest is added and the total
// is 8, where the last note ends. Gaps, note lengths and the total are stored as signed words, so
// the caller must keep them within ROL_LONGEST_VOICE.
void set_notes(Voice* voice, const std::vector<PlacedNote>& sorted, int32_t length) {
  int32_t tick = 0;
  voice->notes.clear();
  for (const PlacedNote& n : sorted) {
    if (n.start > tick) voice->notes.push_back(Note{0, static_cast<int16_t>(n.start - tick)});
    voice->notes.push_back(Note{n.note, static_cast<int16_t>(n.length)});
    tick = n.start + n.length;
  }
  if (length > tick) voice->notes.push_back(Note{0, static_cast<int16_t>(length - tick)});
  voice->note_ticks = static_cast<int16_t>(length > tick ? length : tick);
}

Score new_score(bool rhythm, double tick_seconds) {
  Score s;
  s.set_header_word(2, 4);  // minor version
  s.set_header_word(ROL_TICKS_PER_BEAT, 4);
  s.set_header_word(ROL_BEATS_PER_MEASURE, 4);
  s.header[ROL_MODE_BYTE] = rhythm ? 0 : 1;
  // With 4 ticks a beat, a beat lasts 4 * tick_seconds, so ticks of 0.05 seconds give 60 / 0.2 =
  // 300 beats a minute. tick_seconds must be above zero.
  const LevelEvent tempo = LevelEvent::at(0, static_cast<float>(60.0 / (4 * tick_seconds)));
  std::memcpy(&s.header[ROL_BASIC_TEMPO], tempo.value.data(), tempo.value.size());
  return s;
}

// The reverse of set_notes, except that a closing rest leaves no trace in the list, so a caller
// that writes the notes back must pass the voice's length itself. On false, `out` still holds the
// notes before the offending record.
bool placed_notes(const Voice& voice, std::vector<PlacedNote>* out) {
  out->clear();
  int32_t tick = 0;
  for (const Note& n : voice.notes) {
    if (n.duration <= 0) return false;
    if (n.note != 0) out->push_back(PlacedNote{tick, n.note, n.duration});
    tick += n.duration;
  }
  return true;
}

}  // namespace scoremodel
