// The options that several subcommands take, each declared here once:
// its name, value and range, bound to the field of the same name in the
// settings of the subcommand that takes it (the help line stays the
// subcommand's own words).
#ifndef TOOLS_SCRTOOL_SHARED_OPTIONS_H
#define TOOLS_SCRTOOL_SHARED_OPTIONS_H

#include "songdata/song_format.h"
#include "songtime/limits.h"
#include "tools/scrtool/command_line.h"

namespace scrtool {

// --seconds S: a length in seconds (S::seconds, an optional double).
template <class S>
BoundOption<S> seconds_option(const char* help) {
  return bind({.name = "seconds",
               .value = "S",
               .help = help,
               .kind = ValueKind::seconds,
               .high = songtime::MAX_SECONDS},
              &S::seconds);
}

// --loops N: a length in whole passes, loop gap included (S::loops).
template <class S>
BoundOption<S> loops_option(const char* help) {
  return bind({.name = "loops",
               .value = "N",
               .help = help,
               .kind = ValueKind::whole,
               .low = 1,
               .high = songtime::MAX_LOOPS},
              &S::loops);
}

// -p, --passes N: the passes of the song shown (S::passes, default 1).
template <class S>
BoundOption<S> passes_option() {
  return bind({.name = "passes",
               .value = "N",
               .help = "passes of the song",
               .short_name = 'p',
               .kind = ValueKind::whole,
               .low = 1,
               .high = songtime::MAX_PASSES,
               .default_value = "1"},
              &S::passes);
}

// -q, --quiet: no progress display and no notes, only errors (S::quiet).
template <class S>
BoundOption<S> quiet_option() {
  return bind(
      {.name = "quiet", .help = "show no progress and no notes, only errors", .short_name = 'q'},
      &S::quiet);
}

// -v, --verbose: the settings in use on standard error first (S::verbose).
template <class S>
BoundOption<S> verbose_option() {
  return bind({.name = "verbose",
               .help = "show the settings in use on standard error first",
               .short_name = 'v'},
              &S::verbose);
}

// --mute LIST: voices left out of the chip's sum (S::mute, an optional
// bit per voice).
template <class S>
BoundOption<S> mute_option(const char* help) {
  return bind({.name = "mute",
               .value = "LIST",
               .help = help,
               .kind = ValueKind::voices,
               .low = 0,
               .high = SONG_VOICES - 1},
              &S::mute);
}

// --solo LIST: the only voices in the chip's sum (S::solo, likewise).
template <class S>
BoundOption<S> solo_option(const char* help) {
  return bind({.name = "solo",
               .value = "LIST",
               .help = help,
               .kind = ValueKind::voices,
               .low = 0,
               .high = SONG_VOICES - 1},
              &S::solo);
}

}  // namespace scrtool

#endif
