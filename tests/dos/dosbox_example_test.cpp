// The example scores, converted by rolconv on the host, played by
// SCRPLAY.COM in DOSBox while a foreground program runs: nothing printed,
// the prompt back, and the notes of the host's rendering of the same song
// file (scrtool render) at the same times.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "tests/dos/capture_analysis.h"
#include "tests/dos/dos_programs.h"
#include "tests/dos/dosbox_session.h"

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

// Silence in the capture where the host's rendering sounds: blocks that
// DOSBox lost (a song may fall silent, so exact zeros alone prove nothing).
bool lost_blocks(const Capture& capture, const Capture& host) {
  std::vector<double> dosbox_onsets = find_onsets(capture), host_onsets = find_onsets(host);
  if (dosbox_onsets.empty() || host_onsets.empty()) return false;
  for (double t : find_dropouts(capture)) {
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

  std::filesystem::path drive_c;
  Capture capture;
  DosboxOutcome outcome;
  retake_while_blocks_lost([&] {
    drive_c = fresh_folder("example_" + name);
    install_programs(drive_c, {"TICKWAIT"});
    std::filesystem::copy_file(song, drive_c / "canon2.scr");
    std::vector<std::string> commands = {"SCRPLAY > OUT.TXT"};
    for (const std::string& line : record_errorlevel("EL.TXT")) commands.push_back(line);
    commands.push_back("TICKWAIT " + std::to_string(foreground_ticks) + " > TICKS.TXT");
    std::filesystem::path raw = drive_c.parent_path() / ("example_" + name + ".raw");
    DosboxSession session{drive_c, commands, raw, 60};
    session.paced_capture = true;
    outcome = run_dosbox(session);
    if (!outcome.finished) return true;
    capture = load_raw_stereo(raw);
    return !lost_blocks(capture, host);
  });
  ASSERT_TRUE(outcome.finished) << outcome.message;
  ASSERT_FALSE(lost_blocks(capture, host)) << "DOSBox fell behind: the capture has gaps";
  EXPECT_EQ(read_text(drive_c / "OUT.TXT"), "");
  EXPECT_EQ(trimmed(read_text(drive_c / "EL.TXT")), "0");
  ASSERT_EQ(report_numbers(read_text(drive_c / "TICKS.TXT"), "ticks").size(), 2u);
  // The same song a tick out of step scores about 0.6, another song 0.15.
  EXPECT_GT(note_correlation(host, capture, compared_seconds), 0.85);
}

INSTANTIATE_TEST_SUITE_P(Examples, ScrplayExample, ::testing::Values("canon.rol", "rhythm.rol"),
                         [](const auto& info) {
                           return std::filesystem::path(info.param).stem().string();
                         });

}  // namespace
#endif
