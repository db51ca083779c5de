// The host's interrupt machinery: the interrupt flag with the timer's one
// request latch, the vector table, host handlers standing behind far
// addresses, and the simulated BIOS timer interrupt that counts ticks and
// issues INT 1Ch.
#include <vector>

#include "platform/host/simulated_pc.h"

namespace host {

namespace detail {

namespace {

// Host handlers, indexed by their far address's offset minus 1; a handler
// keeps its address for the life of the process.
constexpr uint16_t HANDLER_SEGMENT = 0xF000;

std::vector<Handler>& handlers() {
  static std::vector<Handler> table;
  return table;
}

Handler handler_at(FarVector vector) {
  const auto& table = handlers();
  if (vector.segment != HANDLER_SEGMENT || vector.offset == 0 || vector.offset > table.size()) {
    return nullptr;
  }
  return table[vector.offset - 1];
}

// An interrupt entry: flags saved, interrupts disabled, the handler run,
// flags restored by its return.
void enter_interrupt(FarVector vector) {
  SimulatedPc& m = pc();
  const bool saved = m.interrupt_flag;
  m.interrupt_flag = false;
  if (Handler handler = handler_at(vector)) {
    handler();
  }
  set_interrupt_flag(saved);
}

void take_irq0() { enter_interrupt(pc().vectors[IRQ0_VECTOR]); }

// The BIOS's timer interrupt: count the tick, then INT 1Ch.
void bios_irq0() {
  SimulatedPc& m = pc();
  ++m.bios_ticks;
  enter_interrupt(m.vectors[USER_TICK_VECTOR]);
}

// The BIOS's own INT 1Ch handler returns at once.
void bios_user_tick() { ++pc().user_tick_calls; }

void bios_iret() {}

}  // namespace

SimulatedPc::SimulatedPc() {
  const FarVector iret = handler_vector(bios_iret);
  for (FarVector& v : vectors) {
    v = iret;
  }
  vectors[IRQ0_VECTOR] = handler_vector(bios_irq0);
  vectors[USER_TICK_VECTOR] = handler_vector(bios_user_tick);
}

SimulatedPc& pc() {
  static SimulatedPc m;
  return m;
}

void raise_irq0() {
  SimulatedPc& m = pc();
  if (!m.interrupt_flag) {
    m.irq0_held = true;
    return;
  }
  take_irq0();
}

void set_interrupt_flag(bool enabled) {
  SimulatedPc& m = pc();
  m.interrupt_flag = enabled;
  while (m.interrupt_flag && m.irq0_held) {
    m.irq0_held = false;
    take_irq0();
  }
}

}  // namespace detail

using detail::pc;

namespace {
// The interrupt lock hooks, and whether the foreground holds the lock.
Handler lock_hook = nullptr;
Handler unlock_hook = nullptr;
bool lock_held = false;

void lock_for_foreground() {
  if (lock_hook && !lock_held) {
    lock_hook();
    lock_held = true;
  }
}

void unlock_for_foreground() {
  if (lock_held) {
    lock_held = false;
    if (unlock_hook) unlock_hook();
  }
}
}  // namespace

void reset() {
  detail::SimulatedPc& m = pc();
  m = detail::SimulatedPc();
  m.pit.reset(0);
  detail::reset_services();
  set_interrupt_lock_hooks(nullptr, nullptr);
}

void set_interrupt_lock_hooks(Handler lock, Handler unlock) {
  lock_hook = lock;
  unlock_hook = unlock;
  lock_held = false;
}

bool interrupts_enabled() { return pc().interrupt_flag; }
bool interrupt_pending() { return pc().irq0_held; }

FarVector handler_vector(Handler handler) {
  auto& table = detail::handlers();
  for (size_t i = 0; i < table.size(); ++i) {
    if (table[i] == handler) {
      return FarVector{static_cast<uint16_t>(i + 1), detail::HANDLER_SEGMENT};
    }
  }
  table.push_back(handler);
  return FarVector{static_cast<uint16_t>(table.size()), detail::HANDLER_SEGMENT};
}

void call_as_interrupt(FarVector vector) {
  // pushf and a far call leave the interrupt flag as it is; the handler's
  // interrupt return restores it.
  const bool saved = pc().interrupt_flag;
  if (Handler handler = detail::handler_at(vector)) {
    handler();
  }
  detail::set_interrupt_flag(saved);
}

int32_t bios_ticks() { return pc().bios_ticks; }
uint32_t bios_user_tick_calls() { return pc().user_tick_calls; }
FarVector bios_irq0_vector() { return handler_vector(detail::bios_irq0); }
FarVector bios_user_tick_vector() { return handler_vector(detail::bios_user_tick); }
uint32_t timer_divisor() { return pc().pit.divisor(); }
uint64_t timer_next_due() { return pc().pit.next_due(); }
PortDevice& timer_device() { return pc().pit; }

}  // namespace host

void platform_disable_interrupts() {
  host::lock_for_foreground();
  host::detail::set_interrupt_flag(false);
}

void platform_enable_interrupts() {
  host::detail::set_interrupt_flag(true);
  host::unlock_for_foreground();
}

int32_t platform_clock() {
  host::bus_advance_to(host::bus_now() + host::CLOCK_READ_CYCLES);
  return host::pc().bios_ticks;
}

FarVector platform_get_vector(uint8_t interrupt) { return host::pc().vectors[interrupt]; }

void platform_set_vector(uint8_t interrupt, FarVector handler) {
  host::pc().vectors[interrupt] = handler;
}
