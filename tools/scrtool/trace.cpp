// scrtool trace: plays a song on the simulated machine without sound and
// prints every chip register write as it is made, one line each: the timer
// call that made it (0 for the song's start), the register and the value,
// both as two upper-case hex digits ("0 BD 20"). Nothing is kept, so any
// number of calls runs in the same memory.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/host/access_recorder.h"
#include "platform/host/host_platform.h"
#include "platform/platform.h"
#include "platform/platform_memory.h"
#include "player/sequencer.h"
#include "player/startup.h"
#include "songinput/input_file.h"
#include "songtime/limits.h"
#include "tools/scrtool/subcommand.h"

namespace scrtool {

namespace {

int trace_run(const Arguments& a);

}  // namespace

const Subcommand trace_command{
    .name = "trace",
    .summary = "print the chip register writes a song makes, timer call by timer call",
    .operands = "FILE",
    .details =
        "Plays FILE through the player's sequencer and FM driver and prints one line per\n"
        "register write: the timer call (0 for the song's start), register and value in\n"
        "hex, e.g. \"0 BD 20\".\n",
    .options =
        {
            {.name = "calls",
             .value = "N",
             .help = "timer calls to run",
             .kind = ValueKind::whole,
             .low = 0,
             .high = songtime::MAX_TRACE_CALLS,
             .default_value = "300"},
            {.name = "divisor",
             .value = "D",
             .help = "tempo divisor",
             .kind = ValueKind::whole,
             .low = INT16_MIN,
             .high = INT16_MAX,
             .default_value = "3"},
            {.name = "gap",
             .value = "G",
             .help = "loop gap in ticks",
             .kind = ValueKind::whole,
             .low = INT16_MIN,
             .high = INT16_MAX,
             .default_value = "30"},
        },
    .min_operands = 1,
    .max_operands = 1,
    .run = trace_run,
};

namespace {

int trace_run(const Arguments& a) {
  const Subcommand& c = trace_command;
  const long long calls = a.whole("calls", 300);
  const long long divisor = a.whole("divisor", SCRPLAY_TEMPO_DIVISOR);
  const long long gap = a.whole("gap", SCRPLAY_LOOP_GAP);
  const std::string& path = a.operands[0];
  const songinput::InputFile file = songinput::read_song_input(path);
  if (!file.readable) return fail(c, EXIT_USAGE, file.error);
  if (!file.loadable) return fail(c, EXIT_INVALID, file.error);

  host::reset();
  host::AccessRecorder chip;
  chip.keep_accesses(false);
  chip.keep_register_writes(false);
  host::bus_attach(&chip);
  long long call = 0;
  bool written = true;
  int write_error = 0;
  chip.on_register_write([&](const host::RegisterWrite& w) {
    if (!written) return;
    written = std::printf("%lld %02X %02X\n", call, w.reg, w.value) > 0;
    if (!written) write_error = errno;
  });

  // The image as read, which the player would load byte for byte.
  song_start(file.bytes.data(), uint16_t(file.bytes.size()), int16_t(divisor), int16_t(gap));
  for (call = 1; call <= calls && written; ++call) {
    // As in the timer interrupt.
    platform_disable_interrupts();
    song_tick();
    platform_enable_interrupts();
  }
  host::bus_detach(&chip);
  host::reset();
  if (!written)
    return fail(c, EXIT_USAGE,
                std::string("cannot write standard output: ") + std::strerror(write_error));
  return EXIT_DONE;
}

}  // namespace

}  // namespace scrtool
