// Peak resident memory of scrtool render (VGM and WAV) for 10 seconds and
// for an hour, and of scrtool trace for a few and for many timer calls, on
// a song that changes the instruments of all nine voices on every tick and
// nearly fills the player's buffer: the most register writes per second a
// song can ask for; and of rendering VGM files of 6 MB and 60 MB (a write
// every VGM sample), which are held whole, so their peak follows their size. Each run is a child
// process; its peak comes from wait4's resource usage. Outputs go to a temporary folder, removed
// after.
//
//   render_memory_bench [FOLDER]   (default: $TMPDIR or /tmp)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform_memory.h"
#include "songdata/song_writer.h"

extern char** environ;

namespace {

std::vector<uint8_t> busy_song() {
  std::vector<InstrumentRecord> instruments;
  for (uint8_t i = 0; i < 2; ++i) instruments.push_back(sine_instrument(uint8_t(4 * i), 8));
  std::vector<std::vector<uint8_t>> events;
  size_t size = 2 + 28 * instruments.size() + 1;
  for (int tick = 0; size + 9 * 8 + 3 <= PLATFORM_HEAP_SIZE; ++tick) {
    if (tick > 0) {
      events.push_back(ev_wait(1));
      size += 3;
    }
    for (uint8_t v = 0; v < 9; ++v) {
      events.push_back(ev_instrument(v, uint8_t((tick + v) % 2)));
      events.push_back(ev_note(v, uint8_t(36 + (tick * 7 + v * 5) % 60), 1));
      size += 8;
    }
  }
  events.push_back(ev_end());
  return song_image(0, instruments, events);
}

// A VGM file of `writes` register writes, one a VGM sample, written a
// piece at a time: the bench's own memory stays small, since a child
// started from it may report the bench's peak as its own.
void write_vgm(const std::string& path, uint32_t writes) {
  uint8_t header[0x80] = {'V', 'g', 'm', ' '};
  auto put = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) header[at + i] = uint8_t(v >> (8 * i));
  };
  put(0x04, uint32_t(sizeof header + 4 * uint64_t(writes) + 1 - 4));
  put(0x08, 0x151);
  put(0x34, 0x80 - 0x34);
  put(0x50, 3579545);
  FILE* out = std::fopen(path.c_str(), "wb");
  if (!out) return;
  std::fwrite(header, 1, sizeof header, out);
  for (uint32_t i = 0; i < writes; ++i) {
    const uint8_t write_and_wait[] = {0x5A, 0xA0, uint8_t(i), 0x70};
    std::fwrite(write_and_wait, 1, sizeof write_and_wait, out);
  }
  std::fputc(0x66, out);
  std::fclose(out);
}

struct Run {
  long peak_kib = -1;
  int status = -1;
  double seconds = 0;
  long long output_bytes = 0;
};

// Runs scrtool with `args`, standard output to `out`.
Run run(const std::vector<std::string>& args, const std::string& out) {
  std::vector<char*> argv{const_cast<char*>(SCRTOOL_PATH)};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  Run r;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, SCRTOOL_PATH, &actions, nullptr, argv.data(), environ) != 0) return r;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  rusage usage{};
  if (wait4(pid, &status, 0, &usage) != pid) return r;
  r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.peak_kib = usage.ru_maxrss;
  return r;
}

long long file_size(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? (long long)st.st_size : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(argc > 1      ? argv[1]
                                    : tmp && *tmp ? tmp
                                                  : "/tmp") +
                        "/render-memory-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    std::perror("render_memory_bench: mkdtemp");
    return 2;
  }
  const std::string dir = pattern;
  const std::string song = dir + "/busy.scr";
  const std::vector<uint8_t> image = busy_song();
  if (FILE* f = std::fopen(song.c_str(), "wb")) {
    std::fwrite(image.data(), 1, image.size(), f);
    std::fclose(f);
  }
  std::printf("song: %zu bytes, nine instrument changes and notes on every tick\n\n", image.size());
  const std::string small_vgm = dir + "/small.vgm", large_vgm = dir + "/large.vgm";
  write_vgm(small_vgm, 1500000);
  write_vgm(large_vgm, 15000000);
  std::printf("| run | peak RSS | time | output |\n|---|---|---|---|\n");

  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string out;   // standard output
    std::string file;  // the output measured and removed; "" for none
  };
  const std::string null = "/dev/null";
  const std::string out = dir + "/stdout.wav";
  const std::vector<Case> cases{
      {"render VGM, 10 s",
       {"render", song, dir + "/a.vgm", "--seconds", "10"},
       null,
       dir + "/a.vgm"},
      {"render VGM, 1 h",
       {"render", song, dir + "/b.vgm", "--seconds", "3600"},
       null,
       dir + "/b.vgm"},
      {"render WAV, 10 s",
       {"render", song, dir + "/a.wav", "--seconds", "10"},
       null,
       dir + "/a.wav"},
      {"render WAV, 1 h",
       {"render", song, dir + "/b.wav", "--seconds", "3600"},
       null,
       dir + "/b.wav"},
      {"render WAV to standard output, 1 h",
       {"render", song, "-", "--type", "wav", "--seconds", "3600"},
       out,
       out},
      {"trace, 1,000 calls", {"trace", song, "--calls", "1000"}, null, ""},
      {"trace, 1,000,000 calls", {"trace", song, "--calls", "1000000"}, null, ""},
      {"render a 6 MB VGM file to WAV",
       {"render", small_vgm, dir + "/c.wav"},
       null,
       dir + "/c.wav"},
      {"render a 60 MB VGM file to WAV",
       {"render", large_vgm, dir + "/d.wav"},
       null,
       dir + "/d.wav"},
  };
  int failures = 0;
  for (const Case& c : cases) {
    const Run r = run(c.args, c.out);
    const long long bytes = c.file.empty() ? 0 : file_size(c.file);
    std::printf("| %s | %.1f MiB | %.1f s | %s |\n", c.what, double(r.peak_kib) / 1024.0, r.seconds,
                c.file.empty() ? "-" : (std::to_string((bytes + 500) / 1000) + " kB").c_str());
    std::fflush(stdout);
    if (r.status != 0) {
      std::fprintf(stderr, "render_memory_bench: %s ended with status %d\n", c.what, r.status);
      ++failures;
    }
    if (!c.file.empty()) std::remove(c.file.c_str());
  }
  std::remove(song.c_str());
  std::remove(small_vgm.c_str());
  std::remove(large_vgm.c_str());
  ::rmdir(dir.c_str());
  return failures ? 1 : 0;
}
