// scrtool render's work: length, machine, conversion and file output.
#include "song_render.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "resampler.h"
#include "song_length.h"
#include "song_machine.h"
#include "sound_file.h"
#include "platform_memory.h"
#include "startup.h"
#include "vgm_writer.h"

namespace audio {

namespace {

// Chip samples made per step of a sound rendering.
constexpr size_t BLOCK = 4096;
// Bus time covered per step of a VGM rendering (one minute).
constexpr uint64_t VGM_STEP = 60 * host::MASTER_HZ;
// Output rates accepted for sound files.
constexpr int MIN_RATE = 1000;
constexpr int MAX_RATE = 384000;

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

RenderOutcome failure(std::string error) {
  RenderOutcome outcome;
  outcome.error = std::move(error);
  return outcome;
}

RenderOutcome render_sound(const RenderSettings& settings, OutputKind kind, SongMachine& machine, uint64_t end,
                           const Progress& bar) {
  SoundFileWriter file;
  if (!file.open(settings.out_path, kind, settings.rate))
    return failure("cannot write " + settings.out_path + ": " + file.error());
  Resampler resampler(CHIP_RATE, settings.rate);
  if (!resampler.ok()) return failure("cannot convert to " + std::to_string(settings.rate) + " Hz");

  const uint64_t frames = end * uint64_t(settings.rate) / host::MASTER_HZ;
  const uint64_t chip_samples = (end + host::OPL_SAMPLE_CYCLES - 1) / host::OPL_SAMPLE_CYCLES;
  std::vector<int16_t> chip(BLOCK);
  std::vector<int16_t> out;
  out.reserve(2 * BLOCK * size_t(settings.rate / 40000 + 1));
  uint64_t written = 0;
  auto put = [&](const std::vector<int16_t>& samples) {
    const size_t n = size_t(std::min<uint64_t>(samples.size(), frames - written));
    if (n > 0 && !file.write(samples.data(), n)) return false;
    written += n;
    return true;
  };
  while (machine.samples() < chip_samples) {
    const size_t n = size_t(std::min<uint64_t>(BLOCK, chip_samples - machine.samples()));
    machine.render(chip.data(), n);
    out.clear();
    resampler.process(chip.data(), n, out);
    if (!put(out)) return failure("cannot write " + settings.out_path + ": " + file.error());
    bar.update(seconds_of(machine.samples() * host::OPL_SAMPLE_CYCLES));
  }
  out.clear();
  resampler.flush(out);
  // The converter may end a frame short of the exact length: pad.
  out.resize(out.size() + size_t(frames - std::min<uint64_t>(frames, written + out.size())), 0);
  if (!put(out) || !file.close()) return failure("cannot write " + settings.out_path + ": " + file.error());
  RenderOutcome outcome;
  outcome.ok = true;
  outcome.end_cycles = end;
  outcome.frames = written;
  return outcome;
}

// Runs the chip-less machine to just before bus time `when` (so an
// interrupt due exactly then has not been taken) and moves the writes
// made on the way from the tap's log to `writes`.
void run_writes_before(SongMachine& machine, uint64_t when, std::vector<host::RegisterWrite>& writes, const Progress& bar) {
  for (;;) {
    const uint64_t now = host::bus_now();
    if (now + 1 >= when) break;
    const uint64_t target = std::min(when - 1, now + VGM_STEP);
    machine.run_to_cycle(target);
    const auto& log = machine.tap().register_writes();
    writes.insert(writes.end(), log.begin(), log.end());
    machine.tap().clear();
    bar.update(seconds_of(target));
  }
  const auto& log = machine.tap().register_writes();
  writes.insert(writes.end(), log.begin(), log.end());
  machine.tap().clear();
}

RenderOutcome render_vgm(const RenderSettings& settings, SongMachine& machine, uint64_t end, bool fixed_length,
                         const SongLength& length, const Progress& bar) {
  RenderOutcome outcome;
  std::vector<host::RegisterWrite> writes;
  uint64_t stop = end;
  if (fixed_length) {
    run_writes_before(machine, end, writes, bar);
  } else {
    const uint64_t per_pass = pass_interrupts(length, SCRPLAY_TEMPO_DIVISOR);
    const uint64_t second = pass_start(2, per_pass);
    const uint64_t third = pass_start(3, per_pass);
    run_writes_before(machine, second, writes, bar);
    const MachineState at_second = machine.state();
    const size_t first_pass_writes = writes.size();
    run_writes_before(machine, third, writes, bar);
    if (length.reaches_end && per_pass > 0 && machine.state() == at_second) {
      outcome.looped = true;
      outcome.loop_cycles = second;
      stop = third;
    } else {
      writes.resize(first_pass_writes);
      stop = second;
    }
  }
  VgmWriter vgm;
  bool loop_set = false;
  for (const host::RegisterWrite& w : writes) {
    if (w.time >= stop) break;
    if (outcome.looped && !loop_set && w.time >= outcome.loop_cycles) {
      vgm.set_loop(outcome.loop_cycles);
      loop_set = true;
    }
    vgm.write(w.time, w.reg, w.value);
  }
  if (outcome.looped && !loop_set) vgm.set_loop(outcome.loop_cycles);
  const std::vector<uint8_t> file = vgm.finish(stop);
  if (!write_file(settings.out_path, file)) return failure("cannot write " + settings.out_path);
  outcome.ok = true;
  outcome.end_cycles = stop;
  outcome.frames = VgmWriter::sample_at(stop);
  return outcome;
}

}  // namespace

RenderOutcome render_song(const RenderSettings& settings) {
  const OutputKind kind = output_kind(settings.out_path);
  if (kind == OutputKind::unknown) return failure("output file must end in .wav, .flac or .vgm: " + settings.out_path);
  if (kind != OutputKind::vgm && (settings.rate < MIN_RATE || settings.rate > MAX_RATE))
    return failure("rate must be between " + std::to_string(MIN_RATE) + " and " + std::to_string(MAX_RATE) + " Hz");
  if (!(settings.seconds <= MAX_RENDER_SECONDS)) return failure("at most a day (86400 seconds) can be rendered");

  SongMachine machine(kind != OutputKind::vgm);
  machine.tap().keep_register_writes(kind == OutputKind::vgm);
  if (!machine.start_song(settings.song_path.c_str()))
    return failure("cannot load song " + settings.song_path +
                   " (missing, unreadable, empty, or larger than the player's " +
                   std::to_string(PLATFORM_HEAP_SIZE) + "-byte heap)");

  const SongLength length = song_length(machine.song(), machine.song_size(), SCRPLAY_LOOP_GAP);
  const bool fixed_length = settings.seconds > 0;
  uint64_t end = 0;
  if (fixed_length) {
    end = uint64_t(std::llround(settings.seconds * double(host::MASTER_HZ)));
  } else {
    end = pass_start(2, pass_interrupts(length, SCRPLAY_TEMPO_DIVISOR));
    const uint64_t whole = kind == OutputKind::vgm ? pass_start(3, pass_interrupts(length, SCRPLAY_TEMPO_DIVISOR)) : end;
    if (seconds_of(whole) > MAX_RENDER_SECONDS)
      return failure("one pass of this song lasts " + std::to_string(std::lround(seconds_of(end))) +
                     " seconds; give --seconds");
  }
  const uint64_t shown = !fixed_length && kind == OutputKind::vgm
                             ? pass_start(3, pass_interrupts(length, SCRPLAY_TEMPO_DIVISOR))
                             : end;
  const Progress bar{settings, seconds_of(shown)};
  RenderOutcome outcome = kind == OutputKind::vgm ? render_vgm(settings, machine, end, fixed_length, length, bar)
                                                  : render_sound(settings, kind, machine, end, bar);
  return outcome;
}

}  // namespace audio
