// Writing rendered sound to WAV or FLAC through libsndfile: signed 16-bit
// mono at a chosen rate, with a title tag, streamed to an OutputFile. A
// WAV whose data would not fit the 32-bit sizes of RIFF (4 GiB) is written
// as RF64 instead. libsndfile's failures are told in our own words: the
// system's reason when a write failed, else what could not be made.
#ifndef SOUNDFILES_SOUND_FILE_H
#define SOUNDFILES_SOUND_FILE_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "soundfiles/output_file.h"

struct sf_private_tag;

namespace soundfiles {

enum class OutputKind { wav, flac, vgm, unknown };

// The kind of file named by `path`'s extension (any letter case).
OutputKind output_kind(const std::string& path);
// The kind named by a type word: "wav", "flac" or "vgm".
OutputKind output_kind_named(const std::string& name);
const char* output_kind_name(OutputKind kind);

// True when `frames` 16-bit mono frames need RF64 rather than RIFF.
bool needs_rf64(uint64_t frames);

class SoundFileWriter {
 public:
  SoundFileWriter() = default;
  ~SoundFileWriter();
  SoundFileWriter(const SoundFileWriter&) = delete;
  SoundFileWriter& operator=(const SoundFileWriter&) = delete;

  // Starts `kind` (wav or flac) at `rate` Hz in `out`, for `frames` frames
  // in all; on failure returns false and error() says why.
  bool open(OutputFile& out, OutputKind kind, int rate, uint64_t frames, const std::string& title);
  bool write(const int16_t* samples, size_t n);
  // Finishes the file (not the OutputFile); false if it could not be.
  bool close();
  const std::string& error() const { return error_; }

 private:
  bool failed(const std::string& what);

  sf_private_tag* file_ = nullptr;
  OutputFile* out_ = nullptr;
  std::string error_;
};

}  // namespace soundfiles

#endif
