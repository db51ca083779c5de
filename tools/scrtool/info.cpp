// scrtool info: a summary of a song file (mode, instruments, events by
// kind, voices, note range, the length of one pass, whether it fits the
// player), then the instrument table field by field and every event with
// its tick, then whether the file keeps the rules a reader may rely on, or
// the first rule broken, by what it says, and where. --json gives the same
// as one JSON object.
#include <cstdio>
#include <string>

#include "platform/platform_memory.h"
#include "player/startup.h"
#include "tools/scrtool/song_bytes.h"
#include "tools/scrtool/song_check.h"
#include "tools/scrtool/song_summary.h"
#include "tools/scrtool/subcommand.h"

namespace scrtool {

namespace {

int info_run(const Arguments& a);

}  // namespace

const Subcommand info_command{
    "info",
    "summarize a song file, list it in full and check it against the format's rules",
    "FILE",
    "Prints a summary of FILE, its instrument table and events with their ticks, and\n"
    "whether it keeps the song format's rules (status 0) or the first rule it breaks\n"
    "and where (status 1). Files longer than 65536 bytes are not read: no player\n"
    "loads them.\n",
    {{"json", nullptr, "print the same as one JSON object"}},
    1,
    1,
    info_run,
};

namespace {

// Instrument record fields by byte; null for the bytes that carry nothing.
const char* const record_fields[INSTRUMENT_RECORD_SIZE] = {
    "mod_ksl",      "mod_multiple", "mod_attack", "mod_sustain", "mod_eg_type", "mod_decay",
    "mod_release",  "mod_level",    "mod_am",     "mod_vibrato", "mod_ksr",     "car_ksl",
    "car_multiple", nullptr,        "car_attack", "car_sustain", "car_eg_type", "car_decay",
    "car_release",  "car_level",    "car_am",     "car_vibrato", "car_ksr",     "connection",
    "mod_wave",     "car_wave",     "feedback",   nullptr,
};

std::string voice_list(uint16_t voices) {
  std::string list;
  for (int v = 0; v < 16; ++v) {
    if (!(voices >> v & 1)) continue;
    list += (list.empty() ? "" : ", ") + std::to_string(v);
  }
  return list.empty() ? "none" : list;
}

const char* mode_text(const SongSummary& s) {
  if (!s.has_flag) return "none (empty file)";
  if (s.rhythm_flag == 0) return "melodic, voices 0-8";
  if (s.rhythm_flag == 1) return "rhythm, voices 0-10";
  return "rhythm (flag not 0 or 1), voices 0-10";
}

std::string fit_text(size_t size) {
  const std::string buffer = std::to_string(PLATFORM_HEAP_SIZE) + "-byte song buffer";
  if (size == 0) return "not loaded (empty)";
  return size <= PLATFORM_HEAP_SIZE ? "fits the player's " + buffer
                                    : "too large for the player's " + buffer;
}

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
    default: std::printf("the file ends without EV_END\n");
  }
}

void print_text(const std::string& path, const std::vector<uint8_t>& f, const SongSummary& s) {
  std::printf("file: %s, %zu bytes\n", path.c_str(), f.size());
  std::printf("mode: %s\n", mode_text(s));
  std::printf("instruments: %u\n", s.instrument_count);
  std::printf(
      "events: %u notes, %u instrument changes, %u waits, %s\n", s.notes, s.instrument_changes,
      s.waits,
      !s.events.empty() && s.events.back().event.kind == SONG_EVENT_END ? "EV_END" : "no EV_END");
  std::printf("voices used: %s\n", voice_list(s.voices_used).c_str());
  if (s.lowest_note >= 0) {
    std::printf("notes: %d (%s) to %d (%s)\n", s.lowest_note, note_name(s.lowest_note).c_str(),
                s.highest_note, note_name(s.highest_note).c_str());
  } else {
    std::printf("notes: none\n");
  }
  std::printf("one pass: %llu ticks, %.2f s (%s at tick %llu, then a loop gap of %d ticks)\n",
              static_cast<unsigned long long>(s.pass_ticks), s.pass_seconds,
              s.restarts ? "the end" : "the stream stops",
              static_cast<unsigned long long>(s.end_tick), int(SCRPLAY_LOOP_GAP));
  if (!s.restarts) std::printf("the stream never starts again\n");
  std::printf("player: %s\n", fit_text(f.size()).c_str());

  for (unsigned i = 0; i < s.instrument_count; ++i) {
    const size_t base = SONG_INSTRUMENTS + size_t(INSTRUMENT_RECORD_SIZE) * i;
    if (i >= s.whole_records) {
      std::printf("instrument %u at offset %zu: cut short by the end of the file\n", i, base);
      break;
    }
    std::printf("instrument %u at offset %zu:\n", i, base);
    for (int b = 0; b < INSTRUMENT_RECORD_SIZE; ++b) {
      if (record_fields[b]) std::printf("  %-13s %u\n", record_fields[b], f[base + b]);
    }
  }
  if (!s.events.empty()) {
    std::printf("events from offset %zu:\n", s.stream_offset);
    for (const ListedEvent& l : s.events) print_event(l, f.size());
  }
}

void print_verdict(const scrtool::song_check::Result& r) {
  for (const scrtool::song_check::Finding& w : r.warnings) {
    std::printf("warning: offset %zu: %s\n", w.offset, w.what.c_str());
  }
  if (r.valid) {
    std::printf("valid: keeps every rule of the song format\n");
  } else {
    std::printf("invalid at offset %zu: %s: %s\n", r.broken.offset, r.broken.what.c_str(),
                scrtool::song_check::rule_text(r.broken.rule));
  }
}

// A JSON string, with the bytes below 0x20, '"' and '\\' escaped.
std::string json_string(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += char(c);
    } else if (c < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += char(c);
    }
  }
  return out + "\"";
}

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

void print_json(const std::string& path, const SongFile& file, const SongSummary& s,
                const scrtool::song_check::Result& r) {
  const std::vector<uint8_t>& f = file.bytes;
  std::printf("{\n  \"file\": %s,\n", json_string(path).c_str());
  if (file.too_long) {
    std::printf(
        "  \"too_long\": true,\n  \"valid\": false,\n  \"broken\": {\"offset\": %zu, "
        "\"found\": %s, \"rule\": \"files are at most %zu bytes\"}\n}\n",
        SONG_FILE_READ_LIMIT, json_string(file.error).c_str(), SONG_FILE_READ_LIMIT);
    return;
  }
  std::printf("  \"bytes\": %zu,\n", f.size());
  if (s.has_flag) {
    std::printf("  \"mode\": \"%s\",\n  \"rhythm_flag\": %u,\n",
                s.rhythm_flag == 0 ? "melodic" : "rhythm", s.rhythm_flag);
  } else {
    std::printf("  \"mode\": null,\n  \"rhythm_flag\": null,\n");
  }
  std::printf("  \"instrument_count\": %u,\n  \"instruments\": [", s.instrument_count);
  for (unsigned i = 0; i < s.whole_records; ++i) {
    const size_t base = SONG_INSTRUMENTS + size_t(INSTRUMENT_RECORD_SIZE) * i;
    std::printf("%s\n    {\"offset\": %zu", i ? "," : "", base);
    for (int b = 0; b < INSTRUMENT_RECORD_SIZE; ++b) {
      if (record_fields[b]) std::printf(", \"%s\": %u", record_fields[b], f[base + b]);
    }
    std::printf("}");
  }
  std::printf("%s],\n", s.whole_records ? "\n  " : "");
  const bool has_end = !s.events.empty() && s.events.back().event.kind == SONG_EVENT_END;
  std::printf(
      "  \"event_counts\": {\"notes\": %u, \"instrument_changes\": %u, \"waits\": %u, "
      "\"end\": %u},\n",
      s.notes, s.instrument_changes, s.waits, has_end ? 1u : 0u);
  std::printf("  \"voices_used\": [");
  for (int v = 0, n = 0; v < 16; ++v) {
    if (s.voices_used >> v & 1) std::printf("%s%d", n++ ? ", " : "", v);
  }
  std::printf("],\n");
  if (s.lowest_note >= 0) {
    std::printf(
        "  \"notes\": {\"lowest\": %d, \"lowest_name\": \"%s\", \"highest\": %d, "
        "\"highest_name\": \"%s\"},\n",
        s.lowest_note, note_name(s.lowest_note).c_str(), s.highest_note,
        note_name(s.highest_note).c_str());
  } else {
    std::printf("  \"notes\": null,\n");
  }
  std::printf(
      "  \"pass\": {\"ticks\": %llu, \"seconds\": %.6f, \"end_tick\": %llu, "
      "\"loop_gap\": %d, \"restarts\": %s},\n",
      static_cast<unsigned long long>(s.pass_ticks), s.pass_seconds,
      static_cast<unsigned long long>(s.end_tick), int(SCRPLAY_LOOP_GAP),
      s.restarts ? "true" : "false");
  std::printf("  \"player_buffer\": %d,\n  \"fits_player\": %s,\n", PLATFORM_HEAP_SIZE,
              !f.empty() && f.size() <= PLATFORM_HEAP_SIZE ? "true" : "false");
  std::printf("  \"events\": [");
  for (size_t i = 0; i < s.events.size(); ++i) {
    const ListedEvent& l = s.events[i];
    const SongEvent& e = l.event;
    std::printf("%s\n    {\"tick\": %lu, \"offset\": %zu, \"event\": \"%s\"", i ? "," : "",
                static_cast<unsigned long>(l.tick), l.offset, event_name(e.kind));
    if (e.kind == SONG_EVENT_NOTE)
      std::printf(", \"voice\": %u, \"note\": %u, \"duration\": %u", e.voice, e.value, e.word);
    if (e.kind == SONG_EVENT_INSTRUMENT)
      std::printf(", \"voice\": %u, \"index\": %u", e.voice, e.value);
    if (e.kind == SONG_EVENT_WAIT) std::printf(", \"ticks\": %u", e.word);
    if (e.kind == SONG_EVENT_UNKNOWN || e.kind == SONG_EVENT_CUT_SHORT)
      std::printf(", \"code\": %u", e.code);
    std::printf("}");
  }
  std::printf("%s],\n  \"warnings\": [", s.events.empty() ? "" : "\n  ");
  for (size_t i = 0; i < r.warnings.size(); ++i) {
    std::printf("%s{\"offset\": %zu, \"found\": %s}", i ? ", " : "", r.warnings[i].offset,
                json_string(r.warnings[i].what).c_str());
  }
  std::printf("],\n  \"valid\": %s,\n", r.valid ? "true" : "false");
  if (r.valid) {
    std::printf("  \"broken\": null\n}\n");
  } else {
    std::printf("  \"broken\": {\"offset\": %zu, \"found\": %s, \"rule\": %s}\n}\n",
                r.broken.offset, json_string(r.broken.what).c_str(),
                json_string(scrtool::song_check::rule_text(r.broken.rule)).c_str());
  }
}

int info_run(const Arguments& a) {
  const std::string& path = a.operands[0];
  const SongFile file = read_song_file(path);
  if (!file.readable) return fail(info_command, EXIT_USAGE, file.error);
  const bool json = a.has("json");
  if (file.too_long) {
    if (json) {
      print_json(path, file, SongSummary{}, scrtool::song_check::Result{});
    } else {
      std::printf("file: %s, more than %zu bytes\ninvalid: %s\n", path.c_str(),
                  SONG_FILE_READ_LIMIT, file.error.c_str());
    }
    return EXIT_INVALID;
  }
  const SongSummary s = summarize(file.bytes.data(), file.bytes.size());
  const scrtool::song_check::Result r =
      scrtool::song_check::check(file.bytes.data(), file.bytes.size());
  if (json) {
    print_json(path, file, s, r);
  } else {
    print_text(path, file.bytes, s);
    print_verdict(r);
  }
  return r.valid ? EXIT_DONE : EXIT_INVALID;
}

}  // namespace

}  // namespace scrtool
