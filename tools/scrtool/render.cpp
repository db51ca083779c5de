// scrtool render: plays a song file as the host scrplay would and writes
// the result to a file instead of the sound device: WAV or FLAC sound at a
// chosen rate, or the chip's register stream as VGM, by OUT's extension.
// Without --seconds it renders one pass of the song (to the end event
// plus the loop gap). A progress bar goes to standard error when that is a
// terminal; errors go there too, with status 1.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "progress_bar.h"
#include "song_render.h"
#include "subcommand.h"

namespace scrtool {

namespace {

int render_usage(const std::string& why) {
  std::fprintf(stderr,
               "scrtool render: %s\nusage: scrtool render FILE OUT [--seconds S] [--rate R]\n"
               "  OUT ends in .wav, .flac (sound at R Hz, default 44100) or .vgm (YM3812 register stream)\n",
               why.c_str());
  return 1;
}

// A positive number of seconds, at most a day.
bool parse_seconds(const std::string& text, double& seconds) {
  if (text.empty()) return false;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (end != text.c_str() + text.size() || !std::isfinite(value)) return false;
  if (value <= 0 || value > audio::MAX_RENDER_SECONDS) return false;
  seconds = value;
  return true;
}

}  // namespace

int render_main(int argc, char** argv) {
  audio::RenderSettings settings;
  int positional = 0;
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--seconds" || arg == "--rate") {
      if (i + 1 >= argc) return render_usage(arg + " needs a value");
      const std::string value = argv[++i];
      if (arg == "--seconds") {
        if (!parse_seconds(value, settings.seconds))
          return render_usage("--seconds takes a number of seconds above 0 and at most 86400");
      } else {
        const auto rate = parse_integer(value, 1000, 384000);
        if (!rate) return render_usage("--rate takes a whole number of Hz from 1000 to 384000");
        settings.rate = int(*rate);
      }
    } else if (arg.size() > 1 && arg[0] == '-') {
      return render_usage("unknown option " + arg);
    } else if (positional == 0) {
      settings.song_path = arg;
      ++positional;
    } else if (positional == 1) {
      settings.out_path = arg;
      ++positional;
    } else {
      return render_usage("one FILE and one OUT only");
    }
  }
  if (positional < 2) return render_usage(positional == 0 ? "no FILE given" : "no OUT given");
  std::unique_ptr<audio::ProgressBar> bar;
  if (audio::is_terminal(stderr)) {
    settings.progress = [&bar](double done, double total) {
      if (!bar) bar = std::make_unique<audio::ProgressBar>(stderr, true, total);
      bar->update(done);
    };
  }
  const audio::RenderOutcome outcome = audio::render_song(settings);
  if (outcome.ok && bar) bar->finish();
  if (!outcome.ok) {
    std::fprintf(stderr, "scrtool render: %s\n", outcome.error.c_str());
    return 1;
  }
  return 0;
}

}  // namespace scrtool
