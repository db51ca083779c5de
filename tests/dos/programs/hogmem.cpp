// HOGMEM n: stays resident holding all free memory but n paragraphs (the
// largest free block is then n paragraphs long), so that a test can run a
// program with little memory left. Ends with errorlevel 0.
#include "platform/dos/dos_services.h"
#include "platform/platform.h"
#include "tests/dos/programs/test_io.h"

extern "C" void hogmem_main() {
  const uint32_t left = command_number(0);
  dos_shrink_to_image();
  const uint16_t largest = dos_largest_free_block();
  // The block taken is followed by a control block of one paragraph.
  if (largest > left + 1) dos_alloc_block(static_cast<uint16_t>(largest - left - 1));
  platform_stay_resident(0);
}
