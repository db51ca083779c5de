// MIDI files to scores: notes paired, quantised, given voices and
// instruments, and what cannot be placed counted.
#include "midiimport/midi_import.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <map>
#include <sstream>

#include "songtime/song_time.h"

namespace midiimport {

namespace {

// The drum note numbers each rhythm voice plays, from the common drum
// map: kicks, snares and claps, toms, cymbals, hi-hats.
struct DrumRange {
  uint8_t key;
  int8_t voice;  // 0-4: bass drum, snare, tom-tom, cymbal, hi-hat
};
// Keys not listed, such as 54 or 56, have no drum: drum_voice gives -1 for them and import_midi
// counts their notes as no_drum.
constexpr DrumRange kDrums[] = {
    {35, 0}, {36, 0}, {37, 1}, {38, 1}, {39, 1}, {40, 1}, {41, 2}, {42, 4},
    {43, 2}, {44, 4}, {45, 2}, {46, 4}, {47, 2}, {48, 2}, {49, 3}, {50, 2},
    {51, 3}, {52, 3}, {53, 3}, {55, 3}, {57, 3}, {59, 3},
};

// The bass drum and the tom-tom sound at their note; the others at a
// fixed one.
constexpr int16_t kFixedDrumNote = 60;

// Program ranges of the common instrument families and the example
// bank's instrument for each.
struct Family {
  uint8_t first, last;
  const char* instrument;
};
// The ranges are inclusive and cover 0-127 without a gap, so default_map leaves no program without
// an instrument.
constexpr Family kFamilies[] = {
    {0, 15, "PIANO"},       // pianos, chromatic percussion
    {16, 23, "STRINGS"},    // organs
    {24, 31, "PIANO"},      // guitars
    {32, 39, "BASS"},       // basses
    {40, 63, "STRINGS"},    // strings, ensembles, brass
    {64, 87, "FLUTE"},      // reeds, pipes, synth leads
    {88, 103, "STRINGS"},   // synth pads and effects
    {104, 119, "PIANO"},    // ethnic, percussive
    {120, 127, "STRINGS"},  // sound effects
};
constexpr const char* kDrumInstruments[DRUM_VOICES] = {"BDRUM", "SNARE", "TOMTOM", "CYMBAL",
                                                       "HIHAT"};

// A note with its program fixed at its note-on: a program change while it sounds affects only
// later notes of the channel.
struct Heard {
  uint64_t start, end;  // file ticks
  uint8_t channel, key, program;
};

// Note-ons paired with their note-offs, first on with first off for one
// key of one channel; a note still sounding at the end lasts to the
// file's last event.
std::vector<Heard> pair_notes(const MidiFile& file) {
  std::vector<Heard> notes;
  std::array<uint8_t, 16> program{};
  // Indices into `notes`, oldest first, by channel * 128 + key (channel 9, key 36 is 1188).
  // Indices stay good when the vector grows, where pointers would not.
  std::map<int, std::deque<size_t>> sounding;
  for (const MidiEvent& e : file.events) {
    const int at = e.channel * 128 + e.key;
    switch (e.kind) {
      case MidiKind::program: program[e.channel] = e.key; break;
      case MidiKind::note_on:
        sounding[at].push_back(notes.size());
        // The end is provisional: the file's last tick, until a note-off gives the real one.
        notes.push_back(Heard{e.tick, file.last_tick, e.channel, e.key, program[e.channel]});
        break;
      case MidiKind::note_off:
        // A note-off with nothing sounding on its key is ignored.
        if (!sounding[at].empty()) {
          notes[sounding[at].front()].end = e.tick;
          sounding[at].pop_front();
        }
        break;
      case MidiKind::tempo: break;
    }
  }
  // import_midi hands out voices in this order and relies on starts that never go back; notes
  // starting together keep the file's order.
  std::stable_sort(notes.begin(), notes.end(),
                   [](const Heard& a, const Heard& b) { return a.start < b.start; });
  return notes;
}

// Counts a note that was not placed and keeps the place of the first one only; import_midi comes
// here in order of start, so that is the earliest of its kind.
void lose(Loss* loss, int64_t tick, double seconds) {
  if (loss->count++ == 0) {
    loss->first_tick = static_cast<int32_t>(std::min<int64_t>(tick, INT32_MAX));
    loss->first_seconds = seconds;
  }
}

// What one song voice will play, built up in time order. `end` is the tick just after its last
// note, so a note may start right at it; `instruments` holds only changes, each with the tick it
// takes effect.
struct VoicePlan {
  std::vector<scoremodel::PlacedNote> notes;
  std::vector<std::pair<int32_t, std::string>> instruments;
  int64_t end = 0;
  std::string current() const { return instruments.empty() ? "" : instruments.back().second; }
};

// A free voice that already has the instrument, else the one free the
// longest, so that a note's release is heard; -1 if none is free.
int free_voice(const std::array<VoicePlan, SONG_VOICES>& plans, int voices, int64_t start,
               const std::string& instrument) {
  int best = -1;
  for (int v = 0; v < voices; ++v) {
    const VoicePlan& p = plans[static_cast<size_t>(v)];
    if (p.end > start) continue;
    if (best < 0) {
      best = v;
      continue;
    }
    const VoicePlan& b = plans[static_cast<size_t>(best)];
    const bool same = p.current() == instrument, best_same = b.current() == instrument;
    // Having the instrument outweighs waiting longer; between equals the earlier end wins, then
    // the lower voice. With voice 0 on PIANO ended at 10 and voice 1 on FLUTE ended at 4, a PIANO
    // note at 12 takes voice 0 and a BASS note voice 1.
    if (same != best_same ? same : p.end < b.end) best = v;
  }
  return best;
}

// Carriage returns go too, so a map with CR LF line ends reads the same.
std::string trim(const std::string& s) {
  const size_t a = s.find_first_not_of(" \t\r");
  if (a == std::string::npos) return "";
  return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

}  // namespace

// The result is a voice of the song, not the table's 0-4: FIRST_DRUM_VOICE is added.
int drum_voice(uint8_t key) {
  for (const DrumRange& d : kDrums)
    if (d.key == key) return FIRST_DRUM_VOICE + d.voice;
  return -1;
}

ProgramMap default_map() {
  ProgramMap map;
  for (const Family& f : kFamilies)
    for (int p = f.first; p <= f.last; ++p) map.programs[static_cast<size_t>(p)] = f.instrument;
  for (size_t d = 0; d < DRUM_VOICES; ++d) map.drums[d] = kDrumInstruments[d];
  return map;
}

// Changes a copy and hands it over only when every line has been read, so a bad line leaves the
// caller's map as it was. Programs and drums not named keep their instruments, and a later line
// overrides an earlier one.
bool read_map(const std::string& text, ProgramMap* map, std::string* why) {
  ProgramMap next = *map;
  std::istringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    line = trim(line.substr(0, line.find('#')));
    if (line.empty()) continue;
    std::istringstream words(line);
    std::string what, name, extra;
    words >> what >> name;
    const std::string where = "line " + std::to_string(number) + ": ";
    if (what == "drum") {
      std::string drum = name;
      words >> name;
      const auto* it = std::find_if(std::begin(DRUM_NAMES), std::end(DRUM_NAMES),
                                    [&](const char* d) { return drum == d; });
      if (it == std::end(DRUM_NAMES)) {
        *why = where + "a drum is one of bass-drum, snare, tom-tom, cymbal, hi-hat";
        return false;
      }
      // Marks a drum line: it still goes through the name check below, then skips the program
      // numbers. The entry made next is in the copy, so a refused name never reaches the caller.
      what = "";
      next.drums[static_cast<size_t>(it - std::begin(DRUM_NAMES))] = name;
    }
    if (name.empty() || name.size() > NAME_MAX_LENGTH || (words >> extra)) {
      *why =
          where +
          "give a program (or FIRST-LAST, or drum DRUM) and one instrument name of 1-8 characters";
      return false;
    }
    if (what.empty()) continue;
    int first = -1, last = -1;
    char dash = 0, rest = 0;
    // The count of items read tells the forms apart: "5" gives 1, "0-7" gives 3, while "5x" gives
    // 2 and "0-7x" gives 4 through `rest`, and both are refused.
    const int got = std::sscanf(what.c_str(), "%d%c%d%c", &first, &dash, &last, &rest);
    if (got == 1) last = first;
    if (!(got == 1 || (got == 3 && dash == '-')) || first < 0 || last > 127 || first > last) {
      *why = where + "programs are 0-127, one or a range FIRST-LAST";
      return false;
    }
    for (int p = first; p <= last; ++p) next.programs[static_cast<size_t>(p)] = name;
  }
  *map = next;
  return true;
}

// Pairs the notes, quantises them, gives each a voice in order of start, then builds the score
// from the voice plans. A note that cannot be placed is counted and left out; only a missing bank
// instrument or a score too large for rolconv fails the whole import, and then `score` and
// `report` are untouched.
bool import_midi(const MidiFile& file, const ImportOptions& options, scoremodel::Score* score,
                 ImportReport* report, std::string* why) {
  ImportReport r;
  const MidiClock clock(file);
  const double tick_seconds = songtime::tick_seconds();
  // A SMPTE division counts no quarter notes, so such a file can only go by real time.
  r.real_time = options.real_time || file.smpte_tick_seconds > 0;
  // File ticks to the nearest player tick. At 480 ticks a quarter note, tick 100 gives (400 + 240)
  // / 480 = 1 and tick 50 gives 440 / 480 = 0; a half, tick 60, rounds up. This division is
  // reached only when file.division really is ticks a quarter note.
  auto quantise = [&](uint64_t t) -> int64_t {
    if (r.real_time) return std::llround(clock.seconds(t) / tick_seconds);
    // A sixteenth note is a quarter of the file's quarter note.
    return static_cast<int64_t>((t * 4 + file.division / 2) / file.division);
  };
  const std::vector<Heard> heard = pair_notes(file);
  const bool has_drums = std::any_of(heard.begin(), heard.end(),
                                     [](const Heard& h) { return h.channel == MIDI_DRUM_CHANNEL; });
  r.rhythm = has_drums && !options.melodic;
  // In rhythm mode the voices from FIRST_DRUM_VOICE on belong to the drums, so melodic notes
  // compete for the ones below.
  const int melodic_voices = r.rhythm ? int{FIRST_DRUM_VOICE} : int{SONG_MELODIC_VOICES};

  std::array<VoicePlan, SONG_VOICES> plans;
  for (const Heard& h : heard) {
    const int64_t start = quantise(h.start);
    // Both ends are rounded by themselves, so a short note may come out as 0 ticks; it is given 1
    // to be heard.
    const int64_t length = std::max<int64_t>(1, quantise(h.end) - start);
    // The time in the file, kept for the report of losses even when ticks are sixteenths.
    const double seconds = clock.seconds(h.start);
    int voice = -1;
    int16_t note = h.key;
    std::string instrument;
    if (h.channel == MIDI_DRUM_CHANNEL) {
      if (!r.rhythm) {
        lose(&r.drums_dropped, start, seconds);
        continue;
      }
      voice = drum_voice(h.key);
      if (voice < 0) {
        lose(&r.no_drum, start, seconds);
        continue;
      }
      if (voice != FIRST_DRUM_VOICE && voice != FIRST_DRUM_VOICE + 2) note = kFixedDrumNote;
      instrument = options.map.drums[static_cast<size_t>(voice - FIRST_DRUM_VOICE)];
      // A drum struck again ends its last stroke; two strokes of one
      // drum at one tick cannot both be placed.
      const VoicePlan& p = plans[static_cast<size_t>(voice)];
      if (!p.notes.empty() && p.notes.back().start >= start) {
        lose(&r.no_voice, start, seconds);
        continue;
      }
    } else {
      if (h.key < scoremodel::ROL_FIRST_NOTE || h.key > scoremodel::ROL_LAST_NOTE) {
        lose(&r.out_of_range, start, seconds);
        continue;
      }
      instrument = options.map.programs[h.program];
      voice = free_voice(plans, melodic_voices, start, instrument);
      if (voice < 0) {
        lose(&r.no_voice, start, seconds);
        continue;
      }
    }
    // Tested before the plan is touched, so a note refused here neither cuts the voice's last note
    // nor changes its instrument.
    if (start + length > scoremodel::ROL_LONGEST_VOICE) {
      lose(&r.too_late, start, seconds);
      continue;
    }
    VoicePlan& p = plans[static_cast<size_t>(voice)];
    // Happens to drums only, since free_voice returns just voices that have ended. The last stroke
    // began earlier, as checked above, so at least 1 tick remains: a stroke at 10 for 4 ticks,
    // struck again at 12, is cut to 2.
    if (p.end > start) p.notes.back().length = static_cast<int32_t>(start - p.notes.back().start);
    if (p.current() != instrument)
      p.instruments.emplace_back(static_cast<int32_t>(start), instrument);
    p.notes.push_back(
        scoremodel::PlacedNote{static_cast<int32_t>(start), note, static_cast<int32_t>(length)});
    p.end = start + length;
    ++r.notes;
    // Lists each instrument once, in order of first use; the bank is then asked only for names the
    // placed notes need.
    if (std::find(r.instruments.begin(), r.instruments.end(), instrument) == r.instruments.end())
      r.instruments.push_back(instrument);
  }

  // Without a bank the names go into the score unchecked.
  if (options.bank) {
    for (const std::string& name : r.instruments) {
      if (options.bank->find(name) < 0) {
        *why = "the bank has no instrument " + name + ", which the program map gives";
        return false;
      }
    }
  }
  scoremodel::Score s = scoremodel::new_score(r.rhythm, tick_seconds);
  for (size_t v = 0; v < SONG_VOICES; ++v) {
    // The song lasts as long as its longest voice.
    r.ticks = std::max<int32_t>(r.ticks, static_cast<int32_t>(plans[v].end));
    scoremodel::set_notes(&s.voices[v], plans[v].notes, 0);
    for (const auto& [tick, name] : plans[v].instruments) {
      scoremodel::InstrumentEvent e;
      e.tick = static_cast<int16_t>(tick);
      // Relies on a name that fits the event's field; read_map holds names to NAME_MAX_LENGTH.
      std::copy(name.begin(), name.end(), e.name.begin());
      s.voices[v].instruments.push_back(e);
    }
  }
  // The size is known only once the notes and instrument changes are all in, so this test comes
  // last, before anything is handed over.
  const size_t size = scoremodel::count_offsets(s).size;
  if (!scoremodel::rolconv_loads(size)) {
    *why = "the score would take " + std::to_string(size) + " bytes; rolconv loads at most 65,535";
    return false;
  }
  *score = std::move(s);
  *report = r;
  return true;
}

std::string ImportReport::text() const {
  char line[200];
  std::string out;
  std::snprintf(line, sizeof line,
                "%u notes in %s mode, %d ticks (%.1f s at the player's %.5f s a tick)%s\n", notes,
                rhythm ? "rhythm" : "melodic", ticks, ticks * songtime::tick_seconds(),
                songtime::tick_seconds(),
                real_time ? ", in the file's real time" : ", a sixteenth note a tick");
  out += line;
  for (const Loss* loss : losses()) {
    // Kinds of loss that did not occur get no line, so a file placed whole gives the summary
    // alone.
    if (!loss->count) continue;
    std::snprintf(line, sizeof line,
                  "not placed: %u %s, the first at tick %d (%.3f s into the file)\n", loss->count,
                  loss->what, loss->first_tick, loss->first_seconds);
    out += line;
  }
  return out;
}

}  // namespace midiimport
