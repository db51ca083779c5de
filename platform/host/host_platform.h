// The host's simulated PC, beyond the port bus of port_bus.h: the
// interrupt flag, the interrupt vector table, the BIOS timer interrupt,
// the heap, files, console and program end. platform.h's functions are
// implemented over this state; tests and tools use these calls to set the
// machine up, look inside it, and catch the program's exit.
//
// One machine per process, as on a PC. reset() puts it back to power-on:
// time 0, no devices, interrupts enabled, the standard timer rate, the
// BIOS's own vectors, an empty heap, no open files, no hooks.
#ifndef PLATFORM_HOST_HOST_PLATFORM_H
#define PLATFORM_HOST_HOST_PLATFORM_H

#include <cstdint>
#include <functional>

#include "platform/host/port_bus.h"
#include "platform/platform.h"

namespace host {

// Master cycles one read of the BIOS tick count takes.
inline constexpr uint64_t CLOCK_READ_CYCLES = 28;
// Interrupt vectors the simulated BIOS serves.
inline constexpr uint8_t IRQ0_VECTOR = 0x08;
inline constexpr uint8_t USER_TICK_VECTOR = 0x1C;

void reset();

// The interrupt flag and the timer's request latch (one held request).
bool interrupts_enabled();
bool interrupt_pending();

// Host functions that stand where real-mode interrupt handlers would. Each
// function gets one far address (always the same for the same function),
// never 0:0, so it can sit in the vector table.
using Handler = void (*)();
FarVector handler_vector(Handler handler);
// Calls the handler behind a far address as an interrupt would (flags
// saved, restored on return). An address with no handler behind it does
// nothing.
void call_as_interrupt(FarVector vector);

// The BIOS: its tick count (what platform_clock reads), and how often its
// own INT 1Ch handler, which only returns, has been called.
int32_t bios_ticks();
uint32_t bios_user_tick_calls();
// The BIOS handlers themselves, as installed at reset.
FarVector bios_irq0_vector();
FarVector bios_user_tick_vector();

// Timer channel 0: the divisor in force (1-65536) and the cycle at which
// its next interrupt falls due.
uint32_t timer_divisor();
uint64_t timer_next_due();
// The timer itself, for a device that taps its ports and passes them on.
PortDevice& timer_device();

// Heap bytes handed out so far.
uint16_t heap_used();

// Hooks that catch output and the program's end. An exit hook should not
// return (throw, or longjmp); if it does, the process ends as without one.
void set_print_hook(std::function<void(const char*)> hook);
void set_exit_hook(std::function<void(uint8_t status)> hook);
void set_stay_resident_hook(std::function<void(uint8_t status)> hook);

// When a sound device runs the timer interrupt on a thread of its own, the
// foreground's interrupt flag must hold that thread off too: `lock` is
// called as platform_disable_interrupts clears a set flag, `unlock` once
// platform_enable_interrupts has set a clear one again (and taken a held
// request). Without hooks (the default, and after reset) only the flag
// changes.
void set_interrupt_lock_hooks(Handler lock, Handler unlock);

}  // namespace host

#endif
