// The host scrplay as a user runs it: it hands the terminal back at once
// and plays on in a background process of its own until that process is
// ended by its id. Sound goes to SDL's disk driver, so the test can watch
// the file grow. This test process makes itself the reaper of orphaned
// descendants, so the background player becomes its child once scrplay
// has ended: every test ends by killing and reaping whatever is left, even
// when it fails.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <sndfile.h>

#include <ostream>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "song_render.h"
#include "test_songs.h"

namespace {

using namespace audio_test;
using Clock = std::chrono::steady_clock;

// Children of this process, as /proc lists them.
std::vector<pid_t> children() {
  std::vector<pid_t> found;
  const pid_t self = getpid();
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    long parent = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &parent) == 2 && parent == self)
      found.push_back(pid_t(std::stol(name)));
  }
  return found;
}

// Waits up to `timeout` for `pid` to end; true once it has (and is reaped).
bool wait_for_end(pid_t pid, std::chrono::milliseconds timeout, int* status = nullptr) {
  const auto until = Clock::now() + timeout;
  int ignored = 0;
  for (;;) {
    const pid_t done = waitpid(pid, status ? status : &ignored, WNOHANG);
    if (done == pid || (done < 0 && errno == ECHILD)) return true;
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
  double seconds = 0;
};

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ScrplayTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { prctl(PR_SET_CHILD_SUBREAPER, 1); }

  void TearDown() override {
    for (pid_t pid : children()) {
      kill(pid, SIGKILL);
      wait_for_end(pid, std::chrono::seconds(5));
    }
  }

  // Runs scrplay in `work_` with `args` and the environment additions,
  // its output caught in files of `capture_`.
  Outcome run(const std::vector<std::string>& args, const std::vector<std::pair<std::string, std::string>>& env) {
    const std::string out = capture_.file("out"), err = capture_.file("err");
    const auto started = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
      if (chdir(work_.path().c_str()) != 0) _exit(127);
      for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
      const int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      dup2(o, 1);
      dup2(e, 2);
      const int null = open("/dev/null", O_RDONLY);
      dup2(null, 0);
      std::vector<char*> argv{const_cast<char*>(SCRPLAY_PATH)};
      for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(SCRPLAY_PATH, argv.data());
      _exit(127);
    }
    Outcome result;
    int status = 0;
    if (!wait_for_end(pid, std::chrono::seconds(20), &status)) {
      kill(pid, SIGKILL);
      wait_for_end(pid, std::chrono::seconds(5));
      ADD_FAILURE() << "scrplay did not return";
      return result;
    }
    result.seconds = std::chrono::duration<double>(Clock::now() - started).count();
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    result.out = read_text(out);
    result.err = read_text(err);
    return result;
  }

  void put_song(const Bytes& image) { write_bytes(work_.file("canon2.scr"), image); }

  TempDir work_;
  TempDir capture_;
};

// A held A on one voice, looping.
Bytes held_note() {
  return song_image(0, {sine_instrument()}, {ev_instrument(0, 0), ev_note(0, 69, 60), ev_wait(60), ev_end()});
}

struct LoadFailure {
  const char* name;
  bool make_file;
  std::vector<std::string> args;
};

void PrintTo(const LoadFailure& c, std::ostream* os) { *os << c.name; }

class ScrplayLoadFailureTest : public ScrplayTest, public ::testing::WithParamInterface<LoadFailure> {};

TEST_P(ScrplayLoadFailureTest, SaysSoEndsWith255AndLeavesNothing) {
  if (GetParam().make_file) put_song({});
  const std::string pid_file = capture_.file("pid");
  const Outcome r = run(GetParam().args, {{"SDL_AUDIODRIVER", "disk"},
                                      {"SDL_DISKAUDIOFILE", capture_.file("sound.raw")},
                                      {"SCRPLAY_PID_FILE", pid_file}});
  EXPECT_EQ(r.status, 255);
  EXPECT_EQ(r.out, "Couldn't load song.\n");
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(children().empty()) << "a process stayed behind";
  EXPECT_FALSE(std::filesystem::exists(pid_file)) << "nothing was started";
  EXPECT_FALSE(std::filesystem::exists(capture_.file("sound.raw"))) << "no sound device was opened";
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrplayLoadFailureTest,
                         ::testing::Values(LoadFailure{"missing", false, {}}, LoadFailure{"empty", true, {}},
                                           LoadFailure{"missing_with_arguments", false, {"canon2.scr", "-x"}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScrplayTest, WithoutSoundDeviceSaysSoAndEndsWith255) {
  put_song(held_note());
  const std::string pid_file = capture_.file("pid");
  const Outcome r = run({}, {{"SDL_AUDIODRIVER", "no-such-driver"}, {"SCRPLAY_PID_FILE", pid_file}});
  EXPECT_EQ(r.status, 255);
  ASSERT_FALSE(r.out.empty());
  EXPECT_EQ(r.out.find('\n'), r.out.size() - 1) << "one line: " << r.out;
  EXPECT_EQ(r.out.rfind("Couldn't start sound: ", 0), 0u) << r.out;
  // The background process that tried has ended and been reaped.
  EXPECT_TRUE(children().empty()) << "a process stayed behind";
}

int64_t file_size(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? int64_t(st.st_size) : -1;
}

// Waits up to 20 s for the file at `path` to reach `size` bytes.
bool eventually_size(const std::string& path, int64_t size) {
  const auto until = Clock::now() + std::chrono::seconds(20);
  while (file_size(path) < size) {
    if (Clock::now() > until) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// RMS of the signed 16-bit samples of a raw file, from byte `from` on.
double raw_rms(const std::string& path, int64_t from) {
  const Bytes bytes = read_bytes(path);
  double sum = 0;
  size_t n = 0;
  for (size_t i = size_t(from) & ~size_t{1}; i + 1 < bytes.size(); i += 2, ++n) {
    const double x = int16_t(bytes[i] | bytes[i + 1] << 8);
    sum += x * x;
  }
  return n ? std::sqrt(sum / double(n)) : 0;
}

TEST_F(ScrplayTest, ReturnsAtOnceAndPlaysInTheBackgroundUntilKilled) {
  put_song(held_note());
  const std::string sound = capture_.file("sound.raw");
  const std::string pid_file = capture_.file("pid");
  const Outcome r = run({"ignored", "--arguments"},
                    {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", sound}, {"SCRPLAY_PID_FILE", pid_file}});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_LT(r.seconds, 5.0) << "hands the terminal back at once";

  long pid_read = 0;
  std::ifstream(pid_file) >> pid_read;
  const pid_t pid = pid_t(pid_read);
  ASSERT_GT(pid, 0);
  ASSERT_EQ(kill(pid, 0), 0) << "the background player runs";
  EXPECT_EQ(getsid(pid), pid) << "in a session of its own";
  EXPECT_EQ(std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/fd/1"), "/dev/null");

  // The sound file keeps growing, with the tone in it.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  const int64_t first = file_size(sound);
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  const int64_t second = file_size(sound);
  EXPECT_GT(first, 0);
  EXPECT_GT(second, first);
  EXPECT_GT(raw_rms(sound, 48000), 300.0) << "not silent";
  ASSERT_EQ(kill(pid, 0), 0) << "still playing";

  // Ended by its id.
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  int status = 0;
  EXPECT_TRUE(wait_for_end(pid, std::chrono::seconds(5), &status));
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
}

std::vector<int16_t> raw_samples(const std::string& path) {
  const Bytes bytes = read_bytes(path);
  std::vector<int16_t> out(bytes.size() / 2);
  for (size_t i = 0; i < out.size(); ++i) out[i] = int16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
  return out;
}

TEST_F(ScrplayTest, PlaysWhatRenderWrites) {
  // A melody of uneven notes, so that the two recordings line up only at
  // one offset.
  const Bytes song = song_image(0, {sine_instrument()},
                                {ev_instrument(0, 0), ev_instrument(1, 0), ev_note(0, 60, 2), ev_wait(1),
                                 ev_note(1, 67, 3), ev_wait(2), ev_note(0, 64, 1), ev_wait(3), ev_note(1, 71, 2),
                                 ev_wait(1), ev_note(0, 72, 4), ev_wait(5), ev_end()});
  put_song(song);
  const std::string sound = capture_.file("sound.raw");
  const std::string pid_file = capture_.file("pid");
  const Outcome r = run({}, {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", sound}, {"SCRPLAY_PID_FILE", pid_file}});
  ASSERT_EQ(r.status, 0);
  ASSERT_TRUE(eventually_size(sound, 4 * 48000 * 2));
  long pid = 0;
  std::ifstream(pid_file) >> pid;
  ASSERT_GT(pid, 0);
  kill(pid_t(pid), SIGTERM);
  EXPECT_TRUE(wait_for_end(pid_t(pid), std::chrono::seconds(5)));

  audio::RenderSettings settings;
  settings.song_path = work_.file("canon2.scr");
  settings.out_path = capture_.file("render.wav");
  settings.seconds = 6;
  settings.rate = 48000;
  ASSERT_TRUE(audio::render_song(settings).ok);
  SF_INFO info{};
  SNDFILE* f = sf_open(settings.out_path.c_str(), SFM_READ, &info);
  ASSERT_NE(f, nullptr);
  std::vector<int16_t> rendered(size_t(info.frames));
  sf_read_short(f, rendered.data(), info.frames);
  sf_close(f);
  const std::vector<int16_t> played = raw_samples(sound);

  // The device may put its own latency (silence) in front; past that the
  // real-time sound is the rendered sound, but for the rate converter's
  // rounding at different block sizes.
  const size_t span = 3 * 48000;
  size_t best_lag = 0;
  uint64_t best = UINT64_MAX;
  for (size_t lag = 0; lag <= 8192 && lag + span < played.size(); ++lag) {
    uint64_t diff = 0;
    for (size_t i = 0; i < span && diff < best; i += 7) diff += uint64_t(std::abs(played[i + lag] - rendered[i]));
    if (diff < best) {
      best = diff;
      best_lag = lag;
    }
  }
  int worst = 0;
  for (size_t i = 0; i < span; ++i) worst = std::max(worst, std::abs(played[i + best_lag] - rendered[i]));
  EXPECT_LE(worst, 8) << "at a device lead of " << best_lag << " samples";
  EXPECT_GT(raw_rms(sound, 0), 300.0);
}

}  // namespace
