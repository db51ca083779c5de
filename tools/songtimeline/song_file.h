// Loading a song file for the tools that show it as scrplay plays it: by
// the player's own loader, so a file the player would refuse is refused
// here too, and told apart from one that cannot be read at all.
#ifndef TOOLS_SONGTIMELINE_SONG_FILE_H
#define TOOLS_SONGTIMELINE_SONG_FILE_H

#include <cstdint>
#include <string>
#include <vector>

namespace timeline {

enum class LoadResult {
  loaded,
  unreadable,  // cannot be opened or read
  refused,     // read, but the player would not load it
};

// Reads the file at `path` into `image` as scrplay would; `error` says why
// not.
LoadResult load_song(const std::string& path, std::vector<uint8_t>& image, std::string& error);

// Writes `bytes` to the file at `path`, or to standard output for "-".
bool write_output(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error);

}  // namespace timeline

#endif
