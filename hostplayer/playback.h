// Keeps a source sounding through the sound device for as long as the
// program wants: opens the device, and while the program waits, notices
// when the device is lost and opens the default device again, retrying
// with backoff (the first retry RETRY_FIRST after the loss, then each
// wait twice the last, at most RETRY_LONGEST) until it has sound again.
// The source is not pulled while there is no sound, so a song keeps its
// place. Waiting is poll() on the end-signal pipe with a time-out: the
// processor sleeps between looks at the device.
//
// Opening and closing the device run as calls that may never return: a
// signal then ends the program at once (see end_signals.h).
#ifndef HOSTPLAYER_PLAYBACK_H
#define HOSTPLAYER_PLAYBACK_H

#include <chrono>
#include <string>

#include "audio/audio_device.h"

namespace hostplayer {

using Clock = std::chrono::steady_clock;

inline constexpr auto RETRY_FIRST = std::chrono::milliseconds(500);
inline constexpr auto RETRY_LONGEST = std::chrono::seconds(5);
// How often a waiting program looks at the device.
inline constexpr auto LOOK_EVERY = std::chrono::milliseconds(100);

class Playback {
 public:
  Playback(audio::AudioDevice& device, audio::AudioDevice::Source source);
  ~Playback();
  Playback(const Playback&) = delete;
  Playback& operator=(const Playback&) = delete;

  // Opens the device and starts it, with its lock as the interrupt flag.
  bool start(std::string& error);
  // Looks after the sound until `until`; false as soon as an ending
  // signal has come (see end_signals.h), true at `until`.
  bool keep_until(Clock::time_point until);
  // Closes the device; the source is not pulled again.
  void stop();

  // Sound is playing (not lost, not waiting for a retry).
  bool sounding() const { return device_.is_open(); }

 private:
  bool open_and_start(std::string& error);
  void look_after();

  audio::AudioDevice& device_;
  audio::AudioDevice::Source source_;
  Clock::time_point retry_at_{};
  Clock::duration retry_wait_{};
};

}  // namespace hostplayer

#endif
