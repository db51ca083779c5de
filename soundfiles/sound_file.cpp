// libsndfile output of 16-bit mono WAV and FLAC.
#include "sound_file.h"

#include <sndfile.h>

#include <algorithm>
#include <cctype>

namespace audio {

OutputKind output_kind(const std::string& path) {
  const size_t dot = path.find_last_of('.');
  const size_t slash = path.find_last_of('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return OutputKind::unknown;
  std::string ext = path.substr(dot + 1);
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
  if (ext == "wav") return OutputKind::wav;
  if (ext == "flac") return OutputKind::flac;
  if (ext == "vgm") return OutputKind::vgm;
  return OutputKind::unknown;
}

SoundFileWriter::~SoundFileWriter() { close(); }

bool SoundFileWriter::open(const std::string& path, OutputKind kind, int rate) {
  close();
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  if (kind == OutputKind::wav) {
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  } else if (kind == OutputKind::flac) {
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  } else {
    error_ = "not a sound file type";
    return false;
  }
  file_ = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file_) {
    error_ = sf_strerror(nullptr);
    return false;
  }
  return true;
}

bool SoundFileWriter::write(const int16_t* samples, size_t n) {
  if (!file_) return false;
  if (sf_write_short(file_, samples, static_cast<sf_count_t>(n)) != static_cast<sf_count_t>(n)) {
    error_ = sf_strerror(file_);
    return false;
  }
  return true;
}

bool SoundFileWriter::close() {
  if (!file_) return true;
  const int status = sf_close(file_);
  file_ = nullptr;
  if (status != 0) {
    error_ = sf_error_number(status);
    return false;
  }
  return true;
}

}  // namespace audio
