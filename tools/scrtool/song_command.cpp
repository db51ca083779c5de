// Loading, building and writing for the song view subcommands.
#include "song_command.h"

#include "song_file.h"
#include "startup.h"

namespace scrtool {

bool song_timeline(const Subcommand& command, const std::string& path, uint32_t passes,
                   timeline::Timeline& t, int& status) {
  std::vector<uint8_t> image;
  std::string error;
  const timeline::LoadResult r = timeline::load_song(path, image, error);
  if (r != timeline::LoadResult::loaded) {
    status =
        fail(command, r == timeline::LoadResult::unreadable ? EXIT_USAGE : EXIT_INVALID, error);
    return false;
  }
  t = timeline::build(image.data(), image.size(), SCRPLAY_LOOP_GAP, passes);
  return true;
}

int write_result(const Subcommand& command, const std::string& path,
                 const std::vector<uint8_t>& bytes) {
  std::string error;
  if (!timeline::write_output(path, bytes, error)) return fail(command, EXIT_USAGE, error);
  return EXIT_DONE;
}

}  // namespace scrtool
