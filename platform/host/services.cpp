// The host's DOS services: read-only binary files through stdio (regular
// files only, so that a FIFO, device or directory is refused instead of
// blocking or being read as a song), the one bump-allocated heap, console
// output and the program's end, each with a hook so tests can catch them.
#include <cstdio>
#include <cstdlib>

#include "platform/host/simulated_pc.h"
#include "regularfile/regular_file.h"

namespace host {

namespace {

constexpr int MAX_FILES = 8;
std::FILE* open_files[MAX_FILES];

alignas(16) uint8_t heap[PLATFORM_HEAP_SIZE];
uint16_t heap_top;

std::function<void(const char*)> print_hook;
std::function<void(uint8_t)> exit_hook;
std::function<void(uint8_t)> stay_resident_hook;

std::FILE* file_at(int16_t handle) {
  return handle >= 0 && handle < MAX_FILES ? open_files[handle] : nullptr;
}

[[noreturn]] void end_process(const std::function<void(uint8_t)>& hook, uint8_t status) {
  std::fflush(stdout);
  if (hook) {
    hook(status);
  }
  std::exit(status);
}

}  // namespace

namespace detail {
void reset_services() {
  for (std::FILE*& f : open_files) {
    if (f) {
      std::fclose(f);
      f = nullptr;
    }
  }
  heap_top = 0;
  print_hook = nullptr;
  exit_hook = nullptr;
  stay_resident_hook = nullptr;
  reset_song_handover();
}
}  // namespace detail

uint16_t heap_used() { return heap_top; }
void set_print_hook(std::function<void(const char*)> hook) { print_hook = std::move(hook); }
void set_exit_hook(std::function<void(uint8_t)> hook) { exit_hook = std::move(hook); }
void set_stay_resident_hook(std::function<void(uint8_t)> hook) {
  stay_resident_hook = std::move(hook);
}

}  // namespace host

int16_t platform_file_open(const char* path) {
  for (int16_t handle = 0; handle < host::MAX_FILES; ++handle) {
    if (!host::open_files[handle]) {
      host::open_files[handle] = regularfile::open_stream(path);
      return host::open_files[handle] ? handle : -1;
    }
  }
  return -1;
}

int32_t platform_file_length(int16_t handle) {
  std::FILE* f = host::file_at(handle);
  if (!f || std::fseek(f, 0, SEEK_END) != 0) {
    return -1;
  }
  const long length = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  return length < 0 || length > INT32_MAX ? -1 : static_cast<int32_t>(length);
}

uint16_t platform_file_read(int16_t handle, void* buffer, uint16_t count) {
  std::FILE* f = host::file_at(handle);
  return f ? static_cast<uint16_t>(std::fread(buffer, 1, count, f)) : 0;
}

void platform_file_close(int16_t handle) {
  if (std::FILE* f = host::file_at(handle)) {
    std::fclose(f);
    host::open_files[handle] = nullptr;
  }
}

// One bump allocation after another; nothing is ever freed. A request
// for 0 bytes gets nothing.
void* platform_alloc(uint16_t size) {
  if (size == 0 || size > PLATFORM_HEAP_SIZE - host::heap_top) {
    return nullptr;
  }
  void* block = host::heap + host::heap_top;
  host::heap_top = static_cast<uint16_t>(host::heap_top + size);
  return block;
}

void platform_print(const char* text) {
  if (host::print_hook) {
    host::print_hook(text);
  } else {
    std::fputs(text, stdout);
  }
}

void platform_exit(uint8_t status) { host::end_process(host::exit_hook, status); }

void platform_stay_resident(uint8_t status) { host::end_process(host::stay_resident_hook, status); }
