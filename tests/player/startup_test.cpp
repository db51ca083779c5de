// The start-up of scrplay through the host seam: song loading, the order
// load, hook, start, stay resident, and the load failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "case_name.h"
#include "files.h"
#include "player_fixture.h"
#include "startup.h"
#include "temp_dir.h"

namespace {


struct ProgramEnd {
  const char* how;
  uint8_t status;
};

class StartupTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    chip.keep_accesses(true);
    old_dir = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    host::set_print_hook([this](const char* text) { printed += text; });
    host::set_exit_hook([](uint8_t status) { throw ProgramEnd{"exit", status}; });
    host::set_stay_resident_hook([](uint8_t status) { throw ProgramEnd{"resident", status}; });
  }
  void TearDown() override {
    std::filesystem::current_path(old_dir);
    PlayerTest::TearDown();
  }
  void write_file(const char* name, const Bytes& bytes) {
    test_support::write_bytes(name, bytes);
  }
  ProgramEnd run() {
    try {
      scrplay_main();
    } catch (const ProgramEnd& end) {
      return end;
    }
    return {"returned", 0};
  }

  test_support::TempDir dir;
  std::filesystem::path old_dir;
  std::string printed;
};

struct LoadCase {
  const char* name;
  long size;  // -1: no file
  bool loads;
};

class SongLoadTest : public StartupTest, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(SongLoadTest, LoadsWholeFilesThatFitTheHeap) {
  const LoadCase& c = GetParam();
  Bytes content(c.size < 0 ? 0 : c.size);
  for (size_t i = 0; i < content.size(); ++i) content[i] = uint8_t(i * 7 + 1);
  if (c.size >= 0) write_file("song.scr", content);
  uint16_t size = 12345;
  const uint8_t* song = song_load("song.scr", &size);
  if (c.loads) {
    ASSERT_NE(song, nullptr);
    EXPECT_EQ(size, content.size());
    EXPECT_EQ(Bytes(song, song + size), content);
  } else {
    EXPECT_EQ(song, nullptr);
    EXPECT_EQ(size, 12345);
  }
  EXPECT_EQ(platform_file_open("song.scr") >= 0, c.size >= 0) << "the file was closed";
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, SongLoadTest,
    ::testing::Values(LoadCase{"Missing", -1, false}, LoadCase{"Empty", 0, false},
                      LoadCase{"OneByte", 1, true}, LoadCase{"HeapFull", 30000, true},
                      LoadCase{"OneOverTheHeap", 30001, false},
                      LoadCase{"SixteenBitLengthWraps", 65536, false},
                      LoadCase{"WrapsToSmall", 65536 + 20, false}), test_support::CaseName());

struct FailCase {
  const char* name;
  long size;  // -1: no file
};

class LoadFailureTest : public StartupTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(LoadFailureTest, PrintsTheMessageAndExits255HavingTouchedNothing) {
  if (GetParam().size >= 0) write_file("canon2.scr", Bytes(GetParam().size, EV_END));
  const FarVector before = platform_get_vector(USER_TIMER_INTERRUPT);
  const ProgramEnd end = run();
  EXPECT_STREQ(end.how, "exit");
  EXPECT_EQ(end.status, 255);
  EXPECT_EQ(printed, "Couldn't load song.\n");
  EXPECT_EQ(platform_get_vector(USER_TIMER_INTERRUPT).offset, before.offset);
  EXPECT_EQ(old_timer_vector.offset, 0);
  EXPECT_TRUE(chip.accesses().empty());
}

INSTANTIATE_TEST_SUITE_P(Files, LoadFailureTest,
                         ::testing::Values(FailCase{"Missing", -1}, FailCase{"Empty", 0},
                                           FailCase{"TooLargeForTheHeap", 30001},
                                           FailCase{"SixtyFourKilobytes", 65536}),
                         test_support::CaseName());

TEST_F(StartupTest, LoadsHooksStartsThenStaysResident) {
  const Bytes song = song_image(0, {numbered_record(0)}, {ev_instrument(0, 0), ev_note(0, 60, 2), ev_end()});
  write_file("canon2.scr", song);
  const FarVector isr = platform_timer_isr_vector();
  bool hooked_before_first_write = false;
  bool first = true;
  chip.on_register_write([&](const host::RegisterWrite&) {
    if (first) hooked_before_first_write = platform_get_vector(USER_TIMER_INTERRUPT).offset == isr.offset;
    first = false;
  });

  const ProgramEnd end = run();
  EXPECT_STREQ(end.how, "resident");
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(printed, "");
  EXPECT_TRUE(hooked_before_first_write);
  EXPECT_EQ(timer_speed, 1);
  EXPECT_EQ(host::timer_divisor(), 65536u);
  EXPECT_EQ(tempo_divisor, 3);
  EXPECT_EQ(loop_gap, 30);
  EXPECT_EQ(chip.register_writes().size(), 247u);
  EXPECT_EQ(Bytes(song_ptr, song_end), song);

  // The first timer interrupt reads the song's first events.
  host::bus_advance_to(host::timer_next_due());
  EXPECT_EQ(chip.register_writes().size(), 247u + 11 + 2);
  EXPECT_EQ(host::bios_user_tick_calls(), 1u);
}

}  // namespace
