// TICKWAIT n: keeps the foreground busy for n BIOS ticks (default 18) by
// watching the run-time's clock(), then reports
//   ticks <BIOS count at start> <BIOS count at end>
//   clock <clock() at start> <clock() at end>
//   chain <count at start> <count at end>   when CHAINCNT is resident
#include "platform/platform.h"
#include "tests/dos/programs/chain_counter.h"
#include "tests/dos/programs/test_io.h"

namespace {

// The resident counter's address, or 0:0 without CHAINCNT.
FarVector find_chain_counter() {
  FarVector v = platform_get_vector(chain_counter_pointer);
  if ((v.segment != 0 || v.offset != 0) &&
      far_dword(v.segment, v.offset) == chain_counter_signature)
    return v;
  return FarVector{0, 0};
}

}  // namespace

extern "C" void tickwait_main() {
  uint32_t wanted = command_number(18);
  FarVector counter = find_chain_counter();
  uint16_t count_offset = static_cast<uint16_t>(counter.offset + 4);
  uint32_t chain_start = counter.segment ? far_dword(counter.segment, count_offset) : 0;
  int32_t clock_start = platform_clock();
  uint32_t start = bios_ticks();
  while (platform_clock() - clock_start < static_cast<int32_t>(wanted)) {
  }
  uint32_t end = bios_ticks();
  int32_t clock_end = platform_clock();
  uint32_t chain_end = counter.segment ? far_dword(counter.segment, count_offset) : 0;
  put_text("ticks ");
  put_dec(start);
  put_text(" ");
  put_dec(end);
  put_text("\nclock ");
  put_dec(static_cast<uint32_t>(clock_start));
  put_text(" ");
  put_dec(static_cast<uint32_t>(clock_end));
  put_text("\n");
  if (counter.segment) {
    put_text("chain ");
    put_dec(chain_start);
    put_text(" ");
    put_dec(chain_end);
    put_text("\n");
  }
}
