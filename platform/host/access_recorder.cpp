// The access recorder: port log, register-write pairing and the scripted
// status byte.
#include "platform/host/access_recorder.h"

#include <algorithm>
#include <utility>

namespace host {

// The forward pointer is kept as given and never deleted here, so that device must outlive the
// recorder.
AccessRecorder::AccessRecorder(std::vector<uint16_t> ports, PortDevice* forward)
    : ports_(std::move(ports)), forward_(forward) {}

bool AccessRecorder::claims(uint16_t port) const {
  return std::find(ports_.begin(), ports_.end(), port) != ports_.end();
}

// An address write only latches the register number; the data write that follows completes the
// pair. Writing 0x20 to the address port, then 0x01 to the data port, sets registers_[0x20] to 1
// and logs one RegisterWrite with the data write's time.
void AccessRecorder::write(uint16_t port, uint8_t value, uint64_t now) {
  if (keep_accesses_) {
    accesses_.push_back({now, port, value, true});
  }
  if (port == OPL_ADDRESS_PORT) {
    address_ = value;
  } else if (port == OPL_DATA_PORT) {
    // The latch stays put, so repeated data writes hit the same register; being 8 bits wide, it
    // cannot index past the 256 entries.
    registers_[address_] = value;
    const RegisterWrite written{now, address_, value};
    if (keep_register_writes_) {
      register_writes_.push_back(written);
    }
    // The listener runs after the register file is updated but before the forward device gets the
    // write.
    if (on_register_write_) {
      on_register_write_(written);
    }
  }
  if (forward_) {
    forward_->write(port, value, now);
  }
}

uint8_t AccessRecorder::read(uint16_t port, uint64_t now) {
  uint8_t value;
  // A scripted status read never reaches the forward device.
  if (port == OPL_ADDRESS_PORT && !status_queue_.empty()) {
    value = status_queue_.front();
    status_queue_.pop_front();
  } else if (port == OPL_ADDRESS_PORT && status_function_) {
    value = status_function_(now);
  } else if (forward_) {
    value = forward_->read(port, now);
  } else {
    value = status_;
  }
  if (keep_accesses_) {
    accesses_.push_back({now, port, value, false});
  }
  return value;
}

void AccessRecorder::queue_status(std::initializer_list<uint8_t> values) {
  status_queue_.insert(status_queue_.end(), values.begin(), values.end());
}

void AccessRecorder::set_status_function(std::function<uint8_t(uint64_t)> status) {
  status_function_ = std::move(status);
}

void AccessRecorder::set_status(uint8_t value) { status_ = value; }
void AccessRecorder::keep_accesses(bool keep) { keep_accesses_ = keep; }
void AccessRecorder::keep_register_writes(bool keep) { keep_register_writes_ = keep; }

void AccessRecorder::on_register_write(std::function<void(const RegisterWrite&)> callback) {
  on_register_write_ = std::move(callback);
}

// Empties the two logs only: the register file, address latch and queued status values carry on.
void AccessRecorder::clear() {
  accesses_.clear();
  register_writes_.clear();
}

}  // namespace host
