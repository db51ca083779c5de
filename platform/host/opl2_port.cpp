// The OPL2's port decoding, sample timing, output queue and register log.
#include "platform/host/opl2_port.h"

#include <algorithm>

#include "platform/platform.h"

namespace host {

namespace {

// What a read sees where nothing drives the bus: the data port, which is
// write-only, and both ports when the chip is left out.
constexpr uint8_t FLOATING_BUS = 0xFF;

}  // namespace

Opl2Port::Opl2Port(bool sounding, size_t queue_capacity)
    : sounding_(sounding), queue_(queue_capacity ? queue_capacity : 1) {}

bool Opl2Port::claims(uint16_t port) const {
  return port == OPL_ADDRESS_PORT || port == OPL_DATA_PORT;
}

void Opl2Port::write(uint16_t port, uint8_t value, uint64_t now) {
  if (sounding_) run_until(now);
  if (port == OPL_ADDRESS_PORT) {
    address_ = value;
    chip_.write_address(value);
  } else if (port == OPL_DATA_PORT) {
    registers_[address_] = value;
    if (keep_register_writes_) register_writes_.push_back({now, address_, value});
    if (sounding_) chip_.write_data(value);
  }
}

uint8_t Opl2Port::read(uint16_t port, uint64_t now) {
  if (!sounding_ || port != OPL_ADDRESS_PORT) return FLOATING_BUS;
  run_until(now);
  return chip_.read_status();
}

void Opl2Port::reset() {
  chip_.reset();
  address_ = 0;
  registers_.fill(0);
  queue_head_ = queue_count_ = 0;
}

void Opl2Port::run_until(uint64_t when) {
  if (!sounding_ || next_sample_time_ >= when) return;
  uint64_t due = (when - next_sample_time_ + OPL_SAMPLE_CYCLES - 1) / OPL_SAMPLE_CYCLES;
  next_sample_time_ += due * OPL_SAMPLE_CYCLES;
  const size_t cap = queue_.size();
  while (due > 0) {
    // Straight into the ring, one contiguous run at a time; a full ring
    // loses its oldest samples to the newest.
    const size_t tail = (queue_head_ + queue_count_) % cap;
    const size_t run = static_cast<size_t>(std::min<uint64_t>(due, cap - tail));
    chip_.generate(&queue_[tail], run);
    rendered_ += run;
    due -= run;
    queue_count_ += run;
    if (queue_count_ > cap) {
      const size_t lost = queue_count_ - cap;
      dropped_ += lost;
      queue_head_ = (queue_head_ + lost) % cap;
      queue_count_ = cap;
    }
  }
}

size_t Opl2Port::take(int16_t* out, size_t max) {
  const size_t cap = queue_.size();
  const size_t n = max < queue_count_ ? max : queue_count_;
  // At most two runs: up to the end of the ring, then from its start.
  const size_t first = n < cap - queue_head_ ? n : cap - queue_head_;
  std::copy_n(queue_.begin() + static_cast<std::ptrdiff_t>(queue_head_), first, out);
  std::copy_n(queue_.begin(), n - first, out + first);
  queue_head_ += n;
  if (queue_head_ >= cap) queue_head_ -= cap;
  queue_count_ -= n;
  return n;
}

}  // namespace host
