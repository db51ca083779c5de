// scrtool trace: plays a song on the simulated machine without sound and
// prints every chip register write as it is made, one line each: the timer
// call that made it (0 for the song's start), the register and the value,
// both as two upper-case hex digits ("0 BD 20"). Nothing is kept, so any
// number of calls runs in the same memory.
#include <cstdio>
#include <string>

#include "platform/host/access_recorder.h"
#include "platform/host/host_platform.h"
#include "platform/platform.h"
#include "platform/platform_memory.h"
#include "player/sequencer.h"
#include "player/startup.h"
#include "tools/scrtool/numbers.h"
#include "tools/scrtool/song_bytes.h"
#include "tools/scrtool/subcommand.h"

namespace scrtool {

namespace {

constexpr long long MAX_CALLS = 1000000000;

int trace_run(const Arguments& a);

}  // namespace

const Subcommand trace_command{
    "trace",
    "print the chip register writes a song makes, timer call by timer call",
    "FILE",
    "Plays FILE through the player's sequencer and FM driver and prints one line per\n"
    "register write: the timer call (0 for the song's start), register and value in\n"
    "hex, e.g. \"0 BD 20\".\n",
    {
        {"calls", "N", "timer calls to run, 0 to 1000000000 (default 300)"},
        {"divisor", "D", "tempo divisor, -32768 to 32767 (default 3)"},
        {"gap", "G", "loop gap in ticks, -32768 to 32767 (default 30)"},
    },
    1,
    1,
    trace_run,
};

namespace {

int trace_run(const Arguments& a) {
  const Subcommand& c = trace_command;
  long long calls = 300;
  long long divisor = SCRPLAY_TEMPO_DIVISOR;
  long long gap = SCRPLAY_LOOP_GAP;
  if (a.has("calls")) {
    const auto v = parse_integer(a.value("calls"), 0, MAX_CALLS);
    if (!v) return usage_error(c, "--calls takes a whole number from 0 to 1000000000");
    calls = *v;
  }
  for (auto [name, target] : {std::pair{"divisor", &divisor}, std::pair{"gap", &gap}}) {
    if (!a.has(name)) continue;
    const auto v = parse_integer(a.value(name), INT16_MIN, INT16_MAX);
    if (!v)
      return usage_error(c,
                         std::string("--") + name + " takes a whole number from -32768 to 32767");
    *target = *v;
  }
  const std::string& path = a.operands[0];
  const SongFile file = read_song_file(path);
  if (!file.readable) return fail(c, EXIT_USAGE, file.error);
  if (!file.loadable) return fail(c, EXIT_INVALID, file.error);

  host::reset();
  host::AccessRecorder chip;
  chip.keep_accesses(false);
  chip.keep_register_writes(false);
  host::bus_attach(&chip);
  long long call = 0;
  bool written = true;
  chip.on_register_write([&](const host::RegisterWrite& w) {
    written = written && std::printf("%lld %02X %02X\n", call, w.reg, w.value) > 0;
  });

  uint16_t size = 0;
  const uint8_t* song = song_load(path.c_str(), &size);
  if (!song) {
    host::reset();
    return fail(c, EXIT_USAGE, "cannot read " + path);
  }
  song_start(song, size, int16_t(divisor), int16_t(gap));
  for (call = 1; call <= calls && written; ++call) {
    // As in the timer interrupt.
    platform_disable_interrupts();
    song_tick();
    platform_enable_interrupts();
  }
  host::bus_detach(&chip);
  host::reset();
  // main reports standard output that could not be written.
  return written ? EXIT_DONE : EXIT_USAGE;
}

}  // namespace

}  // namespace scrtool
