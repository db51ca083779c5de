// Writing rendered sound to WAV or FLAC through libsndfile: signed 16-bit
// mono at a chosen rate, the container chosen by the file name's extension.
#ifndef SOUNDFILES_SOUND_FILE_H
#define SOUNDFILES_SOUND_FILE_H

#include <cstddef>
#include <cstdint>
#include <string>

struct sf_private_tag;

namespace audio {

enum class OutputKind { wav, flac, vgm, unknown };

// The kind of file named by `path`'s extension (any letter case).
OutputKind output_kind(const std::string& path);

class SoundFileWriter {
 public:
  SoundFileWriter() = default;
  ~SoundFileWriter();
  SoundFileWriter(const SoundFileWriter&) = delete;
  SoundFileWriter& operator=(const SoundFileWriter&) = delete;

  // Creates `path` as `kind` (wav or flac) at `rate` Hz; on failure returns
  // false and error() says why.
  bool open(const std::string& path, OutputKind kind, int rate);
  bool write(const int16_t* samples, size_t n);
  // Finishes the file; false if it could not be completed.
  bool close();
  const std::string& error() const { return error_; }

 private:
  sf_private_tag* file_ = nullptr;
  std::string error_;
};

}  // namespace audio

#endif
