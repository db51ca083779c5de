// The timer hook on the simulated machine: the rate it programs, the
// vector it takes over, and the order of sequencer tick and chaining.
#include <gtest/gtest.h>

#include "tests/player/player_fixture.h"
#include "tests/support/case_name.h"

namespace {

// Drives timer_install, timer_remove and timer_handler against the simulated timer, interrupt
// vector and BIOS. The fixture puts a logging device in front of the timer ports, so a test sees
// the bytes written as well as the divisor that results. For chaining, a busy song gives two
// register writes a tick; the length of the write log at the moment the earlier handler runs then
// tells how many ticks came before it. An earlier handler has to be in the vector before
// timer_install, which saves what it finds there.
constexpr uint64_t BIOS_PERIOD = 65536 * host::PIT_CYCLES;

// Logs timer port accesses with the interrupt flag at each, passing them on
// to the simulated timer.
class TimerPortLog final : public host::PortDevice {
 public:
  // Port 0x43 takes the timer's command byte and 0x40 the two halves of the divisor of channel 0.
  bool claims(uint16_t port) const override { return port == 0x40 || port == 0x43; }
  void write(uint16_t port, uint8_t value, uint64_t now) override {
    writes.push_back({port, value});
    enabled_during.push_back(host::interrupts_enabled());
    // Without passing the write on, the simulated timer would keep its old divisor and the checks
    // of timer_divisor() would fail.
    host::timer_device().write(port, value, now);
  }
  uint8_t read(uint16_t port, uint64_t now) override {
    return host::timer_device().read(port, now);
  }
  std::vector<std::pair<int, int>> writes;
  std::vector<bool> enabled_during;
};

// The handler found in INT 1Ch before the hook: records how many register
// writes the sequencer had made when it was called.
std::vector<size_t> chained_after;
// Global because previous_handler takes no arguments; SetUp must point it at the test's chip
// before an interrupt can reach the handler.
const host::AccessRecorder* chained_chip;
void previous_handler() { chained_after.push_back(chained_chip->register_writes().size()); }

class TimerHookTest : public PlayerTest {
 protected:
  void SetUp() override {
    PlayerTest::SetUp();
    host::bus_attach(&ports);
    // The list outlives a single test, so what an earlier case recorded is dropped here.
    chained_after.clear();
    chained_chip = &chip;
  }
  // A song that keys a note on at every sequencer tick: two writes a tick.
  void start_busy_song() {
    std::vector<Bytes> events;
    // Forty ticks of notes outlast the 12 interrupts that the longest test runs, so the count
    // never stalls at the song's end.
    for (int i = 0; i < 40; ++i) {
      events.push_back(ev_note(0, 60, 0));
      events.push_back(ev_wait(1));
    }
    events.push_back(ev_end());
    start(song_image(0, {}, events), 1, 0);
  }
  TimerPortLog ports;
};

TEST_F(TimerHookTest, SpeedOneHooksTheVectorAndLeavesTheTimerAlone) {
  const FarVector bios = platform_get_vector(USER_TIMER_INTERRUPT);
  timer_install(1);
  EXPECT_EQ(platform_get_vector(USER_TIMER_INTERRUPT).offset, platform_timer_isr_vector().offset);
  EXPECT_EQ(timer_state.old_timer_vector.offset, bios.offset);
  EXPECT_EQ(timer_state.old_timer_vector.segment, bios.segment);
  timer_remove();
  EXPECT_EQ(platform_get_vector(USER_TIMER_INTERRUPT).offset, bios.offset);
  // At speed 1 the timer already runs at the wanted rate, so neither install nor remove may write
  // to its ports.
  EXPECT_TRUE(ports.writes.empty());
  EXPECT_EQ(host::timer_divisor(), 65536u);
}

// The divisor is 65536 / speed rounded down, sent low byte first: speed 7 gives 9362, which is
// 0x2492, so low is 0x92 and high 0x24.
struct SpeedCase {
  const char* name;
  int16_t speed;
  int low;
  int high;
  uint32_t divisor;
};

class SpeedTest : public TimerHookTest, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(SpeedTest, RaisedSpeedProgramsTheDivisorWithInterruptsDisabled) {
  const SpeedCase& c = GetParam();
  timer_install(c.speed);
  EXPECT_EQ(ports.writes,
            (std::vector<std::pair<int, int>>{{0x43, 0x36}, {0x40, c.low}, {0x40, c.high}}));
  // An interrupt between the command and the two halves could find the divisor half loaded, so the
  // flag must be off at all three writes and on again afterwards.
  EXPECT_EQ(ports.enabled_during, (std::vector<bool>{false, false, false}));
  EXPECT_TRUE(host::interrupts_enabled());
  EXPECT_EQ(host::timer_divisor(), c.divisor);
  ports.writes.clear();
  timer_remove();
  // The timer takes a divisor of 0 as 65536, which is how removal restores the standard rate.
  EXPECT_EQ(ports.writes, (std::vector<std::pair<int, int>>{{0x43, 0x36}, {0x40, 0}, {0x40, 0}}));
  EXPECT_EQ(host::timer_divisor(), 65536u);
}

INSTANTIATE_TEST_SUITE_P(Speeds, SpeedTest,
                         ::testing::Values(SpeedCase{"Speed2", 2, 0x00, 0x80, 32768},
                                           SpeedCase{"Speed3", 3, 0x55, 0x55, 21845},
                                           SpeedCase{"Speed4", 4, 0x00, 0x40, 16384},
                                           SpeedCase{"Speed7", 7, 0x92, 0x24, 9362}),
                         test_support::CaseName());

TEST_F(TimerHookTest, RemoveBeforeInstallTouchesNothing) {
  const FarVector before = platform_get_vector(USER_TIMER_INTERRUPT);
  // The speed alone would call for reprogramming the timer; with no install before it, removal
  // must still leave ports and vector as they were.
  timer_state.timer_speed = 3;
  timer_remove();
  EXPECT_TRUE(ports.writes.empty());
  EXPECT_EQ(platform_get_vector(USER_TIMER_INTERRUPT).offset, before.offset);
  EXPECT_EQ(platform_get_vector(USER_TIMER_INTERRUPT).segment, before.segment);
}

class ChainTest : public TimerHookTest, public ::testing::WithParamInterface<int16_t> {};

TEST_P(ChainTest, PreviousHandlerRunsEverySpeedthInterruptAfterTheTick) {
  const int16_t speed = GetParam();
  platform_set_vector(USER_TIMER_INTERRUPT, host::handler_vector(previous_handler));
  timer_install(speed);
  start_busy_song();
  // Starting the song writes registers too, so the ticks are counted from here.
  const size_t after_start = chip.register_writes().size();
  // The first interrupt at the new rate comes after the one already due.
  const uint64_t period = host::timer_divisor() * host::PIT_CYCLES;
  host::bus_advance_to(host::timer_next_due() + 11 * period);
  ASSERT_EQ(host::bios_ticks(), 12);
  std::vector<size_t> expected;
  // At speed 3 the handler runs at interrupts 3, 6, 9 and 12, with 6, 12, 18 and 24 writes since
  // the start. Chaining before the tick would show two fewer each time.
  for (int k = speed; k <= 12; k += speed) expected.push_back(after_start + 2 * k);
  EXPECT_EQ(chained_after, expected);
  // previous_handler took the place of the BIOS's own handler and does not call it.
  EXPECT_EQ(host::bios_user_tick_calls(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Speeds, ChainTest, ::testing::Values(1, 3, 4), test_support::CaseName());

TEST_F(TimerHookTest, HookChainsToTheBiosHandlerAtTheStandardRate) {
  timer_install(1);
  start_busy_song();
  host::bus_advance_to(10 * BIOS_PERIOD);
  EXPECT_EQ(host::bios_user_tick_calls(), 10u);
  // Ten ticks add 20 writes to the 247 made before the first of them.
  EXPECT_EQ(chip.register_writes().size(), 247u + 2 * 10);
  EXPECT_EQ(host::bios_ticks(), 10);
}

TEST_F(TimerHookTest, HandlerReturnsOneEverySpeedthCall) {
  timer_state.timer_speed = 3;
  std::vector<uint16_t> results;
  for (int i = 0; i < 7; ++i) results.push_back(timer_handler());
  EXPECT_EQ(results, (std::vector<uint16_t>{0, 0, 1, 0, 0, 1, 0}));
  // Seven calls are two full rounds of three and one call into the next, which the count keeps.
  EXPECT_EQ(timer_state.chain_count, 1);
}

}  // namespace
