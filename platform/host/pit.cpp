// Simulated 8253/8254 channel 0: divisor programming and the interrupt
// schedule.
#include "platform/host/pit.h"

namespace host {

namespace {
// Keeps no running counter: the state is a divisor and the time of the next interrupt, and a count
// is worked out from them when latched or read. Control writes set how counter bytes are split and
// joined. A new divisor first moves the schedule in take_due.
enum : uint8_t {
  CHANNEL_MASK = 0xC0,
  ACCESS_MASK = 0x30,
  ACCESS_SHIFT = 4,
  ACCESS_LATCH = 0,
  ACCESS_LOW = 1,
  ACCESS_HIGH = 2,
  ACCESS_LOW_HIGH = 3,
};
}  // namespace

void Pit::reset(uint64_t now) {
  *this = Pit();
  next_due_ = now + static_cast<uint64_t>(divisor_) * PIT_CYCLES;
}

bool Pit::claims(uint16_t port) const { return port == COUNTER_PORT || port == CONTROL_PORT; }

void Pit::write(uint16_t port, uint8_t value, uint64_t now) {
  if (port == CONTROL_PORT) {
    if ((value & CHANNEL_MASK) != 0) {
      return;
    }
    const uint8_t access = (value & ACCESS_MASK) >> ACCESS_SHIFT;
    if (access == ACCESS_LATCH) {
      // A second latch before the first is read out keeps the earlier count.
      if (!latched_) {
        latch_ = count_at(now);
        latched_ = true;
      }
      return;
    }
    access_ = access;
    high_next_ = false;
    read_high_next_ = false;
    return;
  }
  uint16_t count;
  if (access_ == ACCESS_LOW_HIGH) {
    if (!high_next_) {
      low_byte_ = value;
      high_next_ = true;
      return;
    }
    high_next_ = false;
    count = static_cast<uint16_t>(low_byte_ | (value << 8));
  } else if (access_ == ACCESS_LOW) {
    count = value;
  } else {
    count = static_cast<uint16_t>(value << 8);
  }
  divisor_ = count == 0 ? STANDARD_DIVISOR : count;
}

uint8_t Pit::read(uint16_t port, uint64_t now) {
  if (port != COUNTER_PORT) {
    return 0xFF;
  }
  uint16_t count = latched_ ? latch_ : count_at(now);
  const uint8_t byte = next_count_byte(count);
  return byte;
}

uint8_t Pit::next_count_byte(uint16_t count) {
  uint8_t byte;
  if (access_ == ACCESS_LOW) {
    byte = static_cast<uint8_t>(count);
    latched_ = false;
  } else if (access_ == ACCESS_HIGH) {
    byte = static_cast<uint8_t>(count >> 8);
    latched_ = false;
  } else if (!read_high_next_) {
    byte = static_cast<uint8_t>(count);
    // The latch stays set until the high byte, so both halves come from one count.
    read_high_next_ = true;
  } else {
    byte = static_cast<uint8_t>(count >> 8);
    read_high_next_ = false;
    latched_ = false;
  }
  return byte;
}

// Counts down from the divisor to the next interrupt (0 stands for 65536).
uint16_t Pit::count_at(uint64_t now) const {
  // Rounds up: 25 master cycles left give (25 + 11) / 12 = 3.
  const uint64_t left = next_due_ > now ? (next_due_ - now + PIT_CYCLES - 1) / PIT_CYCLES : 0;
  // A smaller divisor written mid-period can leave more than one new period to go, hence the cap;
  // 65536 casts to 0.
  return static_cast<uint16_t>(left > divisor_ ? divisor_ : left);
}

// Steps from the old due time, so an interrupt taken late does not shift later ones.
void Pit::take_due() { next_due_ += static_cast<uint64_t>(divisor_) * PIT_CYCLES; }

}  // namespace host
