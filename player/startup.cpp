// The program entry of scrplay: load, then either hand the song to the
// copy that stays resident, or hook, start and stay resident.
#include "player/startup.h"

#include "platform/platform.h"
#include "player/sequencer.h"
#include "player/timer_hook.h"

namespace {

// The resident copy's song buffer, which a later run may refill.
uint8_t* song_buffer;

// A later run has put its song into song_buffer: play that one instead,
// from its beginning, as the first song was started.
void change_song(uint16_t size) {
  song_stop();
  song_start(song_buffer, size, SCRPLAY_TEMPO_DIVISOR, SCRPLAY_LOOP_GAP);
}

}  // namespace

extern "C" void scrplay_main() {
  uint16_t size = 0;
  uint8_t* song = song_load(SCRPLAY_SONG_FILE, &size);
  if (!song) {
    platform_print(SCRPLAY_LOAD_FAILED_TEXT);
    platform_exit(SCRPLAY_LOAD_FAILED_STATUS);
  }
  if (platform_pass_song(USER_TIMER_INTERRUPT, song, size)) {
    platform_exit(SCRPLAY_SONG_CHANGED_STATUS);
  }
  // The song is the heap's first buffer: claiming the rest of the heap
  // behind it lets a later run's song of up to the heap's size take its
  // place.
  uint16_t capacity = size;
  if (size < PLATFORM_HEAP_SIZE &&
      platform_alloc(static_cast<uint16_t>(PLATFORM_HEAP_SIZE - size)) == song + size) {
    capacity = PLATFORM_HEAP_SIZE;
  }
  song_buffer = song;
  platform_offer_song_buffer(song, capacity, change_song);
  timer_install(SCRPLAY_TIMER_SPEED);
  song_start(song, size, SCRPLAY_TEMPO_DIVISOR, SCRPLAY_LOOP_GAP);
  platform_stay_resident(SCRPLAY_RESIDENT_STATUS);
}
