// scrtool info: prints a song file for people (mode, instrument table
// field by field, events with their absolute ticks), then whether it
// keeps the rules a reader may rely on, with the first rule broken and
// its offset. Exit status 0 when it keeps them, 1 when not or on error.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "song_check.h"
#include "song_reader.h"
#include "subcommand.h"

namespace scrtool {

namespace {

// Instrument record fields by byte; null for the reserved bytes.
const char* const record_fields[INSTRUMENT_RECORD_SIZE] = {
    "mod_ksl",     "mod_multiple", "mod_attack",  "mod_sustain",  "mod_eg_type", "mod_decay",
    "mod_release", "mod_level",    "mod_am",      "mod_vibrato",  "mod_ksr",     "car_ksl",
    "car_multiple", nullptr,       "car_attack",  "car_sustain",  "car_eg_type", "car_decay",
    "car_release", "car_level",    "car_am",      "car_vibrato",  "car_ksr",     "connection",
    "mod_wave",    "car_wave",     "feedback",    nullptr,
};

void print_instruments(const std::vector<uint8_t>& f, size_t count) {
  std::printf("instruments: %zu\n", count);
  for (size_t i = 0; i < count; ++i) {
    const size_t base = SONG_INSTRUMENTS + INSTRUMENT_RECORD_SIZE * i;
    if (base + INSTRUMENT_RECORD_SIZE > f.size()) {
      std::printf("instrument %zu at offset %zu: cut short by the end of the file\n", i, base);
      return;
    }
    std::printf("instrument %zu at offset %zu:\n", i, base);
    for (int b = 0; b < INSTRUMENT_RECORD_SIZE; ++b) {
      if (record_fields[b]) std::printf("  %-13s %u\n", record_fields[b], f[base + b]);
    }
  }
}

void print_events(const std::vector<uint8_t>& f) {
  const uint8_t* const end = f.data() + f.size();
  SongHeader header;
  song_read_header(f.data(), end, &header);
  SongCursor cursor;
  song_cursor_start(&cursor, &header, end);
  std::printf("events from offset %td:\n", header.stream - f.data());
  while (true) {
    const uint8_t* const at = cursor.at;
    const uint32_t tick = cursor.tick;
    SongEvent e;
    const bool more = song_cursor_next(&cursor, &e);
    if (e.kind == SONG_EVENT_NO_END) break;
    std::printf("  tick %-6lu offset %-6td ", static_cast<unsigned long>(tick), at - f.data());
    switch (e.kind) {
      case SONG_EVENT_NOTE:
        std::printf("EV_NOTE voice %u note %u duration %u\n", e.voice, e.value, e.word);
        break;
      case SONG_EVENT_INSTRUMENT:
        std::printf("EV_INSTRUMENT voice %u index %u\n", e.voice, e.value);
        break;
      case SONG_EVENT_WAIT:
        std::printf("EV_WAIT %u\n", e.word);
        break;
      case SONG_EVENT_END:
        std::printf("EV_END\n");
        if (end - at > 1) std::printf("  %td bytes follow EV_END\n", end - at - 1);
        return;
      case SONG_EVENT_CUT_SHORT:
        std::printf("event code %u cut short by the end of the file\n", e.code);
        return;
      case SONG_EVENT_UNKNOWN:
        std::printf("unknown code %u: listing stops\n", e.code);
        return;
    }
    if (!more) return;
  }
  std::printf("  the file ends without EV_END\n");
}

}  // namespace

int info_main(int argc, char** argv) {
  if (argc != 1) {
    std::fputs("scrtool info: one FILE\nusage: scrtool info FILE\n", stderr);
    return 1;
  }
  std::ifstream in(argv[0], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "scrtool info: cannot open %s\n", argv[0]);
    return 1;
  }
  const std::vector<uint8_t> f((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    std::fprintf(stderr, "scrtool info: cannot read %s\n", argv[0]);
    return 1;
  }

  std::printf("file: %s, %zu bytes\n", argv[0], f.size());
  if (!f.empty()) {
    std::printf("mode: %s (rhythm flag %u)\n", f[0] == 0 ? "melodic, voices 0-8" : "rhythm, voices 0-10",
                f[0]);
  }
  if (f.size() >= 2) {
    print_instruments(f, f[1]);
    const size_t stream = SONG_INSTRUMENTS + size_t(INSTRUMENT_RECORD_SIZE) * f[1];
    if (stream <= f.size()) print_events(f);
  }

  const song_check::Result r = song_check::check(f.data(), f.size());
  for (const song_check::Finding& w : r.warnings) {
    std::printf("warning: offset %zu: %s\n", w.offset, w.what.c_str());
  }
  if (r.valid) {
    std::printf("valid: keeps rules 1, 3, 4, 5, 6, 7 and 9\n");
    return 0;
  }
  std::printf("invalid: rule %d broken at offset %zu: %s\n", r.broken.rule, r.broken.offset,
              r.broken.what.c_str());
  return 1;
}

}  // namespace scrtool
