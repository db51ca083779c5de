// The port bus: routing to devices, the floating bus, access time, the
// access recorder's log, pairing and status script, and the vector table.
#include <gtest/gtest.h>

#include "platform/host/access_recorder.h"
#include "platform/host/host_platform.h"

namespace {

// Sends reads and writes through the simulated port bus and checks what the attached devices saw
// and how far the clock moved. Bus time and the vector table are shared by the whole process, so
// the fixture resets the host around each test, and times can be counted from zero. Recorders are
// attached by address and so have to stay alive while the ports are in use.
class BusTest : public ::testing::Test {
 protected:
  void SetUp() override { host::reset(); }
  void TearDown() override { host::reset(); }
};

TEST_F(BusTest, UnclaimedPortReadsAllOnesAndEveryAccessCostsBusTime) {
  EXPECT_EQ(platform_port_in(0x388), 0xFF);
  platform_port_out(0x389, 1);
  EXPECT_EQ(host::bus_now(), 2 * host::PORT_ACCESS_CYCLES);
}

TEST_F(BusTest, FirstAttachedDeviceThatClaimsThePortGetsIt) {
  host::AccessRecorder first, second;
  host::bus_attach(&first);
  host::bus_attach(&second);
  platform_port_out(0x388, 0x20);
  EXPECT_EQ(first.accesses().size(), 1u);
  EXPECT_TRUE(second.accesses().empty());
  // With the first recorder gone, the same write falls to the second, which was attached all
  // along.
  host::bus_detach(&first);
  platform_port_out(0x388, 0x20);
  EXPECT_EQ(second.accesses().size(), 1u);
}

TEST_F(BusTest, RecorderPairsAddressAndDataIntoRegisterWrites) {
  host::AccessRecorder chip;
  host::bus_attach(&chip);
  platform_port_out(0x388, 0xB0);
  platform_port_out(0x389, 0x31);
  platform_port_out(0x389, 0x11);  // same register again
  platform_port_out(0x388, 0x40);
  platform_port_out(0x389, 0x3F);
  // Five port writes make three register writes: 0x388 only selects a register, and that choice
  // holds for each later write to 0x389.
  ASSERT_EQ(chip.register_writes().size(), 3u);
  EXPECT_EQ(chip.register_writes()[0].reg, 0xB0);
  EXPECT_EQ(chip.register_writes()[1].reg, 0xB0);
  EXPECT_EQ(chip.register_writes()[1].value, 0x11);
  EXPECT_EQ(chip.register_writes()[2].reg, 0x40);
  // A register write is stamped with the time before its own access is charged: four accesses
  // precede this one, hence 4 and not 5.
  EXPECT_EQ(chip.register_writes()[2].time, 4 * host::PORT_ACCESS_CYCLES);
}

TEST_F(BusTest, RecorderKeepsTheRegisterFileEvenWithItsLogsSwitchedOff) {
  host::AccessRecorder chip;
  chip.keep_accesses(false);
  chip.keep_register_writes(false);
  int seen = 0;
  // The callback does not depend on either log, so writes can be followed without being stored.
  chip.on_register_write([&](const host::RegisterWrite&) { ++seen; });
  host::bus_attach(&chip);
  platform_port_out(0x388, 0xB0);
  platform_port_out(0x389, 0x31);
  platform_port_out(0x389, 0x11);
  platform_port_out(0x388, 0x40);
  platform_port_out(0x389, 0x3F);
  EXPECT_TRUE(chip.accesses().empty());
  EXPECT_TRUE(chip.register_writes().empty());
  EXPECT_EQ(seen, 3);
  // The register file holds the last value written, so 0x11 has replaced 0x31; register 0x41 was
  // not written and reads 0.
  EXPECT_EQ(chip.registers()[0xB0], 0x11);
  EXPECT_EQ(chip.registers()[0x40], 0x3F);
  EXPECT_EQ(chip.registers()[0x41], 0x00);
}

TEST_F(BusTest, StatusScriptQueueThenFunctionThenFixedValue) {
  host::AccessRecorder chip;
  host::bus_attach(&chip);
  // The fixed value is set first but used last: the two queued values are taken one per read, and
  // only the third read gives 0x1F. A status function set afterwards takes precedence over the
  // fixed value.
  chip.set_status(0x1F);
  chip.queue_status({0xC0, 0x40});
  EXPECT_EQ(platform_port_in(0x388), 0xC0);
  EXPECT_EQ(platform_port_in(0x388), 0x40);
  EXPECT_EQ(platform_port_in(0x388), 0x1F);
  chip.set_status_function([](uint64_t now) { return uint8_t(now); });
  // Taken before the read, because the read itself moves the clock; the function is given the time
  // at which the access starts.
  const uint64_t t = host::bus_now();
  EXPECT_EQ(platform_port_in(0x388), uint8_t(t));
  EXPECT_EQ(chip.accesses().size(), 4u);
}

TEST_F(BusTest, RecorderForwardsToATappedDevice) {
  host::AccessRecorder tap({0x40, 0x43}, &host::timer_device());
  host::bus_attach(&tap);
  platform_port_out(0x43, 0x36);
  platform_port_out(0x40, 0x00);
  // The control word 0x36 asks for the low byte, then the high byte, so 0x00 and 0x40 make 0x4000,
  // or 16384. The divisor shows that the writes went on to the timer as well as into the log.
  platform_port_out(0x40, 0x40);
  EXPECT_EQ(host::timer_divisor(), 16384u);
  EXPECT_EQ(tap.accesses().size(), 3u);
}

void handler_a() {}
void handler_b() {}

TEST_F(BusTest, HostHandlersHaveStableNonZeroFarAddresses) {
  const FarVector a = host::handler_vector(handler_a);
  const FarVector b = host::handler_vector(handler_b);
  EXPECT_FALSE(a.offset == 0 && a.segment == 0);
  EXPECT_FALSE(a.offset == b.offset && a.segment == b.segment);
  // The address is all that the vector table keeps, so asking again for the same function has to
  // give the same one.
  EXPECT_EQ(host::handler_vector(handler_a).offset, a.offset);
  platform_set_vector(0x1C, a);
  EXPECT_EQ(platform_get_vector(0x1C).offset, a.offset);
  host::reset();
  EXPECT_EQ(platform_get_vector(0x1C).offset, host::bios_user_tick_vector().offset);
  EXPECT_EQ(platform_get_vector(0x08).offset, host::bios_irq0_vector().offset);
}

bool flag_seen;
void note_flag() { flag_seen = host::interrupts_enabled(); }

TEST_F(BusTest, CallAsInterruptKeepsAndRestoresTheFlag) {
  platform_disable_interrupts();
  // Starts as true, so the false seen afterwards proves that the handler ran, and ran with
  // interrupts disabled.
  flag_seen = true;
  host::call_as_interrupt(host::handler_vector(note_flag));
  EXPECT_FALSE(flag_seen);
  // The flag returns to its value before the call, here disabled; it is not simply switched on.
  EXPECT_FALSE(host::interrupts_enabled());
  host::call_as_interrupt(FarVector{0, 0});  // nothing behind it
  platform_enable_interrupts();
}

}  // namespace
