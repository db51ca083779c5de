// Reading the player seed corpus folder in name order.
#include "tests/tools/player_corpus.h"

#include <algorithm>
#include <filesystem>

#include "tests/support/files.h"

// Collects the regular files whose names do not start with a dot, sorts their paths because
// directory order is unspecified, and splits each into a 4-byte header and song bytes.
std::vector<CorpusSong> player_corpus() {
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(PLAYER_CORPUS)) {
    if (entry.is_regular_file() && entry.path().filename().string()[0] != '.') {
      files.push_back(entry.path());
    }
  }
  std::sort(files.begin(), files.end());
  std::vector<CorpusSong> songs;
  for (const std::filesystem::path& file : files) {
    const std::vector<uint8_t> seed = test_support::read_bytes(file);
    // Exactly 4 bytes still count, as an empty song.
    if (seed.size() < 4) continue;
    // Bytes 1 and 2 are a signed little-endian number: FE FF gives -2.
    songs.push_back({file.filename().string(), int16_t(seed[1] | seed[2] << 8),
                     std::vector<uint8_t>(seed.begin() + 4, seed.end())});
  }
  return songs;
}
