// scrtool play: plays a song file in the foreground through the same
// sound path as scrplay (the song machine, the device, its reopening when
// lost), for --seconds S, for --loops N whole passes (loop gap included),
// or until SIGINT or SIGTERM, which stop it within 100 ms with the device
// closed and status 0. On a terminal, standard error shows one line:
//
//     12.3 s / 26.7 s  pass 1  voices 01-3-------
//
// elapsed song time, the length of one pass, the pass playing and the
// voices holding a note (0-9, a for 10); -q shows none of it, and -v
// first shows the settings in use. --mute and --solo leave voices out of
// the chip's sum, as for render.
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "audio/audio_device.h"
#include "hostio/file_name.h"
#include "hostplayer/end_signals.h"
#include "hostplayer/playback.h"
#include "machine/song_machine.h"
#include "player/sequencer.h"
#include "player/startup.h"
#include "rendering/voices.h"
#include "songdata/song_format.h"
#include "songinput/input_file.h"
#include "songtime/limits.h"
#include "songtime/song_time.h"
#include "tools/scrtool/shared_options.h"
#include "tools/scrtool/song_command.h"
#include "tools/scrtool/subcommand.h"
#include "tools/scrtool/voice_options.h"

namespace scrtool {

namespace {

// What play's options set.
struct PlayOptions {
  std::optional<double> seconds;
  std::optional<long long> loops;
  std::optional<uint32_t> mute;  // a bit per voice
  std::optional<uint32_t> solo;
  bool quiet = false;
  bool verbose = false;
};

int play_run(const PlayOptions& o, const std::vector<std::string>& operands);

}  // namespace

const Subcommand play_command = Command<PlayOptions>{
    .name = "play",
    .summary = "play a song through the sound device in the foreground, as the player plays it",
    .operands = "FILE",
    .operand_files = {"scr"},
    .details =
        [] {
          static const std::string details =
              "Plays FILE through the same sound path as scrplay: for S seconds, for N whole\n"
              "passes (loop gap included), or until Ctrl-C or SIGTERM, which stop it within\n"
              "100 ms with status 0. When standard error is a terminal it shows the time, the\n"
              "length of one pass, the pass and the voices holding a note. No sound device is\n"
              "a failure with status 2.\n\n" +
              voices_details(false);
          return details.c_str();
        }(),
    .options =
        {
            seconds_option<PlayOptions>("stop after S seconds"),
            loops_option<PlayOptions>("stop after N whole passes, loop gap included"),
            mute_option<PlayOptions>("leave the voices LIST out of the chip's sum"),
            solo_option<PlayOptions>("sound only the voices LIST"),
            quiet_option<PlayOptions>(),
            verbose_option<PlayOptions>(),
        },
    .min_operands = 1,
    .max_operands = 1,
    .run = play_run,
};

namespace {

// How often the display is redrawn, and how long the device is given to
// play out what it holds once the song's end has been handed over.
constexpr auto REDRAW_EVERY = std::chrono::milliseconds(100);
constexpr auto PLAY_OUT = std::chrono::milliseconds(250);
// Time given to closing the device once stopped.
constexpr int STOP_MS = 60;

std::string voices_sounding() {
  std::string map(SONG_VOICES, '-');
  for (int v = 0; v < SONG_VOICES; ++v) {
    if (song_state.note_left[v] > 0) map[size_t(v)] = "0123456789a"[v];
  }
  return map;
}

int play_run(const PlayOptions& o, const std::vector<std::string>& operands) {
  const Subcommand& c = play_command;
  const double seconds = o.seconds.value_or(0);
  const long long loops = o.loops.value_or(0);
  const std::string& path = operands[0];
  const songinput::InputFile song = songinput::read_song_input(path);
  if (!song.readable) return fail(c, EXIT_USAGE, song.error);
  if (!song.loadable) return fail(c, refusal_status(song), song.error);
  static machine::SongMachine machine;
  // From the first sample: the chip keeps them across the start's reset.
  const uint16_t muted = muted_voices(o);
  machine.port().set_muted_voices(muted);
  if (!machine.start_song(song.bytes.data(), song.bytes.size()))
    return fail(c, EXIT_INVALID, "cannot load " + path);
  const uint64_t per_pass = songtime::scrplay_pass(machine.song(), machine.song_size()).interrupts;
  const uint64_t pass_cycles = songtime::interrupt_cycles(per_pass);
  uint64_t end_cycles = UINT64_MAX;
  if (seconds > 0) end_cycles = songtime::cycles_of_seconds(seconds);
  if (loops > 0)
    end_cycles = std::min(end_cycles, songtime::pass_start_cycles(uint64_t(loops) + 1, per_pass));
  const uint64_t end_sample =
      end_cycles == UINT64_MAX ? UINT64_MAX : songtime::chip_samples_reaching(end_cycles);

  if (o.verbose) {
    char length[128];
    if (seconds > 0 && loops > 0) {
      std::snprintf(length, sizeof length, "%g s or %lld passes, whichever ends first", seconds,
                    loops);
    } else if (seconds > 0) {
      std::snprintf(length, sizeof length, "%g s", seconds);
    } else if (loops > 0) {
      std::snprintf(length, sizeof length, "%lld %s, loop gap included", loops,
                    loops == 1 ? "pass" : "passes");
    } else {
      std::snprintf(length, sizeof length, "until stopped");
    }
    std::fprintf(stderr, "scrtool play: song: %s, one pass %.1f s\nscrtool play: length: %s\n",
                 path.c_str(), songtime::seconds_of(pass_cycles), length);
    const bool rhythm = song.bytes[SONG_RHYTHM_FLAG] != 0;
    show_voices(c, rendering::voices_of_mode(rhythm), muted, rhythm, muted != 0);
  }
  if (!hostplayer::end_signals::install()) return fail(c, EXIT_USAGE, std::strerror(errno));
  static std::atomic<bool> finished{false};
  static uint64_t last_sample = 0;
  last_sample = end_sample;
  static audio::AudioDevice device;
  device.name_stream("scrtool", hostio::base_name(path));
  hostplayer::Playback playback(device, [](int16_t* out, size_t n) {
    const size_t now = size_t(std::min<uint64_t>(n, last_sample - machine.samples()));
    machine.render(out, now);
    std::fill(out + now, out + n, int16_t{0});
    if (machine.samples() >= last_sample) finished = true;
  });
  std::string error;
  if (!playback.start(error)) return fail(c, EXIT_USAGE, "cannot open a sound device: " + error);

  const bool show = !o.quiet && isatty(STDERR_FILENO) == 1;
  hostplayer::Clock::time_point ends_at = hostplayer::Clock::time_point::max();
  size_t shown = 0;
  for (;;) {
    if (!playback.keep_until(std::min(ends_at, hostplayer::Clock::now() + REDRAW_EVERY))) break;
    if (hostplayer::Clock::now() >= ends_at) break;
    if (finished && ends_at == hostplayer::Clock::time_point::max())
      ends_at = hostplayer::Clock::now() + PLAY_OUT;
    if (!show) continue;
    device.lock();  // held off the callback while its state is read
    const uint64_t cycles = songtime::cycles_of_chip_samples(machine.samples());
    const std::string voices = voices_sounding();
    device.unlock();
    const uint64_t first = songtime::interrupt_cycles(1);
    const uint64_t pass =
        cycles < first || pass_cycles == 0 ? 1 : 1 + (cycles - first) / pass_cycles;
    char line[160];
    const int n = std::snprintf(line, sizeof line, "\r%7.1f s / %.1f s  pass %llu  voices %s%s",
                                songtime::seconds_of(cycles), songtime::seconds_of(pass_cycles),
                                (unsigned long long)pass, voices.c_str(),
                                playback.sounding() ? "" : "  (no sound device)");
    std::fputs(line, stderr);
    for (size_t pad = size_t(n); pad < shown; ++pad) std::fputc(' ', stderr);
    shown = size_t(n);
    std::fflush(stderr);
  }
  // The display's line ends first: past the deadline the process ends
  // without another word.
  if (show && shown > 0) std::fputc('\n', stderr);
  std::fflush(stderr);
  hostplayer::end_signals::end_within(STOP_MS, EXIT_DONE);
  playback.stop();
  return EXIT_DONE;
}

}  // namespace

}  // namespace scrtool
