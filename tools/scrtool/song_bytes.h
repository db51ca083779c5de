// Reading the input of a scrtool subcommand, within bounds: a song file
// (at most SONG_FILE_READ_LIMIT bytes are read from a regular file of any
// size) or, for the subcommands that take one, a VGM file told by its
// start ("Vgm ", or gzip for .vgz) whatever its name, read up to
// songtime::MAX_VGM_BYTES. A path that is not a regular file is refused,
// and every failure is a message.
#ifndef TOOLS_SCRTOOL_SONG_BYTES_H
#define TOOLS_SCRTOOL_SONG_BYTES_H

#include <cstdint>
#include <string>
#include <vector>

namespace scrtool {

// The longest song file read: no player loads 65,536 bytes or more, so a
// longer one is only reported as too long.
inline constexpr size_t SONG_FILE_READ_LIMIT = 65536;

struct SongFile {
  bool readable = false;  // opened and read (false: `error` says why)
  bool too_long = false;  // longer than the limit: `bytes` is empty
  bool loadable = false;  // the player would load it: 1 byte up to its heap
  bool vgm = false;       // read_input only: a VGM file (or .vgz), not a song
  std::vector<uint8_t> bytes;
  std::string error;  // why not readable, not loadable, or (VGM) too long
};

// A song file; one that starts as a VGM file is read but not loadable.
SongFile read_song_file(const std::string& path);
// A song file, or a VGM file when it starts as one.
SongFile read_input(const std::string& path);

}  // namespace scrtool

#endif
