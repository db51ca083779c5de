// Pass-through recorder of the FM chip's port traffic.
#include "register_tap.h"

namespace audio {

void RegisterTap::write(uint16_t port, uint8_t value, uint64_t now) {
  if (port == FM_ADDRESS_PORT) {
    address_ = value;
  } else {
    registers_[address_] = value;
    if (logging_) log_.push_back({now, address_, value});
  }
  if (chip_) chip_->write(port, value, now);
}

uint8_t RegisterTap::read(uint16_t port, uint64_t now) { return chip_ ? chip_->read(port, now) : 0xFF; }

}  // namespace audio
