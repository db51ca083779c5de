// A later run handing its song to the copy that stays resident, on the
// simulated PC. As under DOS, the copy is found through the handler of the
// interrupt it hooked: it must still be the timer interrupt entry, which
// the resident copy put there, or the song is not passed on.
#include <cstring>

#include "platform/host/simulated_pc.h"

namespace {

uint8_t* offered_buffer = nullptr;
uint16_t offered_capacity = 0;
SongReceiver offered_receiver = nullptr;

}  // namespace

namespace host::detail {

void reset_song_handover() {
  offered_buffer = nullptr;
  offered_capacity = 0;
  offered_receiver = nullptr;
}

}  // namespace host::detail

void platform_offer_song_buffer(uint8_t* buffer, uint16_t capacity, SongReceiver receiver) {
  offered_buffer = buffer;
  offered_capacity = capacity;
  offered_receiver = receiver;
}

uint16_t platform_pass_song(uint8_t interrupt, const uint8_t* song, uint16_t size) {
  const FarVector handler = platform_get_vector(interrupt);
  const FarVector entry = platform_timer_isr_vector();
  if (!offered_receiver || handler.segment != entry.segment || handler.offset != entry.offset ||
      size > offered_capacity) {
    return 0;
  }
  platform_disable_interrupts();
  std::memcpy(offered_buffer, song, size);
  offered_receiver(size);
  platform_enable_interrupts();
  return 1;
}
