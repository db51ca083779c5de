// Loading, building and writing for the song view subcommands.
#include "tools/scrtool/song_command.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "hostio/file_name.h"
#include "player/startup.h"
#include "songinput/input_file.h"

namespace scrtool {

namespace {

// Writes `bytes` to the file at `path`, or to standard output for "-".
bool write_output(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
  // Opening a named file truncates it, and a failed write leaves the partial file behind. Empty
  // bytes count as written, giving an empty file.
  const bool standard = path == "-";
  std::FILE* f = standard ? stdout : std::fopen(path.c_str(), "wb");
  if (!f) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // Saved now because the flush or close below may overwrite errno.
  const int write_error = errno;
  // Buffered bytes may fail only when flushed, so this result counts as much as fwrite's. Standard
  // output is flushed but left open, as it belongs to the whole process.
  const bool closed = standard ? std::fflush(f) == 0 : std::fclose(f) == 0;
  if (!written || !closed) {
    error = "cannot write " + (standard ? std::string("standard output") : path) + ": " +
            std::strerror(written ? errno : write_error);
    return false;
  }
  return true;
}

}  // namespace

int refusal_status(const songinput::InputFile& file) {
  return !file.readable || file.too_long ? EXIT_USAGE : EXIT_INVALID;
}

// On false, status is left untouched; on true the caller should return it at once.
bool terminal_output(const Subcommand& command, const std::string& out, int& status) {
  if (out != "-" || ::isatty(STDOUT_FILENO) != 1) return false;
  status =
      usage_error(command, "standard output is a terminal: redirect it, or give OUT a file name");
  return true;
}

bool output_is_input(const Subcommand& command, const std::string& in, const std::string& out,
                     int& status) {
  if (!hostio::same_file(in, out)) return false;
  status = usage_error(command, "OUT " + out + " is FILE itself");
  return true;
}

// Both t and a success leave status alone: t is assigned only once every check has passed, and
// status is set only on a false return.
bool song_timeline(const Subcommand& command, const std::string& path, const std::string& out,
                   uint32_t passes, songtimeline::Timeline& t, int& status) {
  const songinput::InputFile song = songinput::read_song_input(path);
  // Tested only for a readable song, so a missing FILE is reported with its own read error, and
  // before the caller has opened OUT.
  if (song.readable && output_is_input(command, path, out, status)) return false;
  if (!song.readable || !song.loadable) {
    status = fail(command, refusal_status(song), song.error);
    return false;
  }
  t = songtimeline::build(song.bytes.data(), song.bytes.size(), SCRPLAY_LOOP_GAP, passes);
  return true;
}

int write_result(const Subcommand& command, const std::string& path,
                 const std::vector<uint8_t>& bytes) {
  std::string error;
  if (!write_output(path, bytes, error)) return fail(command, EXIT_USAGE, error);
  return EXIT_DONE;
}

}  // namespace scrtool
