// scrtool render's work: length, machine, conversion and file output.
#include "rendering/song_render.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "audio/resampler.h"
#include "chip/chip_rate.h"
#include "machine/song_machine.h"
#include "platform/platform_memory.h"
#include "player/startup.h"
#include "songdata/song_length.h"
#include "soundfiles/sound_file.h"
#include "soundfiles/vgm_writer.h"

namespace rendering {

using audio::Resampler;
using machine::interrupt_time;
using machine::MachineState;
using machine::SongMachine;
using soundfiles::output_kind;
using soundfiles::OutputFile;
using soundfiles::OutputKind;
using soundfiles::SoundFileWriter;
using soundfiles::VGM_RATE;
using soundfiles::VgmTag;
using soundfiles::VgmWriter;

namespace {

// Chip samples made per step of a sound rendering.
constexpr size_t BLOCK = 4096;
// Bus time covered per step of a VGM rendering (a second): the register
// writes of one step are all that is held at a time.
constexpr uint64_t VGM_STEP = host::MASTER_HZ;

double seconds_of(uint64_t cycles) { return double(cycles) / double(host::MASTER_HZ); }

// Bus time of the timer interrupt that begins pass `pass` (1 = the first,
// which begins at the first interrupt after the start).
uint64_t pass_start(uint64_t pass, uint64_t interrupts_per_pass) {
  return interrupt_time(1 + (pass - 1) * interrupts_per_pass);
}

// Reports progress to the settings' callback, if any, against a total.
struct Progress {
  const RenderSettings& settings;
  double total;
  void update(double done) const {
    if (settings.progress) settings.progress(done, total);
  }
};

RenderOutcome failure(RenderFailure why, std::string error) {
  RenderOutcome outcome;
  outcome.failure = why;
  outcome.error = std::move(error);
  return outcome;
}

// The song file's name without its folder and extension.
std::string title_of(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  const size_t dot = name.find_last_of('.');
  if (dot != std::string::npos && dot > 0) name.resize(dot);
  return name;
}

// Scales the frames from `first` on, of `frames` in all, down to silence
// over the last `fade` of them: frame i keeps (frames - i) / fade of itself.
void fade_out(int16_t* samples, size_t n, uint64_t first, uint64_t frames, uint64_t fade) {
  if (fade == 0) return;
  const uint64_t from = frames - fade;
  for (size_t k = 0; k < n; ++k) {
    const uint64_t i = first + k;
    if (i < from) continue;
    samples[k] = int16_t(int64_t(samples[k]) * int64_t(frames - i) / int64_t(fade));
  }
}

// The shape of a sound file for a rendering that ends at bus time `end`.
struct SoundShape {
  bool native;  // the chip's samples as they are
  int rate;     // in the header
  uint64_t frames;
};

SoundShape sound_shape(const RenderSettings& settings, uint64_t end) {
  SoundShape shape;
  shape.native = settings.rate == 0 || is_native_rate(settings.rate);
  shape.rate = shape.native ? int(std::lround(chip::SAMPLE_RATE)) : settings.rate;
  shape.frames =
      shape.native ? end / host::OPL_SAMPLE_CYCLES : end * uint64_t(shape.rate) / host::MASTER_HZ;
  return shape;
}

RenderOutcome render_sound(const RenderSettings& settings, OutputKind kind, uint64_t end,
                           OutputFile& out, const Progress& bar) {
  const SoundShape shape = sound_shape(settings, end);
  const bool native = shape.native;
  const int rate = shape.rate;
  const uint64_t frames = shape.frames;
  const uint64_t fade = std::min<uint64_t>(frames, uint64_t(std::llround(settings.fade * rate)));

  SongMachine machine(true);
  if (!machine.start_song(settings.song_path.c_str()))
    return failure(RenderFailure::song, "cannot load song " + settings.song_path);
  SoundFileWriter file;
  if (!file.open(out, kind, rate, frames,
                 settings.title.empty() ? title_of(settings.song_path) : settings.title))
    return failure(RenderFailure::output, file.error());
  std::unique_ptr<Resampler> resampler;
  if (!native) {
    resampler = std::make_unique<Resampler>(chip::SAMPLE_RATE, rate);
    if (!resampler->ok())
      return failure(RenderFailure::settings, "cannot convert to " + std::to_string(rate) + " Hz");
  }

  const uint64_t chip_samples = (end + host::OPL_SAMPLE_CYCLES - 1) / host::OPL_SAMPLE_CYCLES;
  std::vector<int16_t> chip(BLOCK);
  std::vector<int16_t> converted;
  converted.reserve(2 * BLOCK * size_t(rate / 40000 + 1));
  uint64_t written = 0;
  auto put = [&](int16_t* samples, size_t count) {
    const size_t n = size_t(std::min<uint64_t>(count, frames - written));
    fade_out(samples, n, written, frames, fade);
    if (n > 0 && !file.write(samples, n)) return false;
    written += n;
    return true;
  };
  while (machine.samples() < chip_samples && written < frames) {
    const size_t n = size_t(std::min<uint64_t>(BLOCK, chip_samples - machine.samples()));
    machine.render(chip.data(), n);
    bool ok = true;
    if (native) {
      ok = put(chip.data(), n);
    } else {
      converted.clear();
      resampler->process(chip.data(), n, converted);
      ok = put(converted.data(), converted.size());
    }
    if (!ok) return failure(RenderFailure::output, file.error());
    bar.update(seconds_of(machine.samples() * host::OPL_SAMPLE_CYCLES));
  }
  converted.clear();
  if (resampler) resampler->flush(converted);
  // The converter may end a frame short of the exact length: pad.
  converted.resize(
      converted.size() + size_t(frames - std::min<uint64_t>(frames, written + converted.size())),
      0);
  if (!put(converted.data(), converted.size()) || !file.close())
    return failure(RenderFailure::output, file.error());
  RenderOutcome outcome;
  outcome.ok = true;
  outcome.end_cycles = end;
  outcome.frames = written;
  outcome.rate = rate;
  outcome.native = native;
  return outcome;
}

// Whether the register stream provably repeats from the second pass on:
// a machine without a chip, run to the starts of the second and third
// passes, is in the same state at both.
bool stream_repeats(const std::string& song_path, const SongLength& length, uint64_t per_pass) {
  if (!length.reaches_end || per_pass == 0) return false;
  SongMachine machine(false);
  if (!machine.start_song(song_path.c_str())) return false;
  machine.run_to_cycle(pass_start(2, per_pass) - 1);
  const MachineState at_second = machine.state();
  machine.run_to_cycle(pass_start(3, per_pass) - 1);
  return machine.state() == at_second;
}

// Streams the register writes of a chip-less machine to `vgm` up to just
// before bus time `stop` (an interrupt due exactly then is not taken), a
// step at a time, marking the loop at `loop` (0: none).
bool stream_writes(SongMachine& machine, VgmWriter& vgm, uint64_t stop, uint64_t loop,
                   const Progress& bar) {
  bool loop_set = loop == 0;
  for (;;) {
    const uint64_t now = host::bus_now();
    const uint64_t target = std::min(stop - 1, now + VGM_STEP);
    machine.run_to_cycle(target);
    for (const host::RegisterWrite& w : machine.chip().register_writes()) {
      if (!loop_set && w.time >= loop) {
        if (!vgm.set_loop(loop)) return false;
        loop_set = true;
      }
      if (!vgm.write(w.time, w.reg, w.value)) return false;
    }
    machine.chip().clear_register_writes();
    bar.update(seconds_of(target));
    if (target + 1 >= stop) break;
  }
  return loop_set || vgm.set_loop(loop);
}

RenderOutcome render_vgm(const RenderSettings& settings, uint64_t end, uint64_t loop,
                         OutputFile& out, const Progress& bar) {
  SongMachine machine(false);
  machine.chip().keep_register_writes(true);
  if (!machine.start_song(settings.song_path.c_str()))
    return failure(RenderFailure::song, "cannot load song " + settings.song_path);
  VgmWriter vgm(out);
  VgmTag tag;
  tag.title = settings.title.empty() ? title_of(settings.song_path) : settings.title;
  if (!stream_writes(machine, vgm, end, loop, bar) || !vgm.finish(end, tag)) {
    return failure(out.error().empty() ? RenderFailure::length : RenderFailure::output,
                   vgm.error());
  }
  RenderOutcome outcome;
  outcome.ok = true;
  outcome.end_cycles = end;
  outcome.frames = VgmWriter::sample_at(end);
  outcome.looped = loop != 0;
  outcome.loop_cycles = loop;
  return outcome;
}

}  // namespace

bool is_native_rate(int rate) {
  return std::fabs(double(rate) - chip::SAMPLE_RATE) <= chip::SAMPLE_RATE * 1e-4;
}

RenderOutcome render_song(const RenderSettings& settings) {
  const OutputKind kind =
      settings.kind != OutputKind::unknown ? settings.kind : output_kind(settings.out_path);
  if (kind == OutputKind::unknown)
    return failure(RenderFailure::settings,
                   "output file must end in .wav, .flac or .vgm: " + settings.out_path);
  const bool vgm = kind == OutputKind::vgm;
  if (!vgm && settings.rate != 0 &&
      (settings.rate < MIN_RENDER_RATE || settings.rate > MAX_RENDER_RATE))
    return failure(RenderFailure::settings, "rate must be between " +
                                                std::to_string(MIN_RENDER_RATE) + " and " +
                                                std::to_string(MAX_RENDER_RATE) + " Hz");
  if (!(settings.seconds <= MAX_RENDER_SECONDS) || settings.loops > MAX_RENDER_LOOPS ||
      settings.fade < 0)
    return failure(RenderFailure::settings, "at most a day (86400 seconds) can be rendered");
  if (settings.seconds > 0 && settings.loops > 0)
    return failure(RenderFailure::settings, "give a length in seconds or in loops, not both");

  // The song's length, from a machine that only loads it.
  SongLength length;
  {
    SongMachine probe(false);
    if (!probe.start_song(settings.song_path.c_str()))
      return failure(RenderFailure::song,
                     "cannot load song " + settings.song_path +
                         " (missing, unreadable, empty, or larger than the player's " +
                         std::to_string(PLATFORM_HEAP_SIZE) + "-byte heap)");
    length = song_length(probe.song(), probe.song_size(), SCRPLAY_LOOP_GAP);
  }
  const uint64_t per_pass = pass_interrupts(length, SCRPLAY_TEMPO_DIVISOR);
  uint64_t end = 0;
  uint64_t loop = 0;
  if (settings.seconds > 0) {
    end = uint64_t(std::llround(settings.seconds * double(host::MASTER_HZ)));
  } else {
    const uint64_t passes = settings.loops > 0 ? settings.loops : 1;
    const bool repeats = vgm && stream_repeats(settings.song_path, length, per_pass);
    const uint64_t shown = passes + (vgm && repeats && settings.loops == 0 ? 1 : 0);
    end = pass_start(shown + 1, per_pass);
    if (repeats && shown >= 2) loop = pass_start(2, per_pass);
    if (seconds_of(end) > MAX_RENDER_SECONDS)
      return failure(RenderFailure::length,
                     std::to_string(shown) + (shown == 1 ? " pass" : " passes") +
                         " of this song last " + std::to_string(std::llround(seconds_of(end))) +
                         " seconds, more than a day; give --seconds");
  }
  if (settings.fade > seconds_of(end))
    return failure(RenderFailure::settings, "the fade is longer than the rendering");
  const uint64_t samples = vgm ? VgmWriter::sample_at(end) : sound_shape(settings, end).frames;
  if (samples == 0) {
    const int rate = vgm ? int(VGM_RATE) : sound_shape(settings, end).rate;
    return failure(RenderFailure::settings,
                   "the length rounds to no samples at " + std::to_string(rate) + " Hz");
  }

  OutputFile out;
  if (!out.open(settings.out_path)) return failure(RenderFailure::output, out.error());
  const Progress bar{settings, seconds_of(end)};
  RenderOutcome outcome =
      vgm ? render_vgm(settings, end, loop, out, bar) : render_sound(settings, kind, end, out, bar);
  if (!out.close() && outcome.ok) outcome = failure(RenderFailure::output, out.error());
  return outcome;
}

}  // namespace rendering
