// The one sound output to any sink of samples, no file: exactly the
// frames of its length whatever the rate, the chip's own samples untouched
// at its rate, silence padded where the converter ends short; and endless,
// as the sound device takes it, the same frames with no end.
#include "audio/chip_sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/host/opl2_port.h"
#include "platform/host/port_bus.h"

namespace {

// A second of the chip's output, as the sound of `shape` takes it in
// blocks of 1000; `finish` ends it.
std::vector<int16_t> sound_of(const audio::SoundShape& shape, const std::vector<int16_t>& chip,
                              bool finish, bool& full) {
  std::vector<int16_t> got;
  audio::ChipSound sound(shape, 0, [&](const int16_t* s, size_t n) {
    got.insert(got.end(), s, s + n);
    return true;
  });
  EXPECT_TRUE(sound.ok()) << shape.rate;
  for (size_t at = 0; at < chip.size(); at += 1000)
    EXPECT_TRUE(sound.put(chip.data() + at, std::min<size_t>(1000, chip.size() - at)));
  if (finish) {
    EXPECT_TRUE(sound.finish());
  }
  full = sound.full();
  return got;
}

const uint64_t END = host::MASTER_HZ;  // a second

std::vector<int16_t> chip_second() {
  std::vector<int16_t> chip((END + host::OPL_SAMPLE_CYCLES - 1) / host::OPL_SAMPLE_CYCLES);
  for (size_t i = 0; i < chip.size(); ++i) chip[i] = int16_t((i * 7919) % 20000 - 10000);
  return chip;
}

TEST(ChipSound, GivesAnySinkExactlyItsFrames) {
  const std::vector<int16_t> chip = chip_second();
  const struct {
    int rate;
    uint64_t frames;
  } cases[] = {{audio::NATIVE_RATE, END / host::OPL_SAMPLE_CYCLES},
               {49716, END / host::OPL_SAMPLE_CYCLES},
               {44100, 44100},
               {1000, 1000},
               {384000, 384000}};
  for (const auto& c : cases) {
    const audio::SoundShape shape = audio::sound_shape(c.rate, END);
    EXPECT_EQ(shape.frames, c.frames) << c.rate;
    bool full = false;
    const std::vector<int16_t> got = sound_of(shape, chip, true, full);
    EXPECT_TRUE(full) << c.rate;
    EXPECT_EQ(got.size(), c.frames) << c.rate;
    if (shape.native) {
      EXPECT_TRUE(std::equal(got.begin(), got.end(), chip.begin())) << c.rate;
    }
  }
}

// Endless, at the rates a device may give: the frames a sound of a length
// gives, but for its ends, never full.
TEST(ChipSound, EndlessGivesTheSameFramesWithoutEnd) {
  const std::vector<int16_t> chip = chip_second();
  for (const int rate : {49716, 49712, 48000, 44100}) {
    const audio::SoundShape endless = audio::endless_shape(rate);
    EXPECT_EQ(endless.frames, audio::ENDLESS) << rate;
    EXPECT_EQ(endless.native, audio::sound_shape(rate, END).native) << rate;
    bool full = true, bounded_full = false;
    const std::vector<int16_t> got = sound_of(endless, chip, false, full);
    const std::vector<int16_t> bounded =
        sound_of(audio::sound_shape(rate, END), chip, true, bounded_full);
    EXPECT_FALSE(full) << rate;
    // The sound of a length ends within the chip's last sample and takes
    // the converter's tail; the endless one holds that tail back.
    const size_t both = std::min(got.size(), bounded.size());
    EXPECT_LT(std::max(got.size(), bounded.size()) - both, 2000u) << rate;
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + long(both), bounded.begin())) << rate;
  }
}

}  // namespace
