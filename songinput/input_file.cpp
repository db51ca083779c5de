// Bounded reading of every input, and what kind of file it is.
#include "songinput/input_file.h"

#include "converter/bank_format.h"
#include "converter/conversion_state.h"
#include "hostio/file_name.h"
#include "hostio/read_file.h"
#include "platform/platform_memory.h"
#include "player/startup.h"
#include "songtime/limits.h"
#include "vgmplay/vgm_input.h"

namespace songinput {

namespace {

// Reads an input within a byte bound and turns the outcome into an InputFile: whether it was read,
// whether it loads, and a message if not. read_song_input takes a song for granted; the other two
// readers choose the kind in a callback that sees the file's first bytes and returns the bound to
// read by. All three pass the bytes to judged(), which sets the flags and message, and
// read_song_input and read_any_input then correct its verdict for the kinds it does not fit.
uint32_t u32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool named(const std::string& path, const char* extension) {
  return hostio::extension_of(path) == extension;
}

}  // namespace

// The start is tested before the extension, so a VGM file named x.rol or x.bnk still counts as
// VGM.
InputKind kind_by_start(const std::string& path, const uint8_t* start, size_t n) {
  if (vgmplay::is_vgm_input(start, n)) return InputKind::vgm;
  if (named(path, "rol")) return InputKind::score;
  if (named(path, "bnk")) return InputKind::bank;
  return InputKind::song;
}

uint64_t read_bound(InputKind kind) {
  switch (kind) {
    case InputKind::vgm: return songtime::MAX_VGM_BYTES;
    case InputKind::score: return songtime::SCORE_READ_BYTES;
    case InputKind::bank: return songtime::BANK_READ_BYTES;
    case InputKind::song: break;
  }
  return songtime::SONG_READ_BYTES;
}

namespace {

// Takes over the bytes of `file` by swapping. Kinds other than VGM are all measured as songs here,
// so read_any_input has to undo that for a score or bank.
InputFile judged(const std::string& path, hostio::FileBytes&& file, InputKind kind) {
  InputFile f;
  f.kind = kind;
  f.error = file.error;
  // The reader's own error is already copied, and `readable` stays false.
  if (!file.opened) return f;
  f.readable = true;
  f.too_long = file.too_long;
  f.size = file.size;
  f.bytes.swap(file.bytes);
  const bool vgm = kind == InputKind::vgm;
  if (f.too_long) {
    f.error = vgm ? vgmplay::too_large_message(path, file.limit)
                  : path + " is longer than " + std::to_string(file.limit) +
                        " bytes: too long for any player";
  } else if (vgm) {
    f.loadable = true;
  } else if (f.bytes.empty()) {
    f.error = path + " is empty: no player loads it";
  } else if (!song_size_loads(uint32_t(f.bytes.size()))) {
    f.error = path + " has " + std::to_string(f.bytes.size()) + " bytes: more than the player's " +
              std::to_string(PLATFORM_HEAP_SIZE) + "-byte song buffer";
  } else {
    f.loadable = true;
  }
  return f;
}

}  // namespace

bool is_score(const uint8_t* data, size_t size) {
  // The size is limited before it is narrowed to the 16-bit score_length. A file of exactly
  // SCORE_READ_BYTES is within the read bound but fails here, and is then taken as a song.
  if (size == 0 || size > songtime::SCORE_READ_BYTES - 1) return false;
  ConversionState state{};
  state.score = ScoreBytes{data};
  state.score_length = uint16_t(size);
  return build_score_index(&state);
}

bool is_bank(const uint8_t* data, size_t n, uint64_t size) {
  // `n` counts the bytes at hand and guards the header reads below; `size` is the whole file's
  // length, which the offsets are held against.
  if (n < BANK_HEADER + BANK_HEADER_SIZE) return false;
  // Read as signed: a count of 0xFFFF becomes -1 and is refused before it is widened for the
  // product below.
  const int16_t names = int16_t(data[BANK_HEADER] | data[BANK_HEADER + 1] << 8);
  const uint64_t name_list = u32(data + BANK_HEADER + 4);
  const uint64_t data_area = u32(data + BANK_HEADER + 8);
  return names >= 0 && name_list >= BANK_HEADER + BANK_HEADER_SIZE &&
         name_list + uint64_t(names) * BANK_NAME_RECORD_SIZE <= size && data_area <= size;
}

InputFile read_song_input(const std::string& path) {
  InputFile f = judged(path, hostio::read_file(path, songtime::SONG_READ_BYTES), InputKind::song);
  // The player would load it, but as nothing it is.
  if (f.loadable && vgmplay::is_vgm_input(f.bytes.data(), f.bytes.size())) {
    f.loadable = false;
    f.error = path + " is a VGM file, not a song (scrtool render and info take it)";
  }
  return f;
}

InputFile read_song_or_vgm(const std::string& path) {
  bool vgm = false;
  hostio::FileBytes file =
      hostio::read_file(path, vgmplay::VGM_MAGIC_BYTES, [&vgm](const uint8_t* start, size_t n) {
        // The callback stores its finding in `vgm`, which judged() needs after the read; without a
        // call it stays false and the file counts as a song.
        vgm = vgmplay::is_vgm_input(start, n);
        return vgm ? songtime::MAX_VGM_BYTES : songtime::SONG_READ_BYTES;
      });
  return judged(path, std::move(file), vgm ? InputKind::vgm : InputKind::song);
}

InputFile read_any_input(const std::string& path) {
  InputKind kind = InputKind::song;
  hostio::FileBytes file =
      hostio::read_file(path, vgmplay::VGM_MAGIC_BYTES, [&](const uint8_t* start, size_t n) {
        kind = kind_by_start(path, start, n);
        return size_t(read_bound(kind));
      });
  // A score or bank whose structure does not hold is read as a song, as
  // any other file.
  if (file.opened && !file.too_long) {
    if ((kind == InputKind::score && !is_score(file.bytes.data(), file.bytes.size())) ||
        (kind == InputKind::bank && !is_bank(file.bytes.data(), file.bytes.size(), file.size))) {
      kind = InputKind::song;
      // The bytes may have come in under the score or bank bound. Now that the file is a song, the
      // song bound applies, and this must happen before judged() words its message from
      // file.limit.
      if (file.bytes.size() > songtime::SONG_READ_BYTES) {
        file.bytes.clear();
        file.too_long = true;
        file.limit = songtime::SONG_READ_BYTES;
      }
    }
  } else if (file.too_long && kind != InputKind::vgm) {
    kind = InputKind::song;
    file.limit = songtime::SONG_READ_BYTES;
  }
  InputFile f = judged(path, std::move(file), kind);
  // judged() held these against the song buffer, which says nothing about a score or bank. Neither
  // is ever loadable, and having no error is normal, so callers tell them by `kind`.
  if (f.kind == InputKind::score || f.kind == InputKind::bank) {
    f.loadable = false;
    f.error.clear();
  }
  return f;
}

}  // namespace songinput
