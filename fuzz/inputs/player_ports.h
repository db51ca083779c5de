// The player target's count of chip register writes (data port writes).
// On the host bus a counting device keeps it; the libFuzzer entry gives
// the bus direct port functions that keep it without the bus's simulated
// time (fuzz_player.cpp).
#ifndef FUZZ_INPUTS_PLAYER_PORTS_H
#define FUZZ_INPUTS_PLAYER_PORTS_H

#include <cstdint>

namespace fuzz {
extern uint32_t player_register_writes;
}

#endif
