// The summaries of scores and banks: one JSON object each, and the text
// made from that object, so that both always say the same.
#include "scoremodel/summary.h"

#include <cstdio>
#include <cstring>

#include "songtime/song_time.h"

namespace scoremodel {

namespace {

// Gathers the facts of a score or a bank into an ordered JSON object, then renders the text by
// reading that object back key by key. The JSON builders and the text functions therefore share
// key names and value types, and a change to one must be matched in the other. Keys keep the order
// in which they are inserted, which fixes the order of the JSON output and of the bank's fields in
// the text.
std::string fixed(double value, int digits) {
  char text[64];
  // snprintf cuts a longer result to 63 characters instead of writing past the buffer.
  std::snprintf(text, sizeof text, "%.*f", digits, value);
  return text;
}

}  // namespace

Json score_summary_json(const Score& score, const Bank* bank) {
  const bool rhythm = score.rhythm_mode();
  // The loop below visits all 11 voices, but only those under this bound count towards the totals.
  const int walked = rhythm ? SONG_VOICES : SONG_MELODIC_VOICES;
  Json j;
  j["mode"] = rhythm ? "rhythm" : "melodic";
  int32_t length = 0;
  uint32_t notes = 0;
  Json voices = Json::array();
  for (int v = 0; v < SONG_VOICES; ++v) {
    const Voice& voice = score.voices[static_cast<size_t>(v)];
    uint32_t voice_notes = 0;
    // Adds 1 for each entry whose note is not 0.
    for (const Note& n : voice.notes) voice_notes += n.note != 0;
    if (v < walked) {
      // The score lasts as long as its longest played voice: in melodic mode, 500 ticks on voice 9
      // do not stretch a score whose other voices end at 400.
      length = std::max<int32_t>(length, voice.note_ticks);
      notes += voice_notes;
    }
    // A voice without notes or events is not listed, even if it has ticks; by now its ticks have
    // already counted towards the length.
    if (!voice_notes && voice.instruments.empty() && voice.volumes.empty() && voice.pitches.empty())
      continue;
    Json jv;
    jv["voice"] = v;
    jv["played"] = v < walked;
    jv["notes"] = voice_notes;
    jv["ticks"] = voice.note_ticks;
    Json changes = Json::array();
    for (const InstrumentEvent& e : voice.instruments)
      changes.push_back(Json{{"tick", e.tick}, {"instrument", e.name_text()}});
    jv["instruments"] = changes;
    jv["volume_events"] = voice.volumes.size();
    jv["pitch_events"] = voice.pitches.size();
    voices.push_back(jv);
  }
  j["notes"] = notes;
  j["ticks"] = length;
  // At the rate the text states, 607 ticks come to about 100 seconds.
  j["seconds"] = length * songtime::tick_seconds();
  j["voices"] = voices;
  Json instruments = Json::array();
  for (const std::string& name : named_instruments(score)) {
    Json ji{{"name", name}};
    // The key is left out when there is no bank, so a reader can tell "not checked" from "not in
    // the bank".
    if (bank) ji["in_bank"] = bank->find(name) >= 0;
    instruments.push_back(ji);
  }
  j["instruments"] = instruments;
  Json tempo;
  tempo["basic"] = score.basic_tempo();
  // Starting from an array makes a score without tempo events give an empty list rather than null.
  Json events = Json::array();
  // An event multiplies the basic tempo, not the tempo before it: with a basic tempo of 120,
  // multipliers 1.5 and then 0.5 give 180 and 60.
  for (const LevelEvent& e : score.tempos)
    events.push_back(Json{
        {"tick", e.tick}, {"multiplier", e.factor()}, {"tempo", score.basic_tempo() * e.factor()}});
  tempo["events"] = events;
  j["dropped_by_conversion"] = Json{{"tempo", tempo}};
  return j;
}

std::string score_summary_text(const Score& score, const Bank* bank) {
  const Json j = score_summary_json(score, bank);
  std::string out = "mode: " + j["mode"].get<std::string>() +
                    (score.rhythm_mode() ? ", voices 0-10" : ", voices 0-8") + "\n";
  out += "notes: " + std::to_string(j["notes"].get<uint32_t>()) + "\n";
  out += "length: " + std::to_string(j["ticks"].get<int32_t>()) + " ticks, " +
         fixed(j["seconds"].get<double>(), 2) + " s at the player's 6.068 ticks a second\n";
  out += "instruments:";
  if (j["instruments"].empty()) out += " none";
  for (const Json& i : j["instruments"]) {
    out += " " + i["name"].get<std::string>();
    // The contains test must come first, since the key exists only when a bank was given.
    if (i.contains("in_bank") && !i["in_bank"].get<bool>()) out += " (not in the bank)";
  }
  out += "\nvoices:\n";
  for (const Json& v : j["voices"]) {
    out += "  " + std::to_string(v["voice"].get<int>()) + ": " +
           std::to_string(v["notes"].get<uint32_t>()) + " notes, " +
           std::to_string(v["ticks"].get<int>()) + " ticks";
    for (const Json& c : v["instruments"])
      out += ", " + c["instrument"].get<std::string>() + " from tick " +
             std::to_string(c["tick"].get<int>());
    // This can appear only for voices 9 and 10, and only if they hold notes or events.
    if (!v["played"].get<bool>()) out += " (not played in melodic mode)";
    out += "\n";
  }
  const Json& tempo = j["dropped_by_conversion"]["tempo"];
  out += "dropped by conversion: basic tempo " + fixed(tempo["basic"].get<double>(), 2) +
         " beats a minute, " + std::to_string(tempo["events"].size()) + " tempo events";
  for (const Json& e : tempo["events"])
    out += "; tick " + std::to_string(e["tick"].get<int>()) + " x" +
           fixed(e["multiplier"].get<double>(), 2) + " = " + fixed(e["tempo"].get<double>(), 2);
  out += "\n";
  // The voices are walked a second time so that their volume and pitch counts stand under the line
  // on what conversion drops; voices with neither are passed over.
  for (const Json& v : j["voices"]) {
    if (v["volume_events"].get<size_t>() || v["pitch_events"].get<size_t>())
      out += "  voice " + std::to_string(v["voice"].get<int>()) + ": " +
             std::to_string(v["volume_events"].get<size_t>()) + " volume and " +
             std::to_string(v["pitch_events"].get<size_t>()) + " pitch events\n";
  }
  return out;
}

Json bank_summary_json(const Bank& bank) {
  Json list = Json::array();
  for (const BankInstrument& ins : bank.instruments()) {
    Json ji{{"name", ins.name}, {"in_use", ins.in_use}, {"data_index", ins.data_index}};
    uint8_t bytes[INSTRUMENT_RECORD_SIZE];
    const InstrumentRecord record = ins.record();
    // Copying the record to plain bytes lets the loop pick each field by its offset in
    // INSTRUMENT_FIELDS. Bytes 13 and 27 have no entry there and so are not shown.
    std::memcpy(bytes, &record, sizeof bytes);
    Json fields;
    for (const InstrumentField& f : INSTRUMENT_FIELDS) fields[f.name] = bytes[f.byte];
    ji["fields"] = fields;
    list.push_back(ji);
  }
  return Json{{"instruments", list}};
}

std::string bank_summary_text(const Bank& bank) {
  const Json j = bank_summary_json(bank);
  std::string out = std::to_string(j["instruments"].size()) + " instruments\n";
  for (const Json& i : j["instruments"]) {
    out += i["name"].get<std::string>() + (i["in_use"].get<bool>() ? "" : " (not in use)") + ":";
    // The fields come out in the record's byte order, from mod_ksl to feedback, because they were
    // inserted that way.
    for (const auto& [name, value] : i["fields"].items())
      out += " " + name + "=" + std::to_string(value.get<int>());
    out += "\n";
  }
  return out;
}

}  // namespace scoremodel
