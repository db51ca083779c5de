// The host's I/O port bus and its simulated time. Devices (the access
// recorder, the OPL2 emulator) attach to it; platform_port_out and
// platform_port_in reach whichever device claims the port. A port that no
// device claims reads 0xFF, as an empty ISA bus does.
//
// Simulated time counts cycles of the PC's 14,318,180 Hz master crystal,
// from which both the timer input (/12 = 1,193,182 Hz) and the OPL2's
// sample clock (/4/72, about 49,716 Hz) derive, so the two stay in an
// exact integer ratio. Every port access costs bus time, so that busy
// waits on the clock make progress; tools and the audio path move time on
// by whole samples.
#ifndef PLATFORM_HOST_PORT_BUS_H
#define PLATFORM_HOST_PORT_BUS_H

#include <cstdint>

namespace host {

// Master crystal of the PC, in Hz.
inline constexpr uint64_t MASTER_HZ = 14318180;
// Master cycles per period of the 8253/8254 timer input.
inline constexpr uint64_t PIT_CYCLES = 12;
// Master cycles between two timer interrupts at the BIOS rate (the
// timer's standard divisor of 65,536).
inline constexpr uint64_t TICK_INTERRUPT_CYCLES = 65536 * PIT_CYCLES;
// Master cycles one ISA port access takes (about 1 microsecond).
inline constexpr uint64_t PORT_ACCESS_CYCLES = 14;

class PortDevice {
 public:
  virtual ~PortDevice() = default;
  virtual bool claims(uint16_t port) const = 0;
  // `now` is the bus's simulated time at the access, in master cycles.
  virtual void write(uint16_t port, uint8_t value, uint64_t now) = 0;
  virtual uint8_t read(uint16_t port, uint64_t now) = 0;
};

// Attach and detach devices; the first attached device that claims a port
// gets its accesses.
void bus_attach(PortDevice* device);
void bus_detach(PortDevice* device);
void bus_detach_all();

// Direct port functions: once set, every port access goes to them instead
// of the devices and costs no bus time, for a program that drives the
// player without the simulated bus (the player's fuzz target, which the
// routing and timing would only slow down). Kept across reset(), since it
// is the program's choice of bus rather than machine state; null
// functions give the bus back.
using DirectPortOut = void (*)(uint16_t port, uint8_t value);
using DirectPortIn = uint8_t (*)(uint16_t port);
void bus_set_direct_ports(DirectPortOut out, DirectPortIn in);

// Simulated time, in master cycles.
uint64_t bus_now();
// Moves simulated time forward to `when` (never backwards), letting the
// simulated timer issue the interrupts that fall due on the way.
void bus_advance_to(uint64_t when);

}  // namespace host

#endif
