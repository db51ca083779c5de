// The start-up of scrplay through the host seam: song loading, the order
// load, hook, start, stay resident, the load failure, and a later run that
// hands its song to the resident copy.
#include "player/startup.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/player/player_fixture.h"
#include "tests/support/case_name.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace {

// The hooks throw this in place of ending the process, which unwinds the program's main function
// back to run() and tells how it ended.
struct ProgramEnd {
  const char* how;
  uint8_t status;
};

class StartupTest : public PlayerTest {
 protected:
  // The base set-up comes first because it resets the host, and the hooks are installed on the
  // fresh host. Accesses are kept, unlike in the other player tests, so that a test can show that
  // the chip was not touched at all. The program opens its song by a bare file name, so the
  // working directory is moved to the temporary one.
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
    // The old directory is restored before the members are destroyed, so the temporary directory
    // is no longer the current one when its object goes.
    std::filesystem::current_path(old_dir);
    PlayerTest::TearDown();
  }
  void write_file(const char* name, const Bytes& bytes) { test_support::write_bytes(name, bytes); }
  ProgramEnd run() {
    try {
      scrplay_main();
    } catch (const ProgramEnd& end) {
      return end;
    }
    // Reached if the program returns without exiting or staying resident. No test expects this.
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

// A failed load returns null and leaves the caller's size alone, which the starting value 12345
// makes visible.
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

// The heap takes 30000 bytes. The two largest files check that the length is not judged by its low
// 16 bits: 65536 would look like 0 and 65556 like 20, which would seem to fit.
INSTANTIATE_TEST_SUITE_P(Sizes, SongLoadTest,
                         ::testing::Values(LoadCase{"Missing", -1, false},
                                           LoadCase{"Empty", 0, false},
                                           LoadCase{"OneByte", 1, true},
                                           LoadCase{"HeapFull", 30000, true},
                                           LoadCase{"OneOverTheHeap", 30001, false},
                                           LoadCase{"SixteenBitLengthWraps", 65536, false},
                                           LoadCase{"WrapsToSmall", 65536 + 20, false}),
                         test_support::CaseName());

struct FailCase {
  const char* name;
  long size;  // -1: no file
};

class LoadFailureTest : public StartupTest, public ::testing::WithParamInterface<FailCase> {};

TEST_P(LoadFailureTest, PrintsTheMessageAndExits255HavingTouchedNothing) {
  // The file is filled with end codes, so a refusal comes from its size and not from its content.
  if (GetParam().size >= 0) write_file("canon2.scr", Bytes(GetParam().size, EV_END));
  const FarVector before = platform_get_vector(USER_TIMER_INTERRUPT);
  const ProgramEnd end = run();
  EXPECT_STREQ(end.how, "exit");
  EXPECT_EQ(end.status, 255);
  EXPECT_EQ(printed, "Couldn't load song.\n");
  EXPECT_EQ(platform_get_vector(USER_TIMER_INTERRUPT).offset, before.offset);
  // A zero offset is the state at program load: no earlier vector was saved, so the hook was never
  // begun.
  EXPECT_EQ(timer_state.old_timer_vector.offset, 0);
  EXPECT_TRUE(chip.accesses().empty());
}

INSTANTIATE_TEST_SUITE_P(Files, LoadFailureTest,
                         ::testing::Values(FailCase{"Missing", -1}, FailCase{"Empty", 0},
                                           FailCase{"TooLargeForTheHeap", 30001},
                                           FailCase{"SixtyFourKilobytes", 65536}),
                         test_support::CaseName());

TEST_F(StartupTest, LoadsHooksStartsThenStaysResident) {
  const Bytes song =
      song_image(0, {numbered_record(0)}, {ev_instrument(0, 0), ev_note(0, 60, 2), ev_end()});
  write_file("canon2.scr", song);
  const FarVector isr = platform_timer_isr_vector();
  bool hooked_before_first_write = false;
  bool first = true;
  // The answer is taken at the first register write alone. Later writes would find the hook in
  // place even if it had been set after the start.
  chip.on_register_write([&](const host::RegisterWrite&) {
    if (first)
      hooked_before_first_write = platform_get_vector(USER_TIMER_INTERRUPT).offset == isr.offset;
    first = false;
  });

  const ProgramEnd end = run();
  EXPECT_STREQ(end.how, "resident");
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(printed, "");
  EXPECT_TRUE(hooked_before_first_write);
  EXPECT_EQ(timer_state.timer_speed, 1);
  EXPECT_EQ(host::timer_divisor(), 65536u);
  EXPECT_EQ(song_state.tempo_divisor, 3);
  EXPECT_EQ(song_state.loop_gap, 30);
  // A song without the rhythm flag gets the reset of 247 writes, not the 251 of rhythm mode.
  EXPECT_EQ(chip.register_writes().size(), 247u);
  EXPECT_EQ(Bytes(song_state.song_ptr, song_state.song_end), song);

  // The first timer interrupt reads the song's first events.
  host::bus_advance_to(host::timer_next_due());
  // The first interrupt is already a tick: 11 writes set the instrument and 2 key the note on.
  EXPECT_EQ(chip.register_writes().size(), 247u + 11 + 2);
  // The handler that was there before is still called once for the interrupt.
  EXPECT_EQ(host::bios_user_tick_calls(), 1u);
}

// A resident copy as the later run meets it: a buffer offered, and the
// timer entry in INT 1Ch (or, when `hooked_since`, another handler).
struct HandoverCase {
  const char* name;
  long song_size;     // bytes of canon2.scr; -1 for none
  uint16_t capacity;  // of the resident copy's buffer
  bool hooked_since;  // another program hooked INT 1Ch after the copy
  const char* end;    // how the new run ends: "exit" or "resident"
  uint8_t status;
  bool song_passed;
};

// The receiver is a plain function without a context argument, so what it sees is left in these
// variables for the test to read.
Bytes offered(PLATFORM_HEAP_SIZE);
uint16_t received_size;
bool received_with_interrupts_enabled;

void receive(uint16_t size) {
  received_size = size;
  received_with_interrupts_enabled = host::interrupts_enabled();
}

class HandoverTest : public StartupTest, public ::testing::WithParamInterface<HandoverCase> {};

TEST_P(HandoverTest, NewRunPassesItsSongOnlyToTheCopyBehindTheHook) {
  const HandoverCase& c = GetParam();
  Bytes song(c.song_size < 0 ? 0 : c.song_size);
  for (size_t i = 0; i < song.size(); ++i) song[i] = uint8_t(i * 5 + 3);
  if (c.song_size >= 0) write_file("canon2.scr", song);
  // The filler 0xEE shows whether anything was copied. The song's first byte is 3, so even one
  // copied byte would change offered[0].
  std::fill(offered.begin(), offered.end(), 0xEE);
  received_size = 0;
  // The steps follow the life of a resident copy: it offers its buffer, then takes the vector. A
  // later hook then replaces that vector while the offer still stands, so the new run has to look
  // at the vector as well as the offer.
  platform_offer_song_buffer(offered.data(), c.capacity, receive);
  platform_set_vector(USER_TIMER_INTERRUPT, platform_timer_isr_vector());
  if (c.hooked_since) platform_set_vector(USER_TIMER_INTERRUPT, host::bios_user_tick_vector());
  const FarVector hook = platform_get_vector(USER_TIMER_INTERRUPT);

  const ProgramEnd end = run();
  EXPECT_STREQ(end.how, c.end);
  EXPECT_EQ(end.status, c.status);
  if (c.song_passed) {
    EXPECT_EQ(printed, "");
    EXPECT_EQ(received_size, song.size());
    // The copy is told with interrupts disabled, so no timer call can play from the buffer while
    // the song in it is being replaced.
    EXPECT_FALSE(received_with_interrupts_enabled);
    EXPECT_TRUE(host::interrupts_enabled());
    EXPECT_TRUE(std::equal(song.begin(), song.end(), offered.begin()));
    if (song.size() < offered.size()) {
      // The byte after the song keeps its filler, so no more than the song's length was copied. A
      // song that fills the buffer leaves no such byte to check.
      EXPECT_EQ(offered[song.size()], 0xEE);
    }
    // Nothing of its own: no hook, no chip access.
    EXPECT_EQ(platform_get_vector(USER_TIMER_INTERRUPT).offset, hook.offset);
    EXPECT_EQ(timer_state.old_timer_vector.offset, 0);
    EXPECT_TRUE(chip.accesses().empty());
  } else {
    EXPECT_EQ(received_size, 0);
    EXPECT_EQ(offered[0], 0xEE);
  }
}

// The sizes test both sides of the limit: 30000 bytes go into a buffer of 30000, while 1200 bytes
// against a capacity of 1199 make the new run install itself.
INSTANTIATE_TEST_SUITE_P(
    Runs, HandoverTest,
    ::testing::Values(
        HandoverCase{"SongGoesToTheResidentCopy", 1200, 30000, false, "exit", 0, true},
        HandoverCase{"HeapSizedSongFits", 30000, 30000, false, "exit", 0, true},
        HandoverCase{"MissingSongTellsTheCopyNothing", -1, 30000, false, "exit", 255, false},
        HandoverCase{"AnotherHookSinceMeansAnInstall", 1200, 30000, true, "resident", 0, false},
        HandoverCase{"SongLargerThanTheCopysBufferMeansAnInstall", 1200, 1199, false, "resident", 0,
                     false}),
    test_support::CaseName());

// The resident side: a later run's song replaces the one playing, in the
// same buffer, from its beginning, at the same tempo and gap.
TEST_F(StartupTest, ResidentCopyRestartsWithTheSongItIsHanded) {
  const Bytes first = song_image(0, {}, {ev_note(3, 60, 50), ev_end()});
  write_file("canon2.scr", first);
  // The program's end is only a thrown object here, so its state, hook and offered buffer stay in
  // place and act as the resident copy for the rest of the test.
  ASSERT_STREQ(run().how, "resident");
  const uint8_t* buffer = song_state.song_ptr;
  host::bus_advance_to(host::timer_next_due());
  // The note must be sounding before the handover, or there would be no key-off to look for below.
  ASSERT_EQ(song_state.note_left[3], 50);

  // A longer song than the first, with a note on another voice.
  std::vector<Bytes> events(40, ev_instrument(1, 0));
  events.push_back(ev_note(1, 62, 5));
  events.push_back(ev_end());
  const Bytes second = song_image(1, {numbered_record(7)}, events);
  // The longer song makes sure that the end pointer and the bytes beyond the first song are
  // renewed too.
  ASSERT_GT(second.size(), first.size());
  // Clearing now makes the first recorded write the first one of the handover.
  chip.clear();
  ASSERT_EQ(platform_pass_song(USER_TIMER_INTERRUPT, second.data(), uint16_t(second.size())), 1);
  EXPECT_EQ(song_state.song_ptr, buffer);
  EXPECT_EQ(Bytes(song_state.song_ptr, song_state.song_end), second);
  EXPECT_EQ(song_state.tempo_divisor, 3);
  EXPECT_EQ(song_state.loop_gap, 30);
  // The sounding note is released, then the chip reset in the new song's
  // rhythm mode.
  ASSERT_EQ(chip.register_writes().size(), 1u + 251);
  // Register 0xB3 belongs to voice 3, and the value 0x0E lacks the key bit 0x20, so this is the
  // old note's key-off. After the reset it would come too late to be the first write.
  EXPECT_EQ(chip.register_writes()[0].reg, 0xB3);
  EXPECT_EQ(chip.register_writes()[0].value, pitch_table[60] >> 8);
  EXPECT_TRUE(host::interrupts_enabled());
  host::bus_advance_to(host::timer_next_due());
  EXPECT_EQ(song_state.note_left[1], 0) << "the 40 changes take four calls";
  // Three more interrupts make four since the handover. The note is then just keyed on, with its
  // full count of 5 left.
  for (int i = 0; i < 3; ++i) host::bus_advance_to(host::timer_next_due());
  EXPECT_EQ(song_state.note_left[1], 5);
}

}  // namespace
