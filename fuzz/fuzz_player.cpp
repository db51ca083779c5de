// libFuzzer entry: the sequencer and the FM driver on an arbitrary song
// image with the input's divisor and gap.
//
// Every register write costs the FM driver 41 status reads, and on the
// host bus each access is routed, timed and may raise the simulated timer
// interrupt; that bus is not what this target tests. The link wraps the
// two port functions (-Wl,--wrap), so the driver's accesses land here:
// data port writes are counted, status reads answer 0, nothing else
// happens. The seam's functions have C++ linkage, so the wrapped symbols
// are their mangled names; should they ever stop matching, the accesses
// take the bus again and the target's counting device counts them there:
// slower, but the same checks.
#include "fm_driver.h"
#include "fuzz_entry.h"
#include "player_ports.h"

extern "C" {

__attribute__((no_sanitize("coverage"))) void __wrap__Z17platform_port_outth(uint16_t port, uint8_t) {
  if (port == OPL_DATA_PORT) ++fuzz::player_register_writes;
}

__attribute__((no_sanitize("coverage"))) uint8_t __wrap__Z16platform_port_int(uint16_t) { return 0; }

}

FUZZ_ENTRY(fuzz::run_player)
