// scrtool render from the command line: argument errors and unreadable
// songs end with a message and status 1, a good run writes its file and
// prints nothing, and on a terminal a progress bar runs to 100%.
#include <fcntl.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "case_name.h"
#include "test_songs.h"

namespace {

using namespace audio_test;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

std::string read_text(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<char*> command_line(const std::vector<std::string>& args) {
  std::vector<char*> argv{const_cast<char*>(SCRTOOL_PATH), const_cast<char*>("render")};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  return argv;
}

Outcome run_render(const TempDir& dir, const std::vector<std::string>& args) {
  const std::string out = dir.file(".stdout"), err = dir.file(".stderr");
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(127);
    dup2(open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
    dup2(open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 2);
    std::vector<char*> argv = command_line(args);
    execv(SCRTOOL_PATH, argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read_text(out), read_text(err)};
}

Bytes short_song() {
  return song_image(0, {sine_instrument()}, {ev_instrument(0, 0), ev_note(0, 69, 3), ev_wait(4), ev_end()});
}

struct ArgumentCase {
  const char* name;
  std::vector<std::string> args;
  const char* message;
};

class RenderCommandErrorTest : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(RenderCommandErrorTest, EndsWithStatus1AndAMessage) {
  TempDir dir;
  write_bytes(dir.file("song.scr"), short_song());
  write_bytes(dir.file("empty.scr"), {});
  const Outcome r = run_render(dir, GetParam().args);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("scrtool render: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir.file("out.wav")));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RenderCommandErrorTest,
    ::testing::Values(ArgumentCase{"nothing", {}, "no FILE"}, ArgumentCase{"no_out", {"song.scr"}, "no OUT"},
                      ArgumentCase{"three_files", {"song.scr", "out.wav", "more.wav"}, "one FILE and one OUT"},
                      ArgumentCase{"unknown_option", {"song.scr", "out.wav", "--loud"}, "unknown option --loud"},
                      ArgumentCase{"seconds_missing", {"song.scr", "out.wav", "--seconds"}, "needs a value"},
                      ArgumentCase{"seconds_not_a_number", {"song.scr", "out.wav", "--seconds", "ten"}, "--seconds"},
                      ArgumentCase{"seconds_zero", {"song.scr", "out.wav", "--seconds", "0"}, "--seconds"},
                      ArgumentCase{"seconds_too_many", {"song.scr", "out.wav", "--seconds", "90000"}, "--seconds"},
                      ArgumentCase{"rate_fraction", {"song.scr", "out.wav", "--rate", "44100.5"}, "--rate"},
                      ArgumentCase{"rate_too_high", {"song.scr", "out.wav", "--rate", "1000000"}, "--rate"},
                      ArgumentCase{"wrong_extension", {"song.scr", "out.mp3"}, ".wav, .flac or .vgm"},
                      ArgumentCase{"missing_song", {"none.scr", "out.wav"}, "cannot load song none.scr"},
                      ArgumentCase{"empty_song", {"empty.scr", "out.wav"}, "cannot load song empty.scr"}), test_support::CaseName());

TEST(RenderCommand, WritesEachKindQuietly) {
  TempDir dir;
  write_bytes(dir.file("song.scr"), short_song());
  for (const char* out : {"out.wav", "out.flac", "out.vgm"}) {
    const Outcome r = run_render(dir, {"song.scr", out, "--rate", "22050"});
    EXPECT_EQ(r.status, 0) << out << ": " << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "") << "no progress bar when standard error is not a terminal";
    EXPECT_GT(std::filesystem::file_size(dir.file(out)), 100u) << out;
  }
}

TEST(RenderCommand, DrawsAProgressBarOnATerminal) {
  TempDir dir;
  write_bytes(dir.file("song.scr"), short_song());
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    if (chdir(dir.path().c_str()) != 0) _exit(127);
    std::vector<char*> argv = command_line({"song.scr", "out.wav", "--seconds", "120"});
    execv(SCRTOOL_PATH, argv.data());
    _exit(127);
  }
  std::string screen;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;
    screen.append(buffer, size_t(got));
  }
  close(master);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << screen;
  EXPECT_NE(screen.find("\r["), std::string::npos) << screen;
  EXPECT_NE(screen.find("100%  120.0 s of 120.0 s"), std::string::npos) << screen;
}

}  // namespace
