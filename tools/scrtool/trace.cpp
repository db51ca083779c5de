// scrtool trace: plays a song on the simulated machine without sound and
// prints every chip register write, one line each: the timer call that
// made it (0 for the song's start), the register and the value, both as
// two upper-case hex digits ("0 BD 20").
#include <cstdio>
#include <string>

#include "access_recorder.h"
#include "host_platform.h"
#include "platform.h"
#include "sequencer.h"
#include "startup.h"
#include "subcommand.h"

namespace scrtool {

namespace {

int trace_usage(const char* why) {
  std::fprintf(stderr, "scrtool trace: %s\nusage: scrtool trace FILE [--calls N] [--divisor D] [--gap G]\n",
               why);
  return 1;
}

}  // namespace

int trace_main(int argc, char** argv) {
  const char* path = nullptr;
  long long calls = 300;
  long long divisor = SCRPLAY_TEMPO_DIVISOR;
  long long gap = SCRPLAY_LOOP_GAP;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    long long* target = arg == "--calls" ? &calls : arg == "--divisor" ? &divisor : arg == "--gap" ? &gap : nullptr;
    if (target) {
      if (i + 1 >= argc) return trace_usage((arg + " needs a value").c_str());
      const bool is_calls = target == &calls;
      const auto value = parse_integer(argv[++i], is_calls ? 0 : INT16_MIN,
                                       is_calls ? 1000000000LL : INT16_MAX);
      if (!value) {
        return trace_usage((arg + " takes " + (is_calls ? "a count of 0 or more" : "a 16-bit signed integer")).c_str());
      }
      *target = *value;
    } else if (!arg.empty() && arg[0] == '-') {
      return trace_usage(("unknown option " + arg).c_str());
    } else if (path) {
      return trace_usage("one FILE only");
    } else {
      path = argv[i];
    }
  }
  if (!path) return trace_usage("no FILE given");

  host::reset();
  host::AccessRecorder chip;
  chip.keep_accesses(false);
  host::bus_attach(&chip);
  long long call = 0;
  chip.on_register_write([&](const host::RegisterWrite& w) {
    std::printf("%lld %02X %02X\n", call, w.reg, w.value);
  });

  uint16_t size = 0;
  const uint8_t* song = song_load(path, &size);
  if (!song) {
    std::fprintf(stderr,
                 "scrtool trace: cannot load %s (missing, unreadable, empty, or over %u bytes)\n",
                 path, unsigned(PLATFORM_HEAP_SIZE));
    host::reset();
    return 1;
  }
  song_start(song, size, int16_t(divisor), int16_t(gap));
  for (call = 1; call <= calls; ++call) {
    // As in the timer interrupt.
    platform_disable_interrupts();
    song_tick();
    platform_enable_interrupts();
  }
  host::reset();
  return std::fflush(stdout) == 0 ? 0 : 1;
}

}  // namespace scrtool
