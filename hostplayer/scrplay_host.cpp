// scrplay on Linux: the shared start-up (load "canon2.scr", hook the
// timer, start the song, stay resident) on the simulated PC, with the
// OPL2 emulator heard through the sound device. Staying resident means
// going on in the background: see background.h. The song then plays, and
// loops, until the process is ended by a signal or by the next scrplay.
#include <string>

#include "audio/audio_device.h"
#include "hostplayer/background.h"
#include "hostplayer/playback.h"
#include "machine/song_machine.h"
#include "platform/host/host_platform.h"
#include "player/startup.h"

namespace {

// How the player shows in sound servers' and mixers' lists.
constexpr const char* PROGRAM_NAME = "scrplay";

}  // namespace

int main() {
  hostplayer::open_standard_streams();
  static machine::SongMachine machine;
  static audio::AudioDevice device;
  device.name_stream(PROGRAM_NAME, SCRPLAY_SONG_FILE);
  static hostplayer::Playback playback(device,
                                       [](int16_t* out, size_t n) { machine.render(out, n); });
  host::set_stay_resident_hook([](uint8_t status) {
    hostplayer::stay_resident_in_background(
        status, {[](std::string& error) { return playback.start(error); },
                 [] { playback.keep_until(hostplayer::Clock::time_point::max()); },
                 [] { playback.stop(); }});
  });
  scrplay_main();
  return 0;
}
