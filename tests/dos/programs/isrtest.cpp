// ISRTEST n: puts the run-time's interrupt entry timer_isr in INT 1Ch with
// a handler of its own registered in place of the player's, for n BIOS ticks (default
// 18), while the foreground checks that its registers survive. The
// handler asks for the previous handler on every second call; a counting
// stand-in takes its place. At the end the INT 1Ch vector is put back and
// the program reports
//   calls <handler calls> chained <calls that reached the stand-in>
//   foreground <ok|clobbered>
//   handler <number of calls that found the program's segment in SS, DS
//           and ES, the stack pointer in the program's data, the direction
//           flag and the interrupt flag clear>
#include "platform/platform.h"
#include "tests/dos/programs/test_io.h"

extern "C" {
// isr_probe.S
extern uint32_t probe_chained;
uint32_t probe_foreground(uint32_t ticks);
void probe_chain_target();

extern char __bss_start[];
extern char __bss_end[];
}

namespace {

uint32_t handler_calls;
uint32_t handler_good;
FarVector chain_target;

uint16_t program_segment() {
  uint16_t segment;
  asm("movw %%cs, %0" : "=r"(segment));
  return segment;
}

uint16_t timer_handler() {
  uint16_t ss, ds, es, flags;
  uint32_t esp;
  asm volatile(
      "movw %%ss, %0\n\tmovw %%ds, %1\n\tmovw %%es, %2\n\tmovl %%esp, %3\n\tpushfw\n\tpopw %4"
      : "=r"(ss), "=r"(ds), "=r"(es), "=r"(esp), "=r"(flags));
  uint16_t cs = program_segment();
  bool own_stack = esp >= reinterpret_cast<uintptr_t>(__bss_start) &&
                   esp < reinterpret_cast<uintptr_t>(__bss_end);
  bool flags_clear = (flags & 0x0600) == 0;  // interrupt flag 0x200, direction flag 0x400
  ++handler_calls;
  if (ss == cs && ds == cs && es == cs && own_stack && flags_clear) ++handler_good;
  return handler_calls & 1;
}

}  // namespace

extern "C" void isrtest_main() {
  uint32_t ticks = command_number(18);
  chain_target = FarVector{static_cast<uint16_t>(reinterpret_cast<uintptr_t>(&probe_chain_target)),
                           program_segment()};
  platform_set_timer_handler(timer_handler, &chain_target);
  FarVector previous = platform_get_vector(0x1C);
  platform_set_vector(0x1C, platform_timer_isr_vector());
  uint32_t clobbered = probe_foreground(ticks);
  platform_set_vector(0x1C, previous);

  put_text("calls ");
  put_dec(handler_calls);
  put_text(" chained ");
  put_dec(probe_chained);
  put_text("\nforeground ");
  put_text(clobbered ? "clobbered" : "ok");
  put_text("\nhandler ");
  put_dec(handler_good);
  put_text("\n");
}
