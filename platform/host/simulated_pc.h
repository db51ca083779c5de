// Internal to the host platform: the one simulated machine's state, shared
// by the files that implement the bus, the interrupts and the services.
#ifndef PLATFORM_HOST_SIMULATED_PC_H
#define PLATFORM_HOST_SIMULATED_PC_H

#include <cstdint>
#include <vector>

#include "platform/host/host_platform.h"
#include "platform/host/pit.h"

namespace host::detail {

struct SimulatedPc {
  SimulatedPc();
  std::vector<PortDevice*> devices;
  uint64_t now = 0;
  Pit pit;
  bool interrupt_flag = true;
  bool irq0_held = false;
  FarVector vectors[256];
  int32_t bios_ticks = 0;
  uint32_t user_tick_calls = 0;
};

SimulatedPc& pc();

// The timer's IRQ0 line: taken at once with interrupts enabled, else held.
void raise_irq0();
// Sets the interrupt flag; enabling takes a held request.
void set_interrupt_flag(bool enabled);

void reset_services();
void reset_song_handover();

}  // namespace host::detail

#endif
