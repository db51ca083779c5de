// The sound device's lock as the host's interrupt flag.
#include "audio/interrupt_lock.h"

#include "audio/audio_device.h"
#include "platform/host/host_platform.h"

namespace audio {

namespace {
AudioDevice* locked_device = nullptr;
}

void lock_interrupts_with(AudioDevice* device) {
  locked_device = device;
  if (!device) {
    host::set_interrupt_lock_hooks(nullptr, nullptr);
    return;
  }
  host::set_interrupt_lock_hooks([] { locked_device->lock(); }, [] { locked_device->unlock(); });
}

}  // namespace audio
