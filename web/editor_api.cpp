// What the page's editor asks of the C++: one score and its bank held by
// the score and bank models, edited, undone and redone, their notes and
// instruments handed to the page to draw, and the score converted by the
// converter's core (the same as page_convert's, rolconv's) into the song
// the worklet plays. A refused edit prints its reason on standard output,
// which the page shows.
#include <emscripten/emscripten.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "converter/converter_core.h"
#include "converter/messages.h"
#include "midiimport/midi_file.h"
#include "midiimport/midi_import.h"
#include "scoremodel/bank_model.h"
#include "scoremodel/blank_score.h"
#include "scoremodel/rol_score.h"
#include "scoremodel/score_editor.h"
#include "songtime/song_time.h"
#include "web/module_files.h"

namespace {

std::unique_ptr<scoremodel::ScoreEditor> editor;
scoremodel::Bank bank;
std::vector<int32_t> words;
int changes_listed = 0;
std::string text;

// A file the page wrote, empty when there is none.
std::vector<uint8_t> read_file(const char* path) {
  return web::read_module_file(path).value_or(std::vector<uint8_t>{});
}

using web::write_module_file;

int say(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
  return 0;
}

// 1 when the edit was made, else 0 with its reason printed.
int outcome(const scoremodel::EditResult& r) { return r ? 1 : say(r.refused); }
int outcome(const std::string& refused) { return refused.empty() ? 1 : say(refused); }

// The page asks for edits only with a score open; without one, every
// edit is refused and the score is an empty melodic one.
scoremodel::ScoreEditor& held() {
  if (!editor)
    editor = std::make_unique<scoremodel::ScoreEditor>(
        scoremodel::new_score(false, songtime::tick_seconds()));
  return *editor;
}

bool read_bank(const char* path) {
  const std::vector<uint8_t> bytes = read_file(path);
  std::string why;
  if (bank.read(bytes.data(), bytes.size(), &why)) return true;
  say("the bank cannot be read: " + why);
  return false;
}

// Converts `score` with the bank as rolconv would, printing what rolconv
// prints; the song's bytes when it made one.
std::vector<uint8_t> convert(const scoremodel::Score& score) {
  memory_files files;
  files.score = scoremodel::write_score(score);
  files.bank = bank.bytes();
  const memory_conversion result = convert_in_memory(files);
  std::fputs(result.printed.c_str(), stdout);
  std::fflush(stdout);
  return result.status == 0 ? result.song : std::vector<uint8_t>{};
}

const InstrumentField* field_at(int field) {
  return field >= 0 && field < INSTRUMENT_FIELD_COUNT ? &INSTRUMENT_FIELDS[field] : nullptr;
}

bool has_instrument(int i) { return i >= 0 && size_t(i) < bank.instruments().size(); }

}  // namespace

extern "C" {

// The score and bank at these paths held for editing; 0 (the reason
// printed) when either cannot be read.
EMSCRIPTEN_KEEPALIVE int editor_open(const char* score_path, const char* bank_path) {
  if (!read_bank(bank_path)) return 0;
  const std::vector<uint8_t> bytes = read_file(score_path);
  scoremodel::Score score;
  std::string why;
  if (!scoremodel::read_score(bytes.data(), bytes.size(), &score, &why))
    return say("the score cannot be read: " + why);
  editor = std::make_unique<scoremodel::ScoreEditor>(std::move(score));
  return 1;
}

// A new score with the bank at `bank_path`, melodic or in rhythm mode.
EMSCRIPTEN_KEEPALIVE int editor_new(const char* bank_path, int rhythm) {
  if (!read_bank(bank_path)) return 0;
  editor = std::make_unique<scoremodel::ScoreEditor>(
      scoremodel::blank_score(bank, rhythm != 0, songtime::tick_seconds()));
  return 1;
}

// How much of a MIDI file the page reads: one byte more than the reader
// takes, so that a longer file is told as too long.
EMSCRIPTEN_KEEPALIVE double editor_midi_read_limit() {
  return double(midiimport::MIDI_LONGEST_FILE) + 1;
}

// The MIDI file at `midi_path` imported as scrtool import imports it
// (--real-time, --melodic as asked, --bank the bank at `bank_path`, the
// example bank's program map), held for editing; prints what the import
// reports (placed, and what it could not place) and returns 1, or 0 with
// the reason printed.
EMSCRIPTEN_KEEPALIVE int editor_import(const char* midi_path, const char* bank_path, int real_time,
                                       int melodic) {
  if (!read_bank(bank_path)) return 0;
  const std::vector<uint8_t> bytes = read_file(midi_path);
  midiimport::MidiFile file;
  std::string why;
  if (!midiimport::read_midi(bytes.data(), bytes.size(), &file, &why))
    return say("the MIDI file cannot be read: " + why);
  midiimport::ImportOptions options;
  options.real_time = real_time != 0;
  options.melodic = melodic != 0;
  options.bank = &bank;
  scoremodel::Score score;
  midiimport::ImportReport report;
  if (!midiimport::import_midi(file, options, &score, &report, &why)) return say(why);
  editor = std::make_unique<scoremodel::ScoreEditor>(std::move(score));
  std::fputs(report.text().c_str(), stdout);
  std::fflush(stdout);
  return 1;
}

// The edits: each returns 1 when made, else 0 with the reason printed.
EMSCRIPTEN_KEEPALIVE int editor_add(int voice, int tick, int note, int length) {
  return outcome(held().add_note(voice, tick, note, length));
}
EMSCRIPTEN_KEEPALIVE int editor_move(int voice, int tick, int to_tick, int to_note) {
  return outcome(held().move_note(voice, tick, to_tick, to_note));
}
EMSCRIPTEN_KEEPALIVE int editor_set_length(int voice, int tick, int length) {
  return outcome(held().set_length(voice, tick, length));
}
EMSCRIPTEN_KEEPALIVE int editor_delete(int voice, int tick) {
  return outcome(held().delete_note(voice, tick));
}
EMSCRIPTEN_KEEPALIVE int editor_set_instrument(int voice, int tick, int instrument) {
  if (!has_instrument(instrument)) return say("the bank has no such instrument");
  return outcome(
      held().set_instrument(voice, tick, bank.instruments()[size_t(instrument)].name, bank));
}
EMSCRIPTEN_KEEPALIVE int editor_set_rhythm(int rhythm) {
  return outcome(held().set_rhythm_mode(rhythm != 0));
}
EMSCRIPTEN_KEEPALIVE int editor_undo() { return held().undo(); }
EMSCRIPTEN_KEEPALIVE int editor_redo() { return held().redo(); }
EMSCRIPTEN_KEEPALIVE int editor_can_undo() { return held().can_undo(); }
EMSCRIPTEN_KEEPALIVE int editor_can_redo() { return held().can_redo(); }
EMSCRIPTEN_KEEPALIVE int editor_rhythm() { return held().score().rhythm_mode(); }

// The score's notes as words, 4 a note (voice, start tick, note, length),
// and then 3 per instrument change (voice, tick, the bank's instrument
// index or -1); returns the number of notes, editor_words() the words and
// editor_changes() the number of changes.
EMSCRIPTEN_KEEPALIVE int editor_notes() {
  words.clear();
  std::vector<int32_t> changes;
  int notes = 0;
  for (int v = 0; v < SONG_VOICES; ++v) {
    const scoremodel::Voice& voice = held().score().voices[size_t(v)];
    std::vector<scoremodel::PlacedNote> placed;
    scoremodel::placed_notes(voice, &placed);
    for (const scoremodel::PlacedNote& n : placed) {
      words.insert(words.end(), {v, n.start, n.note, n.length});
      ++notes;
    }
    for (const scoremodel::InstrumentEvent& e : voice.instruments)
      changes.insert(changes.end(), {v, e.tick, bank.find(e.name_text())});
  }
  words.insert(words.end(), changes.begin(), changes.end());
  changes_listed = int(changes.size() / 3);
  return notes;
}
EMSCRIPTEN_KEEPALIVE const int32_t* editor_words() { return words.data(); }
EMSCRIPTEN_KEEPALIVE int editor_changes() { return changes_listed; }

// The score converted with the bank into the song at `out`; returns
// rolconv's exit status, having printed what rolconv prints.
EMSCRIPTEN_KEEPALIVE int editor_convert(const char* out) {
  const std::vector<uint8_t> song = convert(held().score());
  if (song.empty()) return STATUS_FAILED;
  return write_module_file(out, song) ? 0 : STATUS_FAILED;
}

// The score's and the bank's files; 1 when written.
EMSCRIPTEN_KEEPALIVE int editor_write_score(const char* out) {
  return write_module_file(out, scoremodel::write_score(held().score()));
}
EMSCRIPTEN_KEEPALIVE int editor_write_bank(const char* out) {
  return write_module_file(out, bank.bytes());
}

// The bank's instruments and the fields of their records (each field's
// name, largest value and where the chip takes it).
EMSCRIPTEN_KEEPALIVE int editor_instrument_count() { return int(bank.instruments().size()); }
EMSCRIPTEN_KEEPALIVE const char* editor_instrument_name(int i) {
  text = has_instrument(i) ? bank.instruments()[size_t(i)].name : "";
  return text.c_str();
}
EMSCRIPTEN_KEEPALIVE int editor_field_count() { return INSTRUMENT_FIELD_COUNT; }
EMSCRIPTEN_KEEPALIVE const char* editor_field_name(int field) {
  return field_at(field) ? field_at(field)->name : "";
}
EMSCRIPTEN_KEEPALIVE const char* editor_field_register(int field) {
  const InstrumentField* f = field_at(field);
  if (!f) return "";
  char where[48];
  std::snprintf(where, sizeof where, "register 0x%02X, bits %u-%u", f->reg, f->first_bit,
                f->first_bit + f->width - 1u);
  text = where;
  return text.c_str();
}
EMSCRIPTEN_KEEPALIVE int editor_field_largest(int field) {
  return field_at(field) ? scoremodel::field_largest(*field_at(field)) : 0;
}
// The field's value in the instrument's record, -1 for none.
EMSCRIPTEN_KEEPALIVE int editor_field_value(int instrument, int field) {
  if (!has_instrument(instrument) || !field_at(field)) return -1;
  const InstrumentRecord record = bank.instruments()[size_t(instrument)].record();
  return reinterpret_cast<const uint8_t*>(&record)[field_at(field)->byte];
}

// The bank's edits: 1 when made, else 0 with the reason printed.
EMSCRIPTEN_KEEPALIVE int editor_set_field(int instrument, int field, int value) {
  if (!field_at(field)) return say("an instrument has no such field");
  return outcome(bank.set_field(instrument, field_at(field)->name, value));
}
EMSCRIPTEN_KEEPALIVE int editor_rename(int instrument, const char* name) {
  return outcome(bank.rename(instrument, name));
}
EMSCRIPTEN_KEEPALIVE int editor_copy(int instrument, const char* name) {
  return outcome(bank.copy(instrument, name));
}

// A song of one note of the instrument, held `ticks` ticks and then left
// to fade as long again, at `out`, for hearing the instrument on its own;
// returns rolconv's exit status.
EMSCRIPTEN_KEEPALIVE int editor_preview(int instrument, int note, int ticks, const char* out) {
  if (!has_instrument(instrument)) return say("the bank has no such instrument");
  scoremodel::ScoreEditor one(scoremodel::new_score(false, songtime::tick_seconds()));
  if (!one.set_instrument(0, 0, bank.instruments()[size_t(instrument)].name, bank) ||
      !one.add_note(0, 0, note, ticks))
    return STATUS_FAILED;
  scoremodel::Score score = one.score();
  scoremodel::set_notes(&score.voices[0], {{0, int16_t(note), ticks}}, 2 * ticks);
  const std::vector<uint8_t> song = convert(score);
  if (song.empty()) return STATUS_FAILED;
  return write_module_file(out, song) ? 0 : STATUS_FAILED;
}

}  // extern "C"
