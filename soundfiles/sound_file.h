// Writing rendered sound to a sound file: signed 16-bit mono at a chosen
// rate, with a title tag, streamed to an OutputFile. WAV (RF64 past 4 GiB)
// is our own writer's (wav_writer.h); FLAC is libsndfile's (flac_writer.h).
#ifndef SOUNDFILES_SOUND_FILE_H
#define SOUNDFILES_SOUND_FILE_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "soundfiles/flac_writer.h"
#include "soundfiles/output_file.h"
#include "soundfiles/wav_writer.h"

namespace soundfiles {

enum class OutputKind { wav, flac, vgm, unknown };

// The kind of file named by `path`'s extension (any letter case).
OutputKind output_kind(const std::string& path);
// The kind named by a type word: "wav", "flac" or "vgm".
OutputKind output_kind_named(const std::string& name);

class SoundFileWriter {
 public:
  // Starts `kind` (wav or flac) at `rate` Hz in `out`, for `frames` frames
  // in all; on failure returns false and error() says why.
  bool open(OutputFile& out, OutputKind kind, int rate, uint64_t frames, const std::string& title);
  bool write(const int16_t* samples, size_t n);
  // Finishes the file (not the OutputFile); false if it could not be.
  bool close();
  const std::string& error() const;

 private:
  OutputKind kind_ = OutputKind::unknown;
  WavWriter wav_;
  FlacWriter flac_;
  std::string error_;
};

}  // namespace soundfiles

#endif
