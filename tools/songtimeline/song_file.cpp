// The player's loader on a fresh simulated PC, and the reason for a refusal.
#include "song_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "host_platform.h"
#include "platform_memory.h"
#include "startup.h"

namespace timeline {

// Reads a song through the player's own loader and writes finished bytes out. The loader answers
// every failure with null, so the file is first probed with plain stdio to tell unreadable from
// refused. The simulated PC is reset before the load and again once the image has been copied out.
LoadResult load_song(const std::string& path, std::vector<uint8_t>& image, std::string& error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return LoadResult::unreadable;
  }
  // A folder opens but cannot be read.
  const bool unreadable = std::fgetc(f) == EOF && std::ferror(f);
  // Kept before fclose, which may change errno. An empty file also gives EOF but no stream error,
  // so it goes on to the loader.
  const int read_error = errno;
  std::fclose(f);
  if (unreadable) {
    error = "cannot read " + path + ": " + std::strerror(read_error);
    return LoadResult::unreadable;
  }
  host::reset();
  uint16_t size = 0;
  const uint8_t* song = song_load(path.c_str(), &size);
  if (!song) {
    error = path + ": the player cannot load it (empty, unreadable, or larger than its " +
            std::to_string(PLATFORM_HEAP_SIZE) + "-byte song buffer)";
    return LoadResult::refused;
  }
  image.assign(song, song + size);
  host::reset();
  return LoadResult::loaded;
}

bool write_output(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
  const bool standard = path == "-";
  std::FILE* f = standard ? stdout : std::fopen(path.c_str(), "wb");
  if (!f) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const int write_error = errno;
  // Buffered bytes may fail only at this point, so its result counts too. Standard output is
  // flushed but stays open.
  const bool closed = standard ? std::fflush(f) == 0 : std::fclose(f) == 0;
  if (!written || !closed) {
    error = "cannot write " + (standard ? std::string("standard output") : path) + ": " +
            std::strerror(written ? errno : write_error);
    return false;
  }
  return true;
}

}  // namespace timeline
