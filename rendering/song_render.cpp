// scrtool render's work for a song: length, machine, and the file output.
#include "rendering/song_render.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "machine/song_machine.h"
#include "platform/platform_memory.h"
#include "player/startup.h"
#include "rendering/chip_sound_output.h"
#include "rendering/voices.h"
#include "songdata/song_length.h"
#include "songinput/input_file.h"
#include "songtime/limits.h"
#include "songtime/song_time.h"
#include "soundfiles/vgm_writer.h"

namespace rendering {

using machine::MachineState;
using machine::SongMachine;
using songtime::pass_start_cycles;
using songtime::seconds_of;
using soundfiles::OutputFile;
using soundfiles::OutputKind;
using soundfiles::VGM_RATE;
using soundfiles::VgmTag;
using soundfiles::VgmWriter;

namespace {

// Chip samples made per step of a sound rendering.
constexpr size_t BLOCK = 4096;
// Bus time covered per step of a VGM rendering (a second): the register
// writes of one step are all that is held at a time.
constexpr uint64_t VGM_STEP = songtime::BUS_HZ;

// Reports progress to the settings' callback, if any, against a total.
struct Progress {
  const RenderSettings& settings;
  double total;
  void update(double done) const {
    if (settings.progress) settings.progress(done, total);
  }
};

std::string cannot_load(const std::string& path) {
  return "cannot load song " + path + " (missing, unreadable, empty, or larger than the player's " +
         std::to_string(PLATFORM_HEAP_SIZE) + "-byte heap)";
}

RenderOutcome render_sound(const RenderSettings& settings, const std::vector<uint8_t>& song,
                           OutputKind kind, uint64_t end, uint16_t muted, OutputFile& out,
                           const std::function<void(double)>& progress) {
  SongMachine machine(true);
  // From the first sample: the chip keeps them across the start's reset.
  machine.port().set_muted_voices(muted);
  // Each call starts a machine of its own on the same image, so no stem inherits anything from the
  // one before.
  if (!machine.start_song(song.data(), song.size()))
    return render_failure(RenderFailure::song, cannot_load(settings.input_path));
  machine.port().set_dac_rounding(settings.dac);
  ChipSoundOutput sound;
  if (!sound.open(out, kind, settings.rate, end, settings.fade,
                  title_for(settings.title, settings.input_path)))
    return sound.failure();

  const uint64_t chip_samples = songtime::chip_samples_reaching(end);
  std::vector<int16_t> chip(BLOCK);
  // Ends at whichever comes first: the chip samples that reach the end, or the output having all
  // its frames.
  while (machine.samples() < chip_samples && !sound.full()) {
    // The last block is cut to what is left: 10000 samples are made as 4096, 4096 and 1808.
    const size_t n = size_t(std::min<uint64_t>(BLOCK, chip_samples - machine.samples()));
    machine.render(chip.data(), n);
    if (!sound.put(chip.data(), n)) return sound.failure();
    progress(seconds_of(songtime::cycles_of_chip_samples(machine.samples())));
  }
  if (!sound.close()) return sound.failure();
  return sound.outcome(end);
}

// Whether the register stream provably repeats from the second pass on:
// a machine without a chip, run to the starts of the second and third
// passes, is in the same state at both.
bool stream_repeats(const std::vector<uint8_t>& song, const SongLength& length, uint64_t per_pass) {
  // A stream that stalls on an unknown code, or a pass of no interrupts, has no later pass to
  // compare.
  if (!length.reaches_end || per_pass == 0) return false;
  SongMachine machine(false);
  if (!machine.start_song(song.data(), song.size())) return false;
  // Stopping one cycle before the pass starts leaves its first interrupt untaken. The third pass
  // is approached in the same way, so the two states are taken at the same point of a pass.
  machine.run_to_cycle(pass_start_cycles(2, per_pass) - 1);
  const MachineState at_second = machine.state();
  machine.run_to_cycle(pass_start_cycles(3, per_pass) - 1);
  return machine.state() == at_second;
}

// Streams the register writes of a chip-less machine to `vgm` up to just
// before bus time `stop` (an interrupt due exactly then is not taken), a
// step at a time, marking the loop at `loop` (0: none).
bool stream_writes(SongMachine& machine, VgmWriter& vgm, uint64_t stop, uint64_t loop,
                   const Progress& bar) {
  // With no loop asked for, the mark counts as already set, and neither the loop below nor the
  // return sets one.
  bool loop_set = loop == 0;
  for (;;) {
    const uint64_t now = host::bus_now();
    // The step ends at stop - 1 at the latest, which keeps an interrupt due at stop out of the
    // file. stop must be above 0, since the unsigned subtraction would wrap.
    const uint64_t target = std::min(stop - 1, now + VGM_STEP);
    machine.run_to_cycle(target);
    for (const host::RegisterWrite& w : machine.port().register_writes()) {
      // The loop is marked before the first write at or after it, so that this write belongs to
      // the repeated part. With loop at 1000 and writes at 990 and 1000, the mark goes between
      // them.
      if (!loop_set && w.time >= loop) {
        if (!vgm.set_loop(loop)) return false;
        loop_set = true;
      }
      if (!vgm.write(w.time, w.reg, w.value)) return false;
    }
    // These writes are in the file now; left in place, they would be written again in the next
    // step.
    machine.port().clear_register_writes();
    bar.update(seconds_of(target));
    if (target + 1 >= stop) break;
  }
  // When no write came at or after the loop time, the mark is still missing and is set here.
  return loop_set || vgm.set_loop(loop);
}

RenderOutcome render_vgm_output(const RenderSettings& settings, const std::vector<uint8_t>& song,
                                uint64_t end, uint64_t loop, OutputFile& out, const Progress& bar) {
  SongMachine machine(false);
  // Switched on before the song starts, so that register writes made during the start are kept as
  // well.
  machine.port().keep_register_writes(true);
  if (!machine.start_song(song.data(), song.size()))
    return render_failure(RenderFailure::song, cannot_load(settings.input_path));
  VgmWriter vgm(out);
  VgmTag tag;
  tag.title = title_for(settings.title, settings.input_path);
  if (!stream_writes(machine, vgm, end, loop, bar) || !vgm.finish(end, tag)) {
    // An empty error on the file means that writing to it did not fail, so the refusal came from
    // the VGM writer and is reported as a length failure. The text is the writer's in both cases.
    return render_failure(out.error().empty() ? RenderFailure::length : RenderFailure::output,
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

// Settles everything that can be refused (settings, song, length, fade, sample count) before an
// output is opened. Sound then goes through render_sound_files, which opens its own files, while a
// VGM is written to one opened here.
RenderOutcome render_song(const RenderSettings& settings) {
  const OutputKind kind = output_kind_of(settings);
  if (const RenderOutcome bad = check_settings(settings, kind); bad.failure != RenderFailure::none)
    return bad;
  const bool vgm = kind == OutputKind::vgm;

  std::vector<uint8_t> read;
  if (settings.input.empty()) {
    songinput::InputFile file = songinput::read_song_input(settings.input_path);
    if (!file.readable || file.too_long)
      return render_failure(RenderFailure::song, cannot_load(settings.input_path));
    read.swap(file.bytes);
  }
  // Refers to whichever image is in use without copying it; everything below reads the song
  // through this name.
  const std::vector<uint8_t>& song = settings.input.empty() ? read : settings.input;
  // The size is capped before it is narrowed to 32 bits: 4 GiB plus 10 bytes would otherwise turn
  // into 10 and look loadable.
  if (!song_size_loads(uint32_t(std::min<size_t>(song.size(), UINT32_MAX))))
    return render_failure(RenderFailure::song, cannot_load(settings.input_path));

  const songtime::SongPass pass = songtime::scrplay_pass(song.data(), song.size());
  const SongLength& length = pass.length;
  const uint64_t per_pass = pass.interrupts;
  uint64_t end = 0;
  uint64_t loop = 0;
  // A length in seconds leaves loop at 0, so such a VGM gets no loop point.
  if (settings.seconds > 0) {
    end = songtime::cycles_of_seconds(settings.seconds);
  } else {
    const uint64_t passes = settings.loops > 0 ? settings.loops : 1;
    // The test runs the song through two passes, so it is made only for VGM output, the one that
    // can use the answer.
    const bool repeats = vgm && stream_repeats(song, length, per_pass);
    // A repeating VGM without a loop count gets one pass more: passes = 1 gives shown = 2, so the
    // file ends where pass 3 would start and loops to the start of pass 2. With loops = 1, shown
    // stays 1 and no loop is set.
    const uint64_t shown = passes + (vgm && repeats && settings.loops == 0 ? 1 : 0);
    end = pass_start_cycles(shown + 1, per_pass);
    if (repeats && shown >= 2) loop = pass_start_cycles(2, per_pass);
    // Only a length counted in passes needs this test; one in seconds has been held to the limit
    // by check_settings.
    if (seconds_of(end) > songtime::MAX_SECONDS)
      return settings_failure(
          SettingsFault::passes_too_long,
          std::to_string(shown) + (shown == 1 ? " pass" : " passes") + " of this song last " +
              std::to_string(std::llround(seconds_of(end))) + " seconds, more than a day");
  }
  if (settings.fade > seconds_of(end))
    return settings_failure(SettingsFault::fade_too_long, "the fade is longer than the rendering");
  const audio::SoundShape shape = audio::sound_shape(settings.rate, end);
  const uint64_t samples = vgm ? VgmWriter::sample_at(end) : shape.frames;
  // A length above 0 can still be too short for a single sample, which is known only once the rate
  // has been applied.
  if (samples == 0) {
    const int rate = vgm ? int(VGM_RATE) : shape.rate;
    return settings_failure(SettingsFault::no_samples,
                            "the length rounds to no samples at " + std::to_string(rate) + " Hz");
  }

  if (!vgm) {
    // The song's mode decides which voices can become stems; without stems this mask goes unused.
    const bool rhythm = song[SONG_RHYTHM_FLAG] != 0;
    return render_sound_files(
        settings, voices_of_mode(rhythm), seconds_of(end),
        [&](OutputFile& out, uint16_t muted, const std::function<void(double)>& progress) {
          return render_sound(settings, song, kind, end, muted, out, progress);
        });
  }
  OutputFile out;
  if (!out.open(settings.out_path)) return render_failure(RenderFailure::output, out.error());
  RenderOutcome outcome =
      render_vgm_output(settings, song, end, loop, out, Progress{settings, seconds_of(end)});
  // A failed close turns a success into an output failure, but an earlier failure keeps its own
  // reason.
  if (!out.close() && outcome.ok) outcome = render_failure(RenderFailure::output, out.error());
  return outcome;
}

}  // namespace rendering
