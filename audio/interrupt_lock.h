// While sound plays, the host's interrupt flag is the sound device's lock:
// the timer interrupt runs inside the device's callback, which SDL runs
// with the lock held, and foreground code that disables interrupts (the
// sequencer's start and stop) takes the lock until it enables them again,
// so it never overlaps a timer interrupt.
#ifndef AUDIO_INTERRUPT_LOCK_H
#define AUDIO_INTERRUPT_LOCK_H

namespace audio {

class AudioDevice;

// From now on platform_disable_interrupts locks `device` and
// platform_enable_interrupts unlocks it; null undoes that.
void lock_interrupts_with(AudioDevice* device);

}  // namespace audio

#endif
