// The sound device looked after while a player waits.
#include "hostplayer/playback.h"

#include <poll.h>

#include <algorithm>

#include "audio/interrupt_lock.h"
#include "hostplayer/end_signals.h"

namespace hostplayer {

Playback::Playback(audio::AudioDevice& device, audio::AudioDevice::Source source)
    : device_(device), source_(std::move(source)) {}

Playback::~Playback() { stop(); }

bool Playback::open_and_start(std::string& error) {
  hostplayer::end_signals::AtOnce may_wait_for_ever;
  if (!device_.open(source_, error)) return false;
  // Only an open device lends its lock; stop() takes it back before closing, so the interrupt flag
  // never rests on a closed device.
  audio::lock_interrupts_with(&device_);
  device_.start();
  return true;
}

bool Playback::start(std::string& error) { return open_and_start(error); }

void Playback::stop() {
  if (!device_.is_open()) return;
  // Ending in good order reaches this after a signal has come, so that earlier signal must not cut
  // the close short; a new one still does.
  hostplayer::end_signals::AtOnce may_wait_for_ever(hostplayer::end_signals::AtOnce::CARRY_ON);
  audio::lock_interrupts_with(nullptr);
  device_.close();
}

void Playback::look_after() {
  if (device_.is_open()) {
    if (!device_.lost()) return;
    stop();
    retry_wait_ = RETRY_FIRST;
    retry_at_ = Clock::now() + retry_wait_;
    return;
  }
  if (Clock::now() < retry_at_) return;
  std::string ignored;
  if (open_and_start(ignored)) return;
  // Failed tries space out as 500 ms, 1 s, 2 s, 4 s, then 5 s, since 8 s is capped.
  retry_wait_ = std::min<Clock::duration>(retry_wait_ * 2, RETRY_LONGEST);
  retry_at_ = Clock::now() + retry_wait_;
}

bool Playback::keep_until(Clock::time_point until) {
  for (;;) {
    // Asked first in each round, so a signal wins over a time already reached and no device is
    // reopened after it.
    if (hostplayer::end_signals::received() != 0) return false;
    look_after();
    const auto now = Clock::now();
    if (now >= until) return true;
    auto next = std::min(until, now + LOOK_EVERY);
    if (!device_.is_open()) next = std::min(next, retry_at_);
    // Rounded up: 0.3 ms left gives 1 ms, where 0 would make the loop spin.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
    pollfd wake{hostplayer::end_signals::wake_fd(), POLLIN, 0};
    poll(&wake, 1, int(std::max<long long>(wait, 0)));
  }
}

}  // namespace hostplayer
