// The real-time sound device: SDL2 opens the device that its own
// environment settings choose (SDL_AUDIODRIVER and friends), and from the
// device's callback pulls the chip's samples from the source and hands
// them over through the one sound output (chip_sound.h), endless, at the
// device's rate: the chip's own samples when the device runs at the
// chip's rate, else converted, by the same rule as every file. The source
// is what moves the simulated machine on, so the song's time is the
// device's sample clock and never drifts from it.
//
// SDL holds the device lock while the callback runs. The host uses that
// lock as its interrupt flag while sound plays: the timer interrupt runs
// inside the callback, and foreground code that disables interrupts takes
// the lock (see interrupt_lock.h).
//
// A device can be lost while open (unplugged, or its sound server gone):
// SDL then goes on calling back at the device's pace into a buffer that
// nobody hears. From the moment it is lost the source is no longer pulled,
// so whatever it plays keeps its place until the device is opened again.
#ifndef AUDIO_AUDIO_DEVICE_H
#define AUDIO_AUDIO_DEVICE_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/chip_sound.h"

namespace audio {

class AudioDevice {
 public:
  // Fills `out` with the chip's next `n` samples.
  using Source = std::function<void(int16_t* out, size_t n)>;

  // Rate asked of the device; SDL may give another, which is then used.
  static constexpr int WANTED_RATE = 48000;
  // Device buffer, in sample frames.
  static constexpr int BUFFER_FRAMES = 1024;

  AudioDevice() = default;
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // Names the program and the stream to sound servers and mixers, from
  // the next open on (SDL's hints; the SDL_AUDIO_DEVICE_APP_NAME and
  // SDL_AUDIO_DEVICE_STREAM_NAME environment variables still win).
  void name_stream(const std::string& application, const std::string& stream);
  // Initialises SDL's audio and opens the device, paused. On failure
  // returns false with SDL's reason in `error`.
  bool open(Source source, std::string& error);
  // Starts the callbacks.
  void start();
  void close();

  void lock();
  void unlock();
  bool is_open() const { return device_ != 0; }
  // Open, but no longer heard: SDL has reported it removed or its server
  // gone. Only close() helps (SDL's audio is shut down with it, so that the
  // next open finds the server again).
  bool lost() const;
  int rate() const { return rate_; }

 private:
  static void callback(void* self, uint8_t* stream, int len);
  void fill(int16_t* out, size_t frames);

  std::string application_;
  std::string stream_;
  uint32_t device_ = 0;
  int rate_ = 0;
  Source source_;
  std::unique_ptr<ChipSound> sound_;
  std::vector<int16_t> chip_block_;
  std::vector<int16_t> ready_;
  size_t ready_at_ = 0;
};

}  // namespace audio

#endif
