// The kinds of output file, and the sound file of each kind.
#include "soundfiles/sound_file.h"

#include <algorithm>
#include <cctype>

#include "hostio/file_name.h"

namespace soundfiles {

// Maps a type word or a path's extension to an output kind, and hands sound to the WAV or FLAC
// writer of that kind. The kind given to open() steers the later calls to the same writer, so
// open() has to succeed before anything is written. Other kinds, VGM included, are refused there.
OutputKind output_kind_named(const std::string& name) {
  std::string n = name;
  // Takes unsigned char because std::tolower is undefined for negative values other than EOF.
  std::transform(n.begin(), n.end(), n.begin(), [](unsigned char c) { return std::tolower(c); });
  if (n == "wav") return OutputKind::wav;
  if (n == "flac") return OutputKind::flac;
  if (n == "vgm") return OutputKind::vgm;
  return OutputKind::unknown;
}

OutputKind output_kind(const std::string& path) {
  const std::string extension = hostio::extension_of(path);
  return extension.empty() ? OutputKind::unknown : output_kind_named(extension);
}

bool SoundFileWriter::open(OutputFile& out, OutputKind kind, int rate, uint64_t frames,
                           const std::string& title) {
  // Stored before the writer opens, so that error() reaches that writer's message if opening
  // fails.
  kind_ = kind;
  if (kind == OutputKind::wav) return wav_.open(out, rate, frames, title);
  if (kind == OutputKind::flac) return flac_.open(out, rate, title);
  error_ = "not a sound file type";
  return false;
}

bool SoundFileWriter::write(const int16_t* samples, size_t n) {
  return kind_ == OutputKind::wav ? wav_.write(samples, n) : flac_.write(samples, n);
}

bool SoundFileWriter::close() {
  if (kind_ == OutputKind::wav) return wav_.close();
  if (kind_ == OutputKind::flac) return flac_.close();
  return error_.empty();
}

const std::string& SoundFileWriter::error() const {
  if (kind_ == OutputKind::wav) return wav_.error();
  if (kind_ == OutputKind::flac) return flac_.error();
  return error_;
}

}  // namespace soundfiles
