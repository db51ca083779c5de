// Measurements on a captured sound: note onsets, the pitch of a held
// note, and the gaps that show the capture fell behind.
#ifndef TESTS_DOS_CAPTURE_ANALYSIS_H
#define TESTS_DOS_CAPTURE_ANALYSIS_H

#include <filesystem>
#include <vector>

#include "tests/support/spectrum.h"

struct Capture {
  double rate = 44100;
  std::vector<float> samples;  // mono: the mean of the two channels
  double seconds() const { return static_cast<double>(samples.size()) / rate; }
};

// Reads raw signed 16-bit little-endian stereo frames.
Capture load_raw_stereo(const std::filesystem::path& path, double rate = 44100);
// Reads a sound file (WAV, FLAC, ...) on the same scale as a raw capture;
// empty when it cannot be read.
Capture load_sound_file(const std::filesystem::path& path);

// Times in seconds at which the sound above 150 Hz rises out of silence:
// its level (RMS over 1 ms) first passes a tenth of its peak after at
// least 20 ms below a hundredth of it. A drone far below 150 Hz does not
// count as sound here.
std::vector<double> find_onsets(const Capture& capture);

// The strongest frequency above 100 Hz in [start, start + length)
// seconds, in Hz, from a Hann-windowed, zero-padded spectrum with the peak
// interpolated.
double measure_pitch(const Capture& capture, double start, double length);

// Times at which the sound stops for at least 10 ms of exact zeros between
// its first and its last sample: blocks that the capture lost, in a
// capture that never falls silent (the test songs hold a low drone).
std::vector<double> find_dropouts(const Capture& capture);

// Stretches of sound: where the level above 150 Hz (RMS over 1 ms) stays
// above a hundredth of its peak, apart from pauses shorter than
// `pause` seconds. Start and end in seconds.
struct SoundSpan {
  double start;
  double end;
};
std::vector<SoundSpan> find_sound_spans(const Capture& capture, double pause);

// The span from the first sample above silence to the last one, seconds.
double last_sound(const Capture& capture);

// How closely the notes of `b` follow those of `a` over `seconds`, each
// taken from its first onset: the correlation coefficient of their
// piano rolls (the spectrum's energy per semitone, in 50 ms frames), 1
// when the same notes sound at the same times in the same proportions.
double note_correlation(const Capture& a, const Capture& b, double seconds);

// Cents from the second frequency to the first.
using test_spectrum::cents;

#endif
