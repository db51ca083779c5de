// libFuzzer entry: the sequencer and the FM driver on an arbitrary song
// image with the input's divisor and gap.
//
// Every register write costs the FM driver 41 status reads, and on the
// host bus each access is routed, timed and may raise the simulated timer
// interrupt; that bus is not what this target tests. The entry therefore
// gives the bus direct port functions before the first input: data port
// writes are counted, status reads answer 0, nothing else happens. The
// regression test runs the same inputs over the bus with a counting
// device: slower, the same checks.
#include "fuzz/fuzz_entry.h"
#include "fuzz/inputs/player_ports.h"
#include "platform/host/port_bus.h"
#include "platform/platform.h"

namespace {

__attribute__((no_sanitize("coverage"))) void count_port_out(uint16_t port, uint8_t) {
  if (port == OPL_DATA_PORT) ++fuzz::player_register_writes;
}

__attribute__((no_sanitize("coverage"))) uint8_t answer_port_in(uint16_t) { return 0; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  host::bus_set_direct_ports(count_port_out, answer_port_in);
  return 0;
}

FUZZ_ENTRY(fuzz::run_player)
