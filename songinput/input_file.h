// Reading any input a user gives the host's tools or the page, within
// bounds, and telling what kind of file it is. A VGM file (or its gzip
// form, .vgz) is told by its start whatever its name, and read up to
// songtime::MAX_VGM_BYTES; a ROL score and an instrument bank carry no
// signature, so they are told by their extension and a check of their
// structure (the score's walk of its voice sections within its size, the
// bank's header counts and offsets); anything else is a song file, of
// which at most songtime::SONG_READ_BYTES are read from a regular file of
// any size. "-" reads standard input. A path that is not a regular file
// is refused, and every failure is a message.
#ifndef SONGINPUT_INPUT_FILE_H
#define SONGINPUT_INPUT_FILE_H

#include <cstdint>
#include <string>
#include <vector>

namespace songinput {

enum class InputKind : int { song = 0, score = 1, bank = 2, vgm = 3 };

struct InputFile {
  bool readable = false;  // opened and read (false: `error` says why)
  bool too_long = false;  // longer than the bound of its kind: `bytes` is empty
  bool loadable = false;  // a song the player would load, or a VGM file within its bound
  InputKind kind = InputKind::song;
  uint64_t size = 0;  // the whole file's size (for a bank, also beyond the bound)
  std::vector<uint8_t> bytes;
  std::string error;  // why not readable, not loadable, or (VGM) too long
};

// A song file; one that starts as a VGM file is read but not loadable.
InputFile read_song_input(const std::string& path);
// A song file, or a VGM file when it starts as one.
InputFile read_song_or_vgm(const std::string& path);
// Any input: a song, a VGM file, a score or a bank.
InputFile read_any_input(const std::string& path);

// The kind a file named `name` that starts with `start` (its first `n`
// bytes, at least vgmplay::VGM_MAGIC_BYTES of a longer file) is taken
// for before its structure is seen: a VGM file by its start, a score or a
// bank by its extension, anything else a song. The converter takes a
// score or bank of this kind, whatever its structure.
InputKind kind_by_start(const std::string& name, const uint8_t* start, size_t n);
// How many bytes of a file of the kind are read: a longer one is too long.
uint64_t read_bound(InputKind kind);

// True when the bytes keep the layout of a ROL score (a walk of its voice
// sections within its size) or of an instrument bank of `size` bytes in
// all (header counts and offsets within it) whose first bytes these are.
bool is_score(const uint8_t* data, size_t size);
bool is_bank(const uint8_t* data, size_t n, uint64_t size);

}  // namespace songinput

#endif
