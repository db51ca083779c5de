// The program entry of scrplay: load, hook, start, stay resident.
#include "startup.h"

#include "platform.h"
#include "sequencer.h"
#include "timer_hook.h"

extern "C" void scrplay_main() {
  uint16_t size = 0;
  const uint8_t* song = song_load(SCRPLAY_SONG_FILE, &size);
  if (!song) {
    platform_print(SCRPLAY_LOAD_FAILED_TEXT);
    platform_exit(SCRPLAY_LOAD_FAILED_STATUS);
  }
  timer_install(SCRPLAY_TIMER_SPEED);
  song_start(song, size, SCRPLAY_TEMPO_DIVISOR, SCRPLAY_LOOP_GAP);
  platform_stay_resident(SCRPLAY_RESIDENT_STATUS);
}
