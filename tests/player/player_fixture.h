// Test fixture for the player: a fresh simulated machine with an access
// recorder on the chip's ports, the driver, sequencer and timer hook as at
// program load, and a log of register writes per timer call.
#ifndef TESTS_PLAYER_PLAYER_FIXTURE_H
#define TESTS_PLAYER_PLAYER_FIXTURE_H

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

#include "fmdriver/fm_driver.h"
#include "platform/host/access_recorder.h"
#include "platform/host/host_platform.h"
#include "player/sequencer.h"
#include "player/timer_hook.h"
#include "tests/player/song_image.h"

using RegValue = std::pair<int, int>;
using Writes = std::vector<RegValue>;

class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host::reset();
    host::bus_attach(&chip);
    chip.keep_accesses(false);
    chip.on_register_write(
        [this](const host::RegisterWrite& w) { by_call[call].emplace_back(w.reg, w.value); });
    // The player's state as at program load.
    song_state = SongState{};
    timer_state = TimerState{};
  }
  void TearDown() override { host::reset(); }

  // Starts the image (kept alive by the fixture); its reset's writes are
  // logged as call 0.
  void start(const Bytes& bytes, int16_t divisor, int16_t gap) {
    image = bytes;
    call = 0;
    by_call.clear();
    song_start(image.data(), uint16_t(image.size()), divisor, gap);
  }
  // Makes timer calls up to call number `last`, with interrupts disabled as
  // in the interrupt handler.
  void tick_to(int last) {
    while (call < last) {
      ++call;
      platform_disable_interrupts();
      song_tick();
      platform_enable_interrupts();
    }
  }
  Writes at(int c) const {
    auto it = by_call.find(c);
    return it == by_call.end() ? Writes{} : it->second;
  }
  // Timer calls (from 1) that wrote anything.
  std::vector<int> calls_with_writes() const {
    std::vector<int> out;
    for (const auto& [c, w] : by_call) {
      if (c > 0 && !w.empty()) out.push_back(c);
    }
    return out;
  }

  host::AccessRecorder chip;
  Bytes image;
  int call = 0;
  std::map<int, Writes> by_call;
};

// Register writes of a melodic key-on and key-off (pitch word p).
inline Writes melodic_on(int v, uint16_t p) {
  return {{0xA0 + v, p & 0xFF}, {0xB0 + v, (p >> 8) | 0x20}};
}
inline Writes melodic_off(int v, uint16_t p) { return {{0xB0 + v, p >> 8}}; }
inline Writes operator+(Writes a, const Writes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

#endif
