// song_load on a file of arbitrary length and content, through the host
// platform's file functions. The file is a memory-backed file descriptor
// made once per process and rewritten for every input, opened by its
// /proc path, so no input touches the disk and parallel runs never share a
// file.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "fuzz/inputs/fuzz_inputs.h"
#include "platform/host/host_platform.h"
#include "platform/platform.h"
#include "player/startup.h"

namespace fuzz {

namespace {

constexpr uint8_t OPTION_LENGTH = 0x01;  // bytes 1-3: the file's length
constexpr uint8_t OPTION_HEAP = 0x02;    // bytes 4-5: heap taken before
constexpr size_t LOAD_PREFIX = 6;
// The longest file song_load may accept: its length is a 16-bit count.
constexpr uint32_t LONGEST_FILE = 0xFFFF;
// A size song_load must leave untouched when it fails.
constexpr uint16_t UNTOUCHED = 0xA5A5;

struct MemoryFile {
  int fd = -1;
  std::string path;
};

const MemoryFile& memory_file() {
  static MemoryFile file = [] {
    MemoryFile f;
    f.fd = memfd_create("song_load_input", 0);
    if (f.fd >= 0) f.path = "/proc/self/fd/" + std::to_string(f.fd);
    return f;
  }();
  return file;
}

bool write_file(const MemoryFile& f, const uint8_t* content, size_t content_size, uint32_t length) {
  if (ftruncate(f.fd, 0) != 0) return false;
  const size_t n = content_size < length ? content_size : length;
  if (n && pwrite(f.fd, content, n, 0) != ssize_t(n)) return false;
  return ftruncate(f.fd, off_t(length)) == 0;
}

uint32_t bytes_at(const uint8_t* p, int n) {
  uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

}  // namespace

const char* run_song_load(const uint8_t* data, size_t size) {
  if (size < LOAD_PREFIX) return nullptr;
  const uint8_t options = data[0];
  const uint8_t* content = data + LOAD_PREFIX;
  const size_t content_size = size - LOAD_PREFIX;
  const uint32_t length =
      (options & OPTION_LENGTH) ? bytes_at(data + 1, 3) : uint32_t(content_size);
  const uint16_t taken = (options & OPTION_HEAP) ? uint16_t(bytes_at(data + 4, 2)) : 0;

  const MemoryFile& file = memory_file();
  if (file.fd < 0 || !write_file(file, content, content_size, length)) {
    return "the memory file could not be made";
  }
  host::reset();
  // A request for more than the heap holds takes nothing.
  if (taken) static_cast<void>(platform_alloc(taken));
  const uint16_t heap_before = host::heap_used();
  const uint32_t heap_free = PLATFORM_HEAP_SIZE - heap_before;

  uint16_t loaded_size = UNTOUCHED;
  const uint8_t* song = song_load(file.path.c_str(), &loaded_size);
  const bool should_load = length > 0 && length <= LONGEST_FILE && length <= heap_free;

  // Every handle song_load opened must be closed again: the next open gets
  // the first handle.
  const int16_t next = platform_file_open(file.path.c_str());
  platform_file_close(next);
  if (next != 0) return "song_load left a file open";

  if (!should_load) {
    if (song) return "song_load accepted a file it cannot hold";
    if (loaded_size != UNTOUCHED) return "song_load set the size of a failed load";
    if (host::heap_used() != heap_before) return "a failed load kept heap";
    return nullptr;
  }
  if (!song) return "song_load refused a file that fits";
  if (loaded_size != length) return "song_load gave the wrong size";
  if (host::heap_used() != heap_before + length) return "song_load took other than the file's size";
  const size_t n = content_size < length ? content_size : length;
  if (std::memcmp(song, content, n) != 0) return "the loaded bytes differ from the file";
  for (uint32_t i = uint32_t(n); i < length; ++i) {
    if (song[i] != 0) return "the loaded bytes differ from the file";
  }
  return nullptr;
}

}  // namespace fuzz
