// The example scores, converted by rolconv on the host, played by
// SCRPLAY.COM in DOSBox while a foreground program runs: nothing printed,
// the prompt back, and the notes of the host's rendering of the same song
// file (scrtool render) at the same times. Then the whole workflow in one
// DOS session: ROLCONV.COM converts the canon, SCRPLAY.COM plays what it
// made, and the sound has the notes of the host-converted song; while it
// plays, ROLCONV converts the rhythm example and SCRPLAY hands that song
// to the resident copy. Last, the tune the page's editor writes (the
// browser tests hold the page to these bytes): ROLCONV.COM makes the
// host's song of it and SCRPLAY.COM plays it with the host's notes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "tests/dos/capture_analysis.h"
#include "tests/dos/dos_programs.h"
#include "tests/dos/dosbox_suite.h"
#include "tests/support/editor_tune.h"
#include "tests/support/run_program.h"

#if defined(SCR_ROLCONV) && defined(SCR_EXAMPLES_DIR) && defined(SCR_SCRTOOL)
namespace {

constexpr long foreground_ticks = 110;  // about 6 s
constexpr double compared_seconds = 5;

int run(const std::string& command) { return std::system((command + " > /dev/null 2>&1").c_str()); }

std::string quoted(const std::filesystem::path& path) {
  std::string text(1, '"');
  text.append(path.string());
  text.push_back('"');
  return text;
}

// Silence in the compared part of the capture where the host's rendering
// sounds: blocks that DOSBox lost (a song may fall silent, so exact zeros
// alone prove nothing).
bool lost_blocks(const Capture& capture, const Capture& host) {
  std::vector<double> dosbox_onsets = find_onsets(capture), host_onsets = find_onsets(host);
  if (dosbox_onsets.empty() || host_onsets.empty()) return false;
  for (double t : find_dropouts(capture)) {
    if (t > dosbox_onsets.front() + compared_seconds) continue;
    double at = t - dosbox_onsets.front() + host_onsets.front();
    size_t first = static_cast<size_t>(std::max(0.0, at) * host.rate);
    float loudest = 0;
    for (size_t i = first;
         i < first + static_cast<size_t>(0.010 * host.rate) && i < host.samples.size(); ++i) {
      loudest = std::max(loudest, std::fabs(host.samples[i]));
    }
    if (loudest > 100) return true;
  }
  return false;
}

// SCRPLAY, its errorlevel, then the foreground busy while the song plays.
std::vector<std::string> play_commands() {
  std::vector<std::string> commands = {"SCRPLAY > OUT.TXT"};
  for (const std::string& line : record_errorlevel("EL.TXT")) commands.push_back(line);
  commands.push_back("TICKWAIT " + std::to_string(foreground_ticks) + " > TICKS.TXT");
  return commands;
}

// The same song a tick out of step scores about 0.6, another song 0.15.
constexpr double similar_notes = 0.85;

class ScrplayExample : public ::testing::TestWithParam<const char*> {};

TEST_P(ScrplayExample, PlaysInTheBackgroundWithTheHostsNotes) {
  std::string name = std::filesystem::path(GetParam()).stem().string();
  std::filesystem::path examples = SCR_EXAMPLES_DIR;
  std::filesystem::path staging = fresh_folder("example_" + name + "_host");
  std::filesystem::path song = staging / "canon2.scr";
  ASSERT_EQ(run(quoted(SCR_ROLCONV) + " " + quoted(examples / GetParam()) + " " + quoted(song) +
                " " + quoted(examples / "example.bnk")),
            0);
  std::filesystem::path wav = staging / "host.wav";
  ASSERT_EQ(
      run(quoted(SCR_SCRTOOL) + " render " + quoted(song) + " " + quoted(wav) + " --seconds 8"), 0);
  Capture host = load_sound_file(wav);

  SessionRun run = run_session(
      "example_" + name, 60,
      [&](const std::filesystem::path& drive_c) {
        install_programs(drive_c, {"TICKWAIT"});
        std::filesystem::copy_file(song, drive_c / "canon2.scr");
        return play_commands();
      },
      [&](const SessionRun& run) { return !lost_blocks(run.capture, host); });
  ASSERT_TRUE(run.outcome.finished) << run.outcome.message;
  ASSERT_FALSE(lost_blocks(run.capture, host)) << "DOSBox fell behind: the capture has gaps";
  EXPECT_EQ(read_text(run.drive_c / "OUT.TXT"), "");
  EXPECT_EQ(trimmed(read_text(run.drive_c / "EL.TXT")), "0");
  ASSERT_EQ(report_numbers(read_text(run.drive_c / "TICKS.TXT"), "ticks").size(), 2u);
  EXPECT_GT(note_correlation(host, run.capture, compared_seconds), similar_notes);
}

INSTANTIATE_TEST_SUITE_P(Examples, ScrplayExample, ::testing::Values("canon.rol", "rhythm.rol"),
                         [](const auto& info) {
                           return std::filesystem::path(info.param).stem().string();
                         });

// What the host's rolconv printed (with DOS line ends) and made of an
// example score.
struct HostConversion {
  test_support::RunResult run;
  std::string dos_lines;
  std::string song;
};

HostConversion convert_on_host(const std::filesystem::path& score,
                               const std::filesystem::path& song) {
  std::filesystem::path examples = SCR_EXAMPLES_DIR;
  HostConversion c;
  c.run = test_support::run_program(SCR_ROLCONV, {(examples / score).string(), song.string(),
                                                  (examples / "example.bnk").string()});
  for (char ch : c.run.out) c.dos_lines += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  c.song = read_text(song);
  return c;
}

// ROLCONV.COM's lines, errorlevel and CANON2.SCR in `folder` are the host's.
void expect_host_conversion(const std::filesystem::path& folder, const HostConversion& host) {
  ASSERT_EQ(host.run.status, 0) << host.run.error;
  EXPECT_EQ(read_text(folder / "CONV.TXT"), host.dos_lines);
  EXPECT_EQ(trimmed(read_text(folder / "CONVEL.TXT")), "0");
  ASSERT_FALSE(host.song.empty());
  EXPECT_EQ(read_text(folder / "CANON2.SCR"), host.song);
}

// SCRPLAY in the session's drive C: started silently with errorlevel 0, and
// the capture has the notes of the host's rendering.
void expect_host_notes(const SessionRun& run, const Capture& host) {
  ASSERT_FALSE(lost_blocks(run.capture, host)) << "DOSBox fell behind: the capture has gaps";
  EXPECT_EQ(read_text(run.drive_c / "OUT.TXT"), "");
  EXPECT_EQ(trimmed(read_text(run.drive_c / "EL.TXT")), "0");
  EXPECT_GT(note_correlation(host, run.capture, compared_seconds), similar_notes);
}

// scrtool's rendering of the first 8 seconds of canon2.scr in `staging`.
Capture host_render(const std::filesystem::path& staging) {
  std::filesystem::path wav = staging / "host.wav";
  run(quoted(SCR_SCRTOOL) + " render " + quoted(staging / "canon2.scr") + " " + quoted(wav) +
      " --seconds 8");
  return load_sound_file(wav);
}

class DosWorkflow : public DosboxSuite<DosWorkflow> {
 protected:
  static void SetUpTestSuite() {
    std::filesystem::path examples = SCR_EXAMPLES_DIR;
    std::filesystem::path staging = fresh_folder("workflow_host");
    canon_ = convert_on_host("canon.rol", staging / "canon2.scr");
    rhythm_ = convert_on_host("rhythm.rol", staging / "rhythm.scr");
    host_ = host_render(staging);
    run_ = run_session(
        "workflow", 60,
        [&](const std::filesystem::path& drive_c) {
          install_programs(drive_c, {"TICKWAIT", "MEMINFO"});
          for (const char* file : {"canon.rol", "example.bnk"}) {
            std::filesystem::copy_file(examples / file, drive_c / file);
          }
          std::filesystem::create_directory(drive_c / "RHYTHM");
          std::filesystem::copy_file(examples / "rhythm.rol", drive_c / "RHYTHM" / "rhythm.rol");
          std::vector<std::string> commands = {
              "ROLCONV canon.rol CANON2.SCR example.bnk > CONV.TXT"};
          for (const std::string& line : record_errorlevel("CONVEL.TXT")) commands.push_back(line);
          for (const std::string& line : play_commands()) commands.push_back(line);
          // The song changed: converted while the canon plays, handed over.
          commands.push_back("cd RHYTHM");
          commands.push_back("\\ROLCONV rhythm.rol CANON2.SCR \\example.bnk > CONV.TXT");
          for (const std::string& line : record_errorlevel("CONVEL.TXT")) commands.push_back(line);
          for (const std::string& line : scrplay_in("RHYTHM")) commands.push_back(line);
          commands.push_back("\\TICKWAIT 9 > NUL");
          commands.push_back("\\MEMINFO > MEM.TXT");
          return commands;
        },
        [](const SessionRun& run) { return !lost_blocks(run.capture, host_); });
  }

  static inline HostConversion canon_;
  static inline HostConversion rhythm_;
  static inline Capture host_;
};

TEST_F(DosWorkflow, RolconvMakesTheHostsSongAndSaysSo) {
  expect_host_conversion(run_.drive_c, canon_);
}

TEST_F(DosWorkflow, ScrplayPlaysWhatRolconvMadeWithTheHostsNotes) {
  expect_host_notes(run_, host_);
  EXPECT_EQ(report_numbers(text("TICKS.TXT"), "ticks").size(), 2u);
}

TEST_F(DosWorkflow, AnotherScoreConvertedWhileTheSongPlaysReplacesIt) {
  expect_host_conversion(run_.drive_c / "RHYTHM", rhythm_);
  EXPECT_EQ(text("RHYTHM/OUT.TXT"), "");
  EXPECT_EQ(trimmed(text("RHYTHM/EL.TXT")), "0");
  // Handed to the resident copy: still one copy in memory.
  int resident = 0;
  for (const MemoryBlock& b : parse_meminfo(text("RHYTHM/MEM.TXT")).blocks) {
    resident += b.name == "SCRPLAY";
  }
  EXPECT_EQ(resident, 1);
}

class DosEditorTune : public DosboxSuite<DosEditorTune> {
 protected:
  static void SetUpTestSuite() {
    std::filesystem::path examples = SCR_EXAMPLES_DIR;
    std::filesystem::path staging = fresh_folder("editor_tune_host");
    scoremodel::Bank bank;
    const std::string bank_bytes = read_text(examples / "example.bnk");
    std::string why;
    ASSERT_TRUE(
        bank.read(reinterpret_cast<const uint8_t*>(bank_bytes.data()), bank_bytes.size(), &why))
        << why;
    const std::vector<uint8_t> tune = testsupport::editor_tune(bank);
    ASSERT_FALSE(tune.empty());
    const std::filesystem::path score = staging / "tune.rol";
    ASSERT_TRUE(write_bytes(score, tune));
    host_song_ = convert_on_host(score, staging / "canon2.scr");
    host_ = host_render(staging);
    run_ = run_session(
        "editor_tune", 60,
        [&](const std::filesystem::path& drive_c) {
          install_programs(drive_c, {"TICKWAIT"});
          std::filesystem::copy_file(score, drive_c / "tune.rol");
          std::filesystem::copy_file(examples / "example.bnk", drive_c / "example.bnk");
          std::vector<std::string> commands = {
              "ROLCONV tune.rol CANON2.SCR example.bnk > CONV.TXT"};
          for (const std::string& line : record_errorlevel("CONVEL.TXT")) commands.push_back(line);
          for (const std::string& line : play_commands()) commands.push_back(line);
          return commands;
        },
        [](const SessionRun& run) { return !lost_blocks(run.capture, host_); });
  }

  static inline HostConversion host_song_;
  static inline Capture host_;
};

TEST_F(DosEditorTune, RolconvMakesTheHostsSongOfTheEditorsTune) {
  expect_host_conversion(run_.drive_c, host_song_);
}

TEST_F(DosEditorTune, ScrplayPlaysItWithTheHostsNotes) { expect_host_notes(run_, host_); }

}  // namespace
#endif
