// scrtool trace: plays a song on the simulated machine without sound and
// prints every chip register write as it is made, one line each: the timer
// call that made it (0 for the song's start), the register and the value,
// both as two upper-case hex digits ("0 BD 20"). Nothing is kept, so any
// number of calls runs in the same memory. -v first shows the settings in
// use on standard error.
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
#include "tools/scrtool/shared_options.h"
#include "tools/scrtool/song_command.h"
#include "tools/scrtool/subcommand.h"

namespace scrtool {

namespace {

// What trace's options set.
struct TraceOptions {
  long long calls = 300;
  long long divisor = SCRPLAY_TEMPO_DIVISOR;
  long long gap = SCRPLAY_LOOP_GAP;
  bool verbose = false;
};

int trace_run(const TraceOptions& o, const std::vector<std::string>& operands);

}  // namespace

const Subcommand trace_command = Command<TraceOptions>{
    .name = "trace",
    .summary = "print the chip register writes a song makes, timer call by timer call",
    .operands = "FILE",
    .operand_files = {"scr"},
    .details =
        "Plays FILE through the player's sequencer and FM driver and prints one line per\n"
        "register write: the timer call (0 for the song's start), register and value in\n"
        "hex, e.g. \"0 BD 20\".\n",
    .options =
        {
            bind({.name = "calls",
                  .value = "N",
                  .help = "timer calls to run",
                  .kind = ValueKind::whole,
                  .low = 0,
                  .high = songtime::MAX_TRACE_CALLS,
                  .default_value = "300"},
                 &TraceOptions::calls),
            bind({.name = "divisor",
                  .value = "D",
                  .help = "tempo divisor",
                  .kind = ValueKind::whole,
                  .low = INT16_MIN,
                  .high = INT16_MAX,
                  .default_value = "3"},
                 &TraceOptions::divisor),
            bind({.name = "gap",
                  .value = "G",
                  .help = "loop gap in ticks",
                  .kind = ValueKind::whole,
                  .low = INT16_MIN,
                  .high = INT16_MAX,
                  .default_value = "30"},
                 &TraceOptions::gap),
            verbose_option<TraceOptions>(),
        },
    .min_operands = 1,
    .max_operands = 1,
    .run = trace_run,
};

namespace {

int trace_run(const TraceOptions& o, const std::vector<std::string>& operands) {
  const Subcommand& c = trace_command;
  const long long calls = o.calls;
  const long long divisor = o.divisor;
  const long long gap = o.gap;
  const std::string& path = operands[0];
  const songinput::InputFile file = songinput::read_song_input(path);
  if (!file.readable) return fail(c, EXIT_USAGE, file.error);
  if (!file.loadable) return fail(c, refusal_status(file), file.error);
  if (o.verbose)
    std::fprintf(stderr,
                 "scrtool trace: %lld timer calls, tempo divisor %lld, loop gap %lld ticks\n",
                 calls, divisor, gap);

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
