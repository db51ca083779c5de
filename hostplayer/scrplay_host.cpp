// scrplay on Linux: the shared start-up (load "canon2.scr", hook the
// timer, start the song, stay resident) on the simulated PC, with the
// OPL2 emulator heard through the sound device. Staying resident means
// going on in the background: see background.h. The song then plays, and
// loops, until the process is ended by a signal.
#include <string>

#include "audio_device.h"
#include "background.h"
#include "host_platform.h"
#include "interrupt_lock.h"
#include "song_machine.h"
#include "startup.h"

namespace {

audio::SongMachine* machine = nullptr;
audio::AudioDevice* device = nullptr;

bool start_sound(std::string& error) {
  if (!device->open([](int16_t* out, size_t n) { machine->render(out, n); }, error)) return false;
  audio::lock_interrupts_with(device);
  device->start();
  return true;
}

void stop_sound() {
  audio::lock_interrupts_with(nullptr);
  device->close();
}

}  // namespace

int main() {
  static audio::SongMachine the_machine;
  static audio::AudioDevice the_device;
  machine = &the_machine;
  device = &the_device;
  host::set_stay_resident_hook([](uint8_t status) {
    audio::stay_resident_in_background(status, start_sound, stop_sound);
  });
  scrplay_main();
  return 0;
}
