// The simulated timer channel 0, the BIOS timer interrupt and the
// interrupt flag with its one held request.
#include <gtest/gtest.h>

#include <vector>

#include "platform/host/host_platform.h"
#include "tests/support/case_name.h"

namespace {

// Moves the simulated clock forward and checks when timer interrupts are taken and how the BIOS
// tick count follows. An interrupt can run inside bus_advance_to or platform_clock, or inside
// platform_enable_interrupts when a request was held. The handlers are plain functions without
// arguments, so they report through variables at file level, and the tests clear those lists
// before they install a handler. The fixture resets the host around each test.
constexpr uint64_t SECOND = host::MASTER_HZ;

class TimerInterruptTest : public ::testing::Test {
 protected:
  void SetUp() override { host::reset(); }
  void TearDown() override { host::reset(); }
};

std::vector<uint64_t> user_tick_times;
void record_user_tick() { user_tick_times.push_back(host::bus_now()); }

struct RateCase {
  const char* name;
  std::vector<uint8_t> control_and_counts;  // control word, then counter bytes
  uint32_t divisor;
  int per_second;
};

class RateTest : public TimerInterruptTest, public ::testing::WithParamInterface<RateCase> {};

TEST_P(RateTest, InterruptsComeAtTheInputClockOverTheDivisor) {
  const RateCase& c = GetParam();
  // An empty list programs nothing and so checks the divisor that host::reset() leaves.
  if (!c.control_and_counts.empty()) {
    platform_port_out(0x43, c.control_and_counts[0]);
    for (size_t i = 1; i < c.control_and_counts.size(); ++i)
      platform_port_out(0x40, c.control_and_counts[i]);
  }
  EXPECT_EQ(host::timer_divisor(), c.divisor);
  // Past the interrupt that was already due, time one second.
  host::bus_advance_to(host::timer_next_due());
  const int32_t start = host::bios_ticks();
  host::bus_advance_to(host::bus_now() + SECOND);
  // Counting starts right on an interrupt, so a second holds the whole part of the rate: about
  // 1,193,182 / 21845 is 54.6, which gives 54 ticks.
  EXPECT_EQ(host::bios_ticks() - start, c.per_second);
}

// The control word says which counter bytes follow. 0x36 takes low then high, so 0x00, 0x80 is
// 0x8000, or 32768; 0x16 takes the low byte alone; 0x26 takes the high byte alone, so 0x10 is
// 0x1000, or 4096. A count of 0 means 65536.
INSTANTIATE_TEST_SUITE_P(Divisors, RateTest,
                         ::testing::Values(RateCase{"Standard", {}, 65536, 18},
                                           RateCase{"ZeroIs65536", {0x36, 0, 0}, 65536, 18},
                                           RateCase{"Speed3", {0x36, 0x55, 0x55}, 21845, 54},
                                           RateCase{"Speed2", {0x36, 0x00, 0x80}, 32768, 36},
                                           RateCase{"LowByteOnly", {0x16, 100}, 100, 11931},
                                           RateCase{"HighByteOnly", {0x26, 0x10}, 4096, 291}),
                         test_support::CaseName());

TEST_F(TimerInterruptTest, EachInterruptRunsAtItsExactCycle) {
  user_tick_times.clear();
  platform_set_vector(host::USER_TICK_VECTOR, host::handler_vector(record_user_tick));
  // Goes past three interrupts in one step. The clock has to stop at each due time on the way, or
  // the handler would record 3p + 5 three times.
  host::bus_advance_to(3 * 65536 * host::PIT_CYCLES + 5);
  const uint64_t p = 65536 * host::PIT_CYCLES;
  EXPECT_EQ(user_tick_times, (std::vector<uint64_t>{p, 2 * p, 3 * p}));
  EXPECT_EQ(host::bus_now(), 3 * p + 5);
  EXPECT_EQ(host::bios_ticks(), 3);
  EXPECT_EQ(host::bios_user_tick_calls(), 0u) << "the BIOS's own handler was replaced";
}

TEST_F(TimerInterruptTest, BiosUserTickHandlerCountsItsCalls) {
  host::bus_advance_to(5 * 65536 * host::PIT_CYCLES);
  EXPECT_EQ(host::bios_user_tick_calls(), 5u);
  EXPECT_EQ(host::bios_ticks(), 5);
}

TEST_F(TimerInterruptTest, DisabledInterruptsHoldOneRequestUntilEnabled) {
  platform_disable_interrupts();
  // Three interrupts fall due here, but only one request can be held, so the other two ticks are
  // lost.
  host::bus_advance_to(3 * 65536 * host::PIT_CYCLES + 100);
  EXPECT_EQ(host::bios_ticks(), 0);
  EXPECT_TRUE(host::interrupt_pending());
  user_tick_times.clear();
  // Has to be installed before interrupts are enabled, because the held request runs inside that
  // call. The handler therefore records the present time, 100 cycles after the last due time.
  platform_set_vector(host::USER_TICK_VECTOR, host::handler_vector(record_user_tick));
  platform_enable_interrupts();
  EXPECT_EQ(host::bios_ticks(), 1) << "one held request, not three";
  EXPECT_FALSE(host::interrupt_pending());
  EXPECT_EQ(user_tick_times, (std::vector<uint64_t>{3 * 65536 * host::PIT_CYCLES + 100}));
}

// A handler that runs with interrupts disabled and spends bus time: the
// interrupt that falls due meanwhile is held and taken on its return.
int nesting = 0;
int deepest = 0;
std::vector<bool> flag_in_handler;
void slow_handler() {
  flag_in_handler.push_back(host::interrupts_enabled());
  deepest = std::max(deepest, ++nesting);
  // The tick is counted before this handler runs, so only the first call sees 1 and overruns by a
  // period and a cycle. Without the condition each call would make another interrupt due, and the
  // chain would not end.
  if (host::bios_ticks() == 1) host::bus_advance_to(host::bus_now() + 65536 * host::PIT_CYCLES + 1);
  --nesting;
}

TEST_F(TimerInterruptTest, HandlerRunsWithInterruptsDisabledAndIsNeverReentered) {
  flag_in_handler.clear();
  deepest = 0;
  platform_set_vector(host::USER_TICK_VECTOR, host::handler_vector(slow_handler));
  // Asks only for the first interrupt's time, but the handler carries the clock past the second,
  // so two ticks are counted.
  host::bus_advance_to(65536 * host::PIT_CYCLES);
  EXPECT_EQ(host::bios_ticks(), 2) << "the overrun interrupt is taken after the return";
  EXPECT_EQ(deepest, 1);
  EXPECT_EQ(flag_in_handler, (std::vector<bool>{false, false}));
  EXPECT_TRUE(host::interrupts_enabled());
}

TEST_F(TimerInterruptTest, LatchedCountReadsLowThenHighByte) {
  host::bus_advance_to(1000 * host::PIT_CYCLES);
  // Latching freezes the count, so the time spent on the reads cannot change it between the two
  // bytes. 65536 - 1000 is 64536, or 0xFC18, read as 0x18 and then 0xFC.
  platform_port_out(0x43, 0x00);  // latch channel 0
  const int low = platform_port_in(0x40);
  const int high = platform_port_in(0x40);
  EXPECT_EQ(low | (high << 8), 65536 - 1000);
}

TEST_F(TimerInterruptTest, ClockReadsTheBiosTickCountAndCostsTime) {
  // Stops 10 cycles short of the second tick, when the count is still 1; the result of 2 shows
  // that the read's cost is charged before the count is taken.
  host::bus_advance_to(2 * 65536 * host::PIT_CYCLES - 10);
  EXPECT_EQ(platform_clock(), 2) << "the read's own time takes the tick due";
  EXPECT_EQ(host::bus_now(), 2 * 65536 * host::PIT_CYCLES - 10 + host::CLOCK_READ_CYCLES);
}

}  // namespace
