// The real-time path in one process, on SDL's disk driver: the device's
// callback runs the machine (and so the timer interrupt), and while the
// foreground has interrupts disabled the callback cannot run at all.
#include "audio/audio_device.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "audio/interrupt_lock.h"
#include "machine/song_machine.h"
#include "platform/platform.h"
#include "player/sequencer.h"
#include "tests/support/test_songs.h"

namespace {

using namespace audio_test;
using namespace std::chrono_literals;

// Waits up to 10 s for `done`; false if it never came.
template <typename F>
bool eventually(F done) {
  const auto until = std::chrono::steady_clock::now() + 10s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

TEST(AudioDevice, DisabledInterruptsHoldTheCallbackOff) {
  TempDir dir;
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", dir.file("sound.raw").c_str(), 1);
  write_bytes(dir.file("canon2.scr"),
              song_image(0, {sine_instrument()},
                         {ev_instrument(0, 0), ev_note(0, 69, 4), ev_wait(5), ev_end()}));

  machine::SongMachine machine(true);
  ASSERT_TRUE(machine.start_song(dir.file("canon2.scr").c_str()));
  std::atomic<int> inside{0};
  std::atomic<uint64_t> calls{0};
  audio::AudioDevice device;
  std::string error;
  ASSERT_TRUE(device.open(
      [&](int16_t* out, size_t n) {
        ++inside;
        machine.render(out, n);
        ++calls;
        --inside;
      },
      error))
      << error;
  EXPECT_GT(device.rate(), 0);
  audio::lock_interrupts_with(&device);
  device.start();
  ASSERT_TRUE(eventually([&] { return calls > 20; })) << "the callback runs";

  platform_disable_interrupts();
  EXPECT_EQ(inside.load(), 0) << "no interrupt runs while the foreground has them disabled";
  const uint64_t held = calls;
  std::this_thread::sleep_for(200ms);  // about ten device buffers
  EXPECT_EQ(calls.load(), held);
  // A restart from the foreground cannot meet a timer interrupt halfway;
  // song_start enables interrupts on return, which lets the callback go.
  song_start(machine.song(), machine.song_size(), 3, 30);
  ASSERT_TRUE(eventually([&] { return calls > held + 5; })) << "the callback runs again";

  // The song was restarted and goes on sounding from the callback.
  ASSERT_TRUE(eventually([&] { return song_playing() == 1 && machine.samples() > 0; }));
  audio::lock_interrupts_with(nullptr);
  device.close();
}

}  // namespace
