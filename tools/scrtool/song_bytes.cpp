// Bounded reading of song and VGM files.
#include "tools/scrtool/song_bytes.h"

#include "hostio/read_file.h"
#include "platform/platform_memory.h"
#include "songtime/limits.h"
#include "vgmplay/vgm_input.h"

namespace scrtool {

namespace {

// Turns a finished read into a verdict and takes the bytes over by swapping. `readable` is set as
// soon as the file opened, even if it is refused further down, so callers can tell a file they
// cannot read from one no player takes.
SongFile judged(const std::string& path, hostio::FileBytes&& file, bool vgm) {
  SongFile f;
  f.vgm = vgm;
  f.error = file.error;
  if (!file.opened) return f;
  f.readable = true;
  f.too_long = file.too_long;
  f.bytes.swap(file.bytes);
  // Tested before the empty case: an over-long file comes with no bytes and would otherwise be
  // reported as empty.
  if (f.too_long) {
    f.error = vgm ? vgmplay::too_large_message(path, file.limit)
                  : path + " is longer than " + std::to_string(file.limit) +
                        " bytes: too long for any player";
  } else if (vgm) {
    f.loadable = true;
  } else if (f.bytes.empty()) {
    f.error = path + " is empty: no player loads it";
  } else if (f.bytes.size() > PLATFORM_HEAP_SIZE) {
    f.error = path + " has " + std::to_string(f.bytes.size()) + " bytes: more than the player's " +
              std::to_string(PLATFORM_HEAP_SIZE) + "-byte song buffer";
  } else {
    f.loadable = true;
  }
  return f;
}

}  // namespace

SongFile read_song_file(const std::string& path) {
  SongFile f = judged(path, hostio::read_file(path, SONG_FILE_READ_LIMIT), false);
  // The player would load it, but as nothing it is.
  if (f.loadable && vgmplay::is_vgm_input(f.bytes.data(), f.bytes.size())) {
    f.loadable = false;
    f.error = path + " is a VGM file, not a song (scrtool render and info take it)";
  }
  return f;
}

SongFile read_input(const std::string& path) {
  bool vgm = false;
  // A statement of its own because the callback sets `vgm` while reading; inside the call to
  // judged, `vgm` could be copied before the read had run.
  hostio::FileBytes file =
      hostio::read_file(path, vgmplay::VGM_MAGIC_BYTES, [&vgm](const uint8_t* start, size_t n) {
        vgm = vgmplay::is_vgm_input(start, n);
        return vgm ? songtime::MAX_VGM_BYTES : SONG_FILE_READ_LIMIT;
      });
  return judged(path, std::move(file), vgm);
}

}  // namespace scrtool
