// The player on an arbitrary song image: started with the input's divisor
// and gap, ticked for a few thousand timer calls as the timer interrupt
// would (interrupts disabled), the FM driver's register writes counted by a
// device that does nothing else. The image sits in a heap block of exactly
// its size, so AddressSanitizer sees any read outside it.
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "fmdriver/fm_driver.h"
#include "fuzz/inputs/fuzz_inputs.h"
#include "fuzz/inputs/player_ports.h"
#include "platform/host/host_platform.h"
#include "platform/platform.h"
#include "player/sequencer.h"
#include "songdata/song_format.h"
#include "songdata/song_reader.h"

namespace fuzz {

uint32_t player_register_writes;

namespace {

// Timer calls per input: at the player's divisor of 3, about eight minutes
// of music.
constexpr uint32_t TIMER_CALLS = 3000;
// Input bytes before the image: divisor, gap (2), options.
constexpr size_t PLAYER_PREFIX = 4;
constexpr uint8_t OPTION_STOP = 0x01;
constexpr uint8_t OPTION_RESTART = 0x02;
// The sequencer takes images of up to 16-bit sizes.
constexpr size_t LARGEST_IMAGE = 0xFFFF;

// Work one input may do, so that every input stays far below the fuzzer's
// one-second timeout over its thousands of calls. Counted in register
// writes plus event bytes read; the ticking stops once the budget is spent
// (what ran until then is checked as usual).
constexpr uint64_t WORK_BUDGET = 100000;
// song_stop drains for the tempo divisor times the longest note; it runs
// only when that is at most this many timer calls.
constexpr uint64_t STOP_CALL_BUDGET = 1 << 19;

// Register writes of each voice operation, as the FM driver makes them: a
// key-off is one write (0xB0 + v, or 0xBD for a percussion voice); a
// key-on at most three (the bass drum's and tom-tom's pitch, then 0xBD);
// an instrument change at most two operators of five registers and 0xC0.
constexpr uint32_t NOTE_OFF_WRITES = 1;
constexpr uint32_t NOTE_ON_WRITES = 3;
constexpr uint32_t INSTRUMENT_WRITES = 2 * 5 + 1;

// The most register writes one timer call may make, whatever the image:
// every voice released, then at most the sequencer's budget of instrument
// changes and notes (a wait and the end write nothing).
constexpr uint32_t WRITES_PER_CALL = SONG_VOICES * NOTE_OFF_WRITES +
                                     CALL_INSTRUMENTS * INSTRUMENT_WRITES +
                                     CALL_NOTES * NOTE_ON_WRITES;
// The most event bytes one timer call may read: its notes, and its other
// events of three bytes each.
constexpr size_t BYTES_PER_CALL =
    size_t{CALL_NOTES} * EV_NOTE_SIZE +
    size_t{CALL_EVENTS - CALL_NOTES} * std::max(EV_INSTRUMENT_SIZE, EV_WAIT_SIZE);

// Counts the chip register writes (data port) and answers status reads
// with 0; nothing else, so the hot path stays short.
class WriteCounter final : public host::PortDevice {
 public:
  bool claims(uint16_t port) const override {
    return port == OPL_ADDRESS_PORT || port == OPL_DATA_PORT;
  }
  void write(uint16_t port, uint8_t, uint64_t) override {
    if (port == OPL_DATA_PORT) ++player_register_writes;
  }
  uint8_t read(uint16_t, uint64_t) override { return 0; }
};

// Event bytes read by one call that moved the stream from `before` to
// `after`: a restart of the stream ends the call, so it happens at most
// once.
size_t bytes_read(const uint8_t* before, const uint8_t* after) {
  if (after >= before) return size_t(after - before);
  return size_t(song_state.song_end - before) + size_t(after - song_state.stream_ptr);
}

int16_t word_at(const uint8_t* p) { return int16_t(uint16_t(p[0] | (p[1] << 8))); }

// The offsets at which the song reader, walking the stream from its start,
// finds an event (the last one: where the stream ends or stops), so that
// the sequencer can be held to stand only where the reader would.
std::vector<bool> event_starts(const uint8_t* image, size_t size) {
  std::vector<bool> starts(size + 1, false);
  SongHeader header;
  song_read_header(image, image + size, &header);
  SongCursor cursor;
  song_cursor_start(&cursor, &header, image + size);
  SongEvent event;
  do {
    starts[size_t(cursor.at - image)] = true;
  } while (song_cursor_next(&cursor, &event));
  return starts;
}

const char* check_pointers(const uint8_t* image, size_t size, const std::vector<bool>& starts) {
  if (song_state.song_end != image + size) return "song_end is not the end of the image";
  if (song_state.stream_ptr < image || song_state.stream_ptr > song_state.song_end)
    return "stream_ptr outside the image";
  if (song_state.event_ptr < song_state.stream_ptr || song_state.event_ptr > song_state.song_end)
    return "event_ptr outside the stream";
  if (!starts[size_t(song_state.event_ptr - image)]) return "event_ptr between the reader's events";
  if (song_state.song_ptr != nullptr && song_state.song_ptr != image)
    return "song_ptr is neither the image nor null";
  if (song_state.playing > 1) return "playing is neither 0 nor 1";
  return nullptr;
}

}  // namespace

const char* run_player(const uint8_t* data, size_t size) {
  if (size < PLAYER_PREFIX) return nullptr;
  const int16_t divisor = int8_t(data[0]);
  const int16_t gap = word_at(data + 1);
  const uint8_t options = data[3];
  size_t image_size = size - PLAYER_PREFIX;
  if (image_size > LARGEST_IMAGE) image_size = LARGEST_IMAGE;
  std::unique_ptr<uint8_t[]> block(new uint8_t[image_size]);
  uint8_t* image = block.get();
  if (image_size) std::memcpy(image, data + PLAYER_PREFIX, image_size);

  host::reset();
  WriteCounter counter;
  host::bus_attach(&counter);
  // The driver's key shadows survive a reset of the chip; start every
  // input from program load.
  fm_state = FM_STATE_AT_LOAD;

  const std::vector<bool> starts = event_starts(image, image_size);
  song_start(image, uint16_t(image_size), divisor, gap);
  const char* broken = host::interrupts_enabled() ? check_pointers(image, image_size, starts)
                                                  : "song_start left interrupts disabled";
  // The timer interrupt calls song_tick with interrupts disabled, and
  // nothing else runs between its calls here.
  platform_disable_interrupts();
  uint64_t work = 0;
  for (uint32_t call = 0; call < TIMER_CALLS && !broken && work < WORK_BUDGET; ++call) {
    if ((options & OPTION_RESTART) && call == TIMER_CALLS / 2) {
      song_start(image, uint16_t(image_size), divisor, gap);
      platform_disable_interrupts();
    }
    const bool sequencing = song_state.song_ptr != nullptr;
    const uint8_t* before = song_state.event_ptr;
    player_register_writes = 0;
    song_tick();
    work += player_register_writes + bytes_read(before, song_state.event_ptr);
    if (host::interrupts_enabled()) {
      broken = "song_tick enabled interrupts";
    } else if (player_register_writes > WRITES_PER_CALL) {
      broken = "one timer call wrote more registers than its budget allows";
    } else if (song_state.event_ptr >= before &&
               size_t(song_state.event_ptr - before) > BYTES_PER_CALL) {
      broken = "one timer call read more events than its budget allows";
    } else if (song_state.tick_unfinished && !song_state.song_ptr) {
      broken = "a tick is left unfinished with no song to finish it";
    } else if (!sequencing && player_register_writes > SONG_VOICES * NOTE_OFF_WRITES) {
      broken = "a timer call after the end of sequencing did more than release notes";
    } else {
      broken = check_pointers(image, image_size, starts);
    }
  }

  platform_enable_interrupts();
  uint32_t sounding = 0;
  int16_t longest = 0;
  for (int16_t left : song_state.note_left) {
    sounding += left > 0;
    if (left > longest) longest = left;
  }
  const uint64_t stop_calls = uint64_t(divisor > 1 ? divisor : 1) * (uint64_t(longest) + 1);
  if (!broken && (options & OPTION_STOP) && stop_calls <= STOP_CALL_BUDGET) {
    player_register_writes = 0;
    song_stop();
    if (song_playing() != 0) {
      broken = "song_stop returned with the sequencer still playing";
    } else if (player_register_writes > sounding * NOTE_OFF_WRITES) {
      broken = "song_stop wrote more than one key-off per sounding note";
    } else if (song_state.song_ptr != nullptr) {
      broken = "song_stop left a song to sequence";
    } else if (!host::interrupts_enabled()) {
      broken = "song_stop left interrupts disabled";
    }
    for (int16_t left : song_state.note_left) {
      if (!broken && left > 0) broken = "song_stop left a note sounding";
    }
  }
  host::bus_detach(&counter);
  return broken;
}

}  // namespace fuzz
