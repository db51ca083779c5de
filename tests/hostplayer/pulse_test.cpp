// The background scrplay on a real sound server: each test starts a
// PulseAudio daemon of its own with a null sink (48 kHz mono, the rate
// scrplay asks for, so the server converts nothing), records the sink's
// monitor with parecord, and looks at the streams with pactl.
//
// The daemon gets private HOME, XDG_RUNTIME_DIR and PULSE_RUNTIME_PATH
// folders under the test's temporary folder, and -n so that it loads no
// configured modules (no hardware, no session bus), only the native
// protocol on its own socket and the null sink. Run as root (as on the
// build machine), Debian's pulseaudio only warns ("not intended to be run
// as root") and serves as usual, as long as --system is not given. It
// daemonises (-D) once it is ready and writes its id to
// PULSE_RUNTIME_PATH/pid; the test reaps it (the test process is the
// reaper of its orphans, see background_process.h) and ends it by that id.
// SDL is held to its pulseaudio driver, so that while the server is away
// the player does not settle on another one.
#include <gtest/gtest.h>
#include <signal.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "rendering/song_render.h"
#include "tests/support/background_process.h"
#include "tests/support/run_program.h"
#include "tests/support/spectrum.h"
#include "tests/support/test_songs.h"

namespace {

using namespace audio_test;
using namespace std::chrono_literals;
using test_support::RunOptions;
using test_support::RunResult;

constexpr int RATE = 48000;

class PulseTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { become_subreaper(); }

  void SetUp() override {
    // The daemon's own folders: nothing of the user's or another test's.
    for (const char* f : {"home", "run"}) ASSERT_EQ(mkdir(root_.file(f).c_str(), 0700), 0);
    env_ = {{"HOME", root_.file("home")},
            {"XDG_RUNTIME_DIR", root_.file("run")},
            {"PULSE_RUNTIME_PATH", root_.file("run/pulse")},
            {"SDL_AUDIODRIVER", "pulseaudio"}};
    start_server();
  }

  void TearDown() override {
    stop_recording();
    if (server_ > 0 && kill(server_, 0) == 0) stop_server();
    end_children();
  }

  // Runs `program` in the song's folder with the server's environment.
  RunResult run(const std::string& program, const std::vector<std::string>& args) const {
    RunOptions o;
    o.folder = work_.path();
    o.env = env_;
    o.timeout_seconds = 20;
    return test_support::run_program(program, args, o);
  }

  void start_server() {
    const RunResult r =
        run("pulseaudio", {"-D", "-n", "--exit-idle-time=-1", "--load=module-native-protocol-unix",
                           "--load=module-null-sink sink_name=t rate=48000 channels=1"});
    ASSERT_EQ(r.status, 0) << r.err;
    long pid = 0;
    std::ifstream(root_.file("run/pulse/pid")) >> pid;
    server_ = pid_t(pid);
    ASSERT_GT(server_, 0);
  }

  void stop_server() {
    ASSERT_EQ(kill(server_, SIGTERM), 0);
    if (!wait_for(server_, 5s).ended) {
      kill(server_, SIGKILL);
      wait_for(server_, 5s);
    }
  }

  std::string pactl(const std::vector<std::string>& args) const { return run("pactl", args).out; }
  // The streams playing on the server, one line each.
  std::vector<std::string> streams() const {
    std::istringstream in(pactl({"list", "short", "sink-inputs"}));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

  void start_recording() {
    Spawn how;
    how.args = {"-d",           "t.monitor",         "--raw",   "--format=s16le", "--channels=1",
                "--rate=48000", "--latency-msec=20", recording_};
    how.options.env = env_;
    recorder_ = spawn("parecord", how);
  }
  void stop_recording() {
    if (recorder_ <= 0) return;
    kill(recorder_, SIGTERM);
    wait_for(recorder_, 5s);
    recorder_ = 0;
  }
  std::vector<int16_t> recorded() const {
    const Bytes bytes = read_bytes(recording_);
    std::vector<int16_t> out(bytes.size() / 2);
    for (size_t i = 0; i < out.size(); ++i) out[i] = int16_t(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return out;
  }
  double seconds_recorded() const { return double(read_bytes(recording_).size()) / (2.0 * RATE); }

  void put_song(const Bytes& image) { write_bytes(work_.file("canon2.scr"), image); }
  pid_t start_playing() {
    const RunResult r = run(SCRPLAY_PATH, {});
    EXPECT_EQ(r.status, 0) << r.out;
    long pid = 0;
    std::ifstream(root_.file("run/scrplay.pid")) >> pid;
    EXPECT_GT(pid, 0);
    return pid_t(pid);
  }
  bool control_files_gone() const {
    return !exists(root_.file("run/scrplay.pid")) && !exists(root_.file("run/scrplay.lock"));
  }

  TempDir root_;
  TempDir work_;
  std::vector<std::pair<std::string, std::string>> env_;
  pid_t server_ = 0;
  pid_t recorder_ = 0;
  std::string recording_ = root_.file("recording.raw");
};

Bytes held_note(int note) {
  return song_image(0, {sine_instrument()},
                    {ev_instrument(0, 0), ev_note(0, uint8_t(note), 60), ev_wait(60), ev_end()});
}

// Processor time `pid` has used, user and system.
double cpu_seconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  std::istringstream rest(line.substr(line.rfind(')') + 2));
  std::string field;
  for (int i = 3; i < 14; ++i) rest >> field;
  long user = 0, system = 0;
  rest >> user >> system;
  return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

double rms(const std::vector<int16_t>& x, size_t from, size_t n) {
  double sum = 0;
  for (size_t i = from; i < from + n && i < x.size(); ++i) sum += double(x[i]) * x[i];
  return std::sqrt(sum / double(n));
}

// Where the song starts again after its loop gap: the first loud sample
// after at least a second of quiet; past the end when there is none.
size_t restart(const std::vector<int16_t>& x) {
  size_t quiet = 0;
  for (size_t i = 0; i < x.size(); ++i) {
    if (std::abs(x[i]) < 200) {
      ++quiet;
    } else if (quiet >= size_t(RATE)) {
      return i;
    } else {
      quiet = 0;
    }
  }
  return x.size();
}

// Normalised correlation of `a` from `at` with `b` from `bt` over `n`.
double correlation(const std::vector<int16_t>& a, size_t at, const std::vector<int16_t>& b,
                   size_t bt, size_t n) {
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < n; ++i) {
    const double x = a[at + i], y = b[bt + i];
    ab += x * y;
    aa += x * x;
    bb += y * y;
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

TEST_F(PulseTest, TheRecordingIsTheSongInANamedStream) {
  const Bytes song =
      song_image(0, {sine_instrument()},
                 {ev_instrument(0, 0), ev_instrument(1, 0), ev_note(0, 60, 2), ev_wait(1),
                  ev_note(1, 67, 3), ev_wait(2), ev_note(0, 64, 1), ev_wait(3), ev_note(1, 71, 2),
                  ev_wait(1), ev_note(0, 72, 4), ev_wait(5), ev_end()});
  put_song(song);
  const pid_t pid = start_playing();
  const std::string listing = pactl({"list", "sink-inputs"});
  EXPECT_NE(listing.find("application.name = \"scrplay\""), std::string::npos) << listing;
  EXPECT_NE(listing.find("media.name = \"canon2.scr\""), std::string::npos) << listing;
  // A stream's first second may stutter while the sink settles; the
  // recording begins in the first loop gap (the notes end after 2 s, the
  // pass is 7 s long) and is compared from the restart on.
  std::this_thread::sleep_for(3s);
  start_recording();
  ASSERT_TRUE(eventually([&] { return restart(recorded()) + 3 * RATE < recorded().size(); }, 20s));
  stop_recording();
  kill(pid, SIGTERM);

  rendering::RenderSettings settings;
  settings.input_path = work_.file("canon2.scr");
  settings.out_path = root_.file("render.wav");
  settings.seconds = 11;
  settings.rate = RATE;
  ASSERT_TRUE(rendering::render_song(settings).ok);
  SF_INFO info{};
  SNDFILE* f = sf_open(settings.out_path.c_str(), SFM_READ, &info);
  ASSERT_NE(f, nullptr);
  std::vector<int16_t> rendered(size_t(info.frames));
  sf_read_short(f, rendered.data(), info.frames);
  sf_close(f);

  const std::vector<int16_t> played = recorded();
  const size_t span = 2 * RATE, start = restart(played), from = restart(rendered);
  ASSERT_LT(from + span, rendered.size());
  double best = 0;
  for (size_t lag = start - 200; lag < start + 200 && lag + span < played.size(); ++lag) {
    best = std::max(best, correlation(played, lag, rendered, from, span));
  }
  EXPECT_GT(best, 0.999);
  RecordProperty("correlation", std::to_string(best));
}

TEST_F(PulseTest, ASecondStartReplacesTheFirst) {
  put_song(held_note(69));
  const pid_t first = start_playing();
  put_song(held_note(76));
  const pid_t second = start_playing();
  EXPECT_TRUE(wait_for(first, 1s).ended);
  EXPECT_GT(second, 0);
  EXPECT_TRUE(eventually([&] { return streams().size() == 1; }, 2s)) << "one stream";
  start_recording();
  ASSERT_TRUE(eventually([&] { return seconds_recorded() > 1.0; }, 10s));
  const std::vector<int16_t> x = recorded();
  const double hz =
      test_spectrum::peak_frequency(x.data() + RATE / 2, RATE / 2, RATE, 200, 2000, 65536);
  EXPECT_NEAR(test_spectrum::cents(hz, 659.26), 0, 20) << hz << " Hz: the new song";
}

TEST_F(PulseTest, ScrtoolStopEndsItAndLeavesNoFiles) {
  put_song(held_note(69));
  const pid_t pid = start_playing();
  ASSERT_EQ(streams().size(), 1u);
  const RunResult stop = run(SCRTOOL_PATH, {"stop"});
  EXPECT_EQ(stop.status, 0) << stop.err;
  EXPECT_TRUE(wait_for(pid, 1s).ended);
  EXPECT_TRUE(streams().empty());
  EXPECT_TRUE(control_files_gone());
}

TEST_F(PulseTest, SigtermEndsItWithin100ms) {
  put_song(held_note(69));
  const pid_t pid = start_playing();
  std::this_thread::sleep_for(300ms);
  ASSERT_EQ(kill(pid, SIGTERM), 0);
  const Ending end = wait_for(pid, 5s);
  EXPECT_TRUE(end.ended);
  EXPECT_LT(end.seconds, 0.100);
  RecordProperty("seconds_to_end", std::to_string(end.seconds));
  EXPECT_TRUE(streams().empty());
  EXPECT_TRUE(control_files_gone());
}

TEST_F(PulseTest, SoundComesBackWithin6sOfTheServerRestarting) {
  put_song(held_note(69));
  const pid_t pid = start_playing();
  ASSERT_EQ(streams().size(), 1u);
  stop_server();
  // Long enough for the retries to back off past the first.
  const double cpu_before = cpu_seconds(pid);
  std::this_thread::sleep_for(4s);
  EXPECT_LT(cpu_seconds(pid) - cpu_before, 0.2) << "waits without spinning";
  start_server();
  const auto restarted = Clock::now();
  EXPECT_TRUE(eventually([&] { return streams().size() == 1; }, 10s));
  const double seconds = std::chrono::duration<double>(Clock::now() - restarted).count();
  EXPECT_LT(seconds, 6.0);
  RecordProperty("seconds_to_sound", std::to_string(seconds));
  EXPECT_EQ(kill(pid, 0), 0) << "the same player";
  start_recording();
  ASSERT_TRUE(eventually([&] { return seconds_recorded() > 1.0; }, 10s));
  EXPECT_GT(rms(recorded(), RATE / 2, RATE / 2), 300.0) << "sound again";
}

}  // namespace
