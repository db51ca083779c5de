// Output that cannot be positioned, named by its path: a named pipe gets
// the file as a stream, the same bytes a regular file holds, and a reader
// that goes away ends the writing with the system's reason instead of
// leaving it waiting.
#include "soundfiles/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <thread>
#include <vector>

#include "soundfiles/wav_writer.h"
#include "tests/support/test_songs.h"

namespace {

using namespace audio_test;

// A titled WAV file of `frames` frames, whose header is written last, at
// its start; true when every step succeeded.
bool write_wav(const std::string& path, std::string& error, size_t frames = 5000) {
  soundfiles::OutputFile out;
  if (!out.open(path)) {
    error = out.error();
    return false;
  }
  soundfiles::WavWriter wav;
  std::vector<int16_t> samples(frames);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t(i * 37);
  bool ok = wav.open(out, 44100, samples.size(), "pipe") &&
            wav.write(samples.data(), samples.size()) && wav.close();
  ok = out.close() && ok;
  error = out.error();
  return ok;
}

TEST(OutputFile, ANamedPipeIsWrittenAsAStream) {
  signal(SIGPIPE, SIG_IGN);
  TempDir dir;
  std::string error;
  ASSERT_TRUE(write_wav(dir.file("regular.wav"), error)) << error;
  const Bytes whole = read_bytes(dir.file("regular.wav"));

  const struct {
    const char* name;
    bool reads;
  } cases[] = {{"reader_takes_it_all", true}, {"reader_goes_away", false}};
  for (const auto& c : cases) {
    const std::string fifo = dir.file(std::string(c.name) + ".wav");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Bytes got;
    // The reader that takes it all waits for the writing at most 10 s,
    // so that a writer that never comes fails the test instead of hanging
    // it; the one that goes away waits for the writer's open, then closes.
    std::thread reader([&] {
      const int fd = open(fifo.c_str(), O_RDONLY | O_CLOEXEC | (c.reads ? O_NONBLOCK : 0));
      uint8_t buffer[4096];
      pollfd ready{fd, POLLIN, 0};
      while (c.reads && fd >= 0 && poll(&ready, 1, 10000) > 0) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n <= 0 && !(n < 0 && errno == EAGAIN)) break;
        if (n > 0) got.insert(got.end(), buffer, buffer + n);
      }
      if (fd >= 0) close(fd);
    });
    // The writing to a reader that goes away is larger than a pipe's
    // buffer, so that it cannot all be taken before the reader closes.
    const bool written = write_wav(fifo, error, c.reads ? 5000 : 1 << 20);
    reader.join();
    if (c.reads) {
      EXPECT_TRUE(written) << c.name << ": " << error;
      EXPECT_EQ(got, whole) << c.name;
    } else {
      EXPECT_FALSE(written) << c.name;
      EXPECT_EQ(error, "cannot write " + fifo + ": Broken pipe") << c.name;
    }
  }
}

}  // namespace
