// What scrtool info (and the page) says about a song file: a summary
// (mode, instruments, events by kind, voices, note range, the length of
// one pass, whether it fits the player), then the instrument table field
// by field and every event with its tick, then whether the file keeps the
// rules a reader may rely on, or the first rule broken, by what it says,
// and where; or the same as one JSON object.
#include "songinput/song_info.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "hostio/visible_text.h"
#include "platform/platform_memory.h"
#include "player/startup.h"
#include "songinput/info_json.h"
#include "songinput/song_check.h"
#include "songinput/song_summary.h"
#include "songtime/limits.h"

namespace songinput {

namespace {

// Reports on a song file as text or as one JSON object. print_song_info works from the bytes
// already read: summarize() gives the counts, the extent of the instrument table and the listed
// events, and song_check::check() gives the verdict on the same bytes. The text form prints the
// summary and then the verdict, while the JSON form merges both into a single object. A file over
// the read bound has no bytes to look at, so it gets a short answer in either form and neither
// pass is run.
std::vector<int> voices_of(uint16_t voices) {
  std::vector<int> list;
  for (int v = 0; v < 16; ++v) {
    // The shift binds tighter than the `&`, so this tests bit v: 0x0005 gives voices 0 and 2.
    if (voices >> v & 1) list.push_back(v);
  }
  return list;
}

// The separator goes in front of every voice but the first, so 0x0005 reads "0, 2"; no bits at all
// read "none".
std::string voice_list(uint16_t voices) {
  std::string list;
  for (int v : voices_of(voices)) list += (list.empty() ? "" : ", ") + std::to_string(v);
  return list.empty() ? "none" : list;
}

// A flag above 1 is still described as rhythm mode, with a remark, though the check refuses such a
// file. The flag may only be looked at when has_flag is set, since an empty file has none.
const char* mode_text(const SongSummary& s) {
  if (!s.has_flag) return "none (empty file)";
  if (s.rhythm_flag == 0) return "melodic, voices 0-8";
  if (s.rhythm_flag == 1) return "rhythm, voices 0-10";
  return "rhythm (flag not 0 or 1), voices 0-10";
}

std::string fit_text(size_t size) {
  const std::string buffer = std::to_string(PLATFORM_HEAP_SIZE) + "-byte song buffer";
  if (size == 0) return "not loaded (empty)";
  return song_size_loads(uint32_t(size)) ? "fits the player's " + buffer
                                         : "too large for the player's " + buffer;
}

// `size` is the whole file's length, needed only to count what lies behind EV_END.
void print_event(const ListedEvent& l, size_t size) {
  const SongEvent& e = l.event;
  std::printf("  tick %-6lu offset %-6zu ", static_cast<unsigned long>(l.tick), l.offset);
  switch (e.kind) {
    case SONG_EVENT_NOTE:
      std::printf("EV_NOTE voice %u note %u duration %u\n", e.voice, e.value, e.word);
      break;
    case SONG_EVENT_INSTRUMENT:
      std::printf("EV_INSTRUMENT voice %u index %u\n", e.voice, e.value);
      break;
    case SONG_EVENT_WAIT: std::printf("EV_WAIT %u\n", e.word); break;
    case SONG_EVENT_END:
      std::printf("EV_END\n");
      if (size - l.offset > EV_END_SIZE)
        std::printf("  %zu bytes follow EV_END\n", size - l.offset - EV_END_SIZE);
      break;
    case SONG_EVENT_CUT_SHORT:
      std::printf("event code %u cut short by the end of the file\n", e.code);
      break;
    case SONG_EVENT_UNKNOWN: std::printf("unknown code %u: the stream stops here\n", e.code); break;
    // What is left here is SONG_EVENT_NO_END.
    default: std::printf("the file ends without EV_END\n");
  }
}

void print_text(const std::string& path, const std::vector<uint8_t>& f, const SongSummary& s) {
  std::printf("file: %s, %zu bytes\n", hostio::visible_text(path).c_str(), f.size());
  std::printf("mode: %s\n", mode_text(s));
  std::printf("instruments: %u\n", s.instrument_count);
  // The last listed event shows how the stream ended. The emptiness test has to come first,
  // because back() on an empty vector is undefined.
  std::printf(
      "events: %u notes, %u instrument changes, %u waits, %s\n", s.notes, s.instrument_changes,
      s.waits,
      !s.events.empty() && s.events.back().event.kind == SONG_EVENT_END ? "EV_END" : "no EV_END");
  std::printf("voices used: %s\n", voice_list(s.voices_used).c_str());
  // A negative lowest note means that there are no notes to name.
  if (s.lowest_note >= 0) {
    std::printf("notes: %d (%s) to %d (%s)\n", s.lowest_note, note_name(s.lowest_note).c_str(),
                s.highest_note, note_name(s.highest_note).c_str());
  } else {
    std::printf("notes: none\n");
  }
  // The same line serves both outcomes: `restarts` chooses between "the end" and "the stream
  // stops" as the meaning of end_tick.
  std::printf("one pass: %llu ticks, %.2f s (%s at tick %llu, then a loop gap of %d ticks)\n",
              static_cast<unsigned long long>(s.pass_ticks), s.pass_seconds,
              s.restarts ? "the end" : "the stream stops",
              static_cast<unsigned long long>(s.end_tick), int(SCRPLAY_LOOP_GAP));
  if (!s.restarts) std::printf("the stream never starts again\n");
  std::printf("player: %s\n", fit_text(f.size()).c_str());

  for (unsigned i = 0; i < s.instrument_count; ++i) {
    const size_t base = SONG_INSTRUMENTS + size_t(INSTRUMENT_RECORD_SIZE) * i;
    // instrument_count is what the header claims, whole_records what the file holds. With a count
    // of 3 and one whole record, instrument 0 is printed in full, instrument 1 is reported as cut
    // short and instrument 2 is not mentioned. Leaving the loop here also keeps the field reads
    // below inside `f`.
    if (i >= s.whole_records) {
      std::printf("instrument %u at offset %zu: cut short by the end of the file\n", i, base);
      break;
    }
    std::printf("instrument %u at offset %zu:\n", i, base);
    for (const InstrumentField& field : INSTRUMENT_FIELDS)
      std::printf("  %-13s %u\n", field.name, f[base + field.byte]);
  }
  if (!s.events.empty()) {
    std::printf("events from offset %zu:\n", s.stream_offset);
    for (const ListedEvent& l : s.events) print_event(l, f.size());
  }
}

// Warnings are printed first and whatever the verdict, since a valid file can have them too.
void print_verdict(const songinput::song_check::Result& r) {
  for (const songinput::song_check::Finding& w : r.warnings) {
    std::printf("warning: offset %zu: %s\n", w.offset, w.what.c_str());
  }
  if (r.valid) {
    std::printf("valid: keeps every rule of the song format\n");
  } else {
    std::printf("invalid at offset %zu: %s: %s\n", r.broken.offset, r.broken.what.c_str(),
                songinput::song_check::rule_text(r.broken.rule));
  }
}

// These words are the "event" values of the JSON output, so changing one changes what its readers
// have to match.
const char* event_name(uint8_t kind) {
  switch (kind) {
    case SONG_EVENT_NOTE: return "note";
    case SONG_EVENT_INSTRUMENT: return "instrument";
    case SONG_EVENT_WAIT: return "wait";
    case SONG_EVENT_END: return "end";
    case SONG_EVENT_CUT_SHORT: return "cut_short";
    case SONG_EVENT_UNKNOWN: return "unknown_code";
    default: return "no_end";
  }
}

// Seconds as the JSON gives them: to the microsecond.
double microseconds_rounded(double seconds) { return std::round(seconds * 1e6) / 1e6; }

// Keys come out in the order they are set here. When file.too_long is set, neither `s` nor `r` is
// used.
void print_song_json(const std::string& path, const InputFile& file, const SongSummary& s,
                     const songinput::song_check::Result& r) {
  const std::vector<uint8_t>& f = file.bytes;
  Json j;
  j["file"] = path;
  if (file.too_long) {
    j["too_long"] = true;
    // Set by hand: the Result passed in for such a file is a fresh one, whose `valid` is true.
    j["valid"] = false;
    // A braced list of pairs that each begin with a string becomes a JSON object, not an array.
    j["broken"] = {
        {"offset", songtime::SONG_READ_BYTES},
        {"found", file.error},
        {"rule", "files are at most " + std::to_string(songtime::SONG_READ_BYTES) + " bytes"}};
    print_json(j);
    return;
  }
  j["bytes"] = f.size();
  // An empty file has no flag byte, so mode and rhythm_flag are null. Both arms are wrapped in
  // Json because the conditional needs one common type.
  j["mode"] = s.has_flag ? Json(s.rhythm_flag == 0 ? "melodic" : "rhythm") : Json(nullptr);
  j["rhythm_flag"] = s.has_flag ? Json(s.rhythm_flag) : Json(nullptr);
  j["instrument_count"] = s.instrument_count;
  // Made an array from the start, so that a song without instruments shows [] and not null; events
  // and warnings below are made the same way.
  Json instruments = Json::array();
  // Covers whole records only. A cut table has no entry of its own here, but shows as fewer
  // entries than instrument_count.
  for (unsigned i = 0; i < s.whole_records; ++i) {
    const size_t base = SONG_INSTRUMENTS + size_t(INSTRUMENT_RECORD_SIZE) * i;
    Json record = {{"offset", base}};
    for (const InstrumentField& field : INSTRUMENT_FIELDS)
      record[field.name] = f[base + field.byte];
    instruments.push_back(record);
  }
  j["instruments"] = instruments;
  // Same test as in the text form, given below as a count of 1 or 0 beside the other event counts.
  const bool has_end = !s.events.empty() && s.events.back().event.kind == SONG_EVENT_END;
  j["event_counts"] = {{"notes", s.notes},
                       {"instrument_changes", s.instrument_changes},
                       {"waits", s.waits},
                       {"end", has_end ? 1u : 0u}};
  j["voices_used"] = voices_of(s.voices_used);
  if (s.lowest_note >= 0) {
    j["notes"] = {{"lowest", s.lowest_note},
                  {"lowest_name", note_name(s.lowest_note)},
                  {"highest", s.highest_note},
                  {"highest_name", note_name(s.highest_note)}};
  } else {
    // The key stays in place with null, so a reader finds "notes" in songs without any.
    j["notes"] = nullptr;
  }
  j["pass"] = {{"ticks", s.pass_ticks},
               {"seconds", microseconds_rounded(s.pass_seconds)},
               {"end_tick", s.end_tick},
               {"loop_gap", int(SCRPLAY_LOOP_GAP)},
               {"restarts", s.restarts}};
  j["player_buffer"] = PLATFORM_HEAP_SIZE;
  j["fits_player"] = song_size_loads(uint32_t(f.size()));
  Json events = Json::array();
  for (const ListedEvent& l : s.events) {
    const SongEvent& e = l.event;
    Json event = {{"tick", l.tick}, {"offset", l.offset}, {"event", event_name(e.kind)}};
    // Tick, offset and event name are common to all events; the keys added from here on depend on
    // the kind. EV_END and a missing end get none.
    if (e.kind == SONG_EVENT_NOTE) {
      event["voice"] = e.voice;
      event["note"] = e.value;
      event["duration"] = e.word;
    }
    if (e.kind == SONG_EVENT_INSTRUMENT) {
      event["voice"] = e.voice;
      event["index"] = e.value;
    }
    if (e.kind == SONG_EVENT_WAIT) event["ticks"] = e.word;
    if (e.kind == SONG_EVENT_UNKNOWN || e.kind == SONG_EVENT_CUT_SHORT) event["code"] = e.code;
    events.push_back(event);
  }
  j["events"] = events;
  Json warnings = Json::array();
  for (const songinput::song_check::Finding& w : r.warnings)
    warnings.push_back({{"offset", w.offset}, {"found", w.what}});
  j["warnings"] = warnings;
  j["valid"] = r.valid;
  // "broken" is set either way: null for a valid file, otherwise the offset, what was found and
  // the wording of the rule.
  if (r.valid) {
    j["broken"] = nullptr;
  } else {
    j["broken"] = {{"offset", r.broken.offset},
                   {"found", r.broken.what},
                   {"rule", songinput::song_check::rule_text(r.broken.rule)}};
  }
  print_json(j);
}

}  // namespace

// Returns the check's verdict, so warnings alone still give true. file.readable is not looked at
// here: a file that could not be opened has no bytes and would be described as an empty one, so
// callers need to test that first.
bool print_song_info(const std::string& path, const InputFile& file, bool json) {
  if (file.too_long) {
    if (json) {
      // The empty summary and result only fill the parameters; print_song_json answers from `file`
      // alone in this case.
      print_song_json(path, file, SongSummary{}, songinput::song_check::Result{});
    } else {
      std::printf("file: %s, more than %zu bytes\ninvalid: %s\n",
                  hostio::visible_text(path).c_str(), songtime::SONG_READ_BYTES,
                  hostio::visible_text(file.error).c_str());
    }
    return false;
  }
  // The summary is made apart from the check, which stops at the first broken rule, so an invalid
  // file is still described before its verdict.
  const SongSummary s = summarize(file.bytes.data(), file.bytes.size());
  const songinput::song_check::Result r =
      songinput::song_check::check(file.bytes.data(), file.bytes.size());
  if (json) {
    print_song_json(path, file, s, r);
  } else {
    print_text(path, file.bytes, s);
    print_verdict(r);
  }
  return r.valid;
}

}  // namespace songinput
