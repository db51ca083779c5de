// SDL2 device and callback, the chip's output handed over through the one
// sound output.
#include "audio/audio_device.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace audio {

namespace {
// Chip samples made per step of the callback's loop.
constexpr size_t CHIP_BLOCK = 256;

// While one lives, standard error goes nowhere. The sound libraries SDL
// loads report a missing device on standard error in lines of their own
// (ALSA's, eight of them); SDL's reason, which the program shows, says
// it in one.
class QuietStandardError {
 public:
  QuietStandardError() : saved_(::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3)) {
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    if (null >= 0) ::close(null);
  }
  ~QuietStandardError() {
    if (saved_ < 0) return;
    ::dup2(saved_, STDERR_FILENO);
    ::close(saved_);
  }
  QuietStandardError(const QuietStandardError&) = delete;
  QuietStandardError& operator=(const QuietStandardError&) = delete;

 private:
  int saved_;
};

}  // namespace

AudioDevice::~AudioDevice() { close(); }

void AudioDevice::name_stream(const std::string& application, const std::string& stream) {
  application_ = application;
  stream_ = stream;
}

bool AudioDevice::lost() const {
  return device_ != 0 && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED;
}

bool AudioDevice::open(Source source, std::string& error) {
  close();
  // Signals end the player as they end any program: SDL must not turn
  // them into events that nobody reads.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (!application_.empty()) SDL_SetHint(SDL_HINT_AUDIO_DEVICE_APP_NAME, application_.c_str());
  if (!stream_.empty()) SDL_SetHint(SDL_HINT_AUDIO_DEVICE_STREAM_NAME, stream_.c_str());
  QuietStandardError quiet;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    return false;
  }
  SDL_AudioSpec want{};
  want.freq = WANTED_RATE;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = BUFFER_FRAMES;
  want.callback = &AudioDevice::callback;
  want.userdata = this;
  SDL_AudioSpec have{};
  const SDL_AudioDeviceID id =
      SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
  if (id == 0) {
    error = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  sound_ = std::make_unique<ChipSound>(endless_shape(have.freq), 0,
                                       [this](const int16_t* frames, size_t n) {
                                         ready_.insert(ready_.end(), frames, frames + n);
                                         return true;
                                       });
  if (!sound_->ok()) {
    SDL_CloseAudioDevice(id);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sound_.reset();
    error = "cannot convert to the device's rate";
    return false;
  }
  source_ = std::move(source);
  rate_ = have.freq;
  chip_block_.assign(CHIP_BLOCK, 0);
  // Room for a callback's worth plus one block of converter output, so the
  // callback never allocates.
  ready_.reserve(size_t(have.samples) * 2 + 4 * CHIP_BLOCK + 8192);
  ready_at_ = 0;
  device_ = id;
  return true;
}

void AudioDevice::start() {
  if (device_) SDL_PauseAudioDevice(device_, 0);
}

void AudioDevice::close() {
  if (!device_) return;
  SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  device_ = 0;
  sound_.reset();
}

void AudioDevice::lock() {
  if (device_) SDL_LockAudioDevice(device_);
}

void AudioDevice::unlock() {
  if (device_) SDL_UnlockAudioDevice(device_);
}

void AudioDevice::callback(void* self, uint8_t* stream, int len) {
  // SDL counts `len` in bytes; with one 16-bit channel, 2048 bytes are 1024 frames.
  static_cast<AudioDevice*>(self)->fill(reinterpret_cast<int16_t*>(stream),
                                        size_t(len) / sizeof(int16_t));
}

void AudioDevice::fill(int16_t* out, size_t frames) {
  if (lost()) {
    std::memset(out, 0, frames * sizeof(int16_t));
    return;
  }
  while (ready_.size() - ready_at_ < frames) {
    if (ready_at_ > 0) {
      ready_.erase(ready_.begin(), ready_.begin() + std::ptrdiff_t(ready_at_));
      ready_at_ = 0;
    }
    source_(chip_block_.data(), chip_block_.size());
    sound_->put(chip_block_.data(), chip_block_.size());
  }
  std::memcpy(out, ready_.data() + ready_at_, frames * sizeof(int16_t));
  ready_at_ += frames;
}

}  // namespace audio
