// The example songs as MIDI files (as scrtool export writes them) import
// into scores whose songs the player performs note for note as the
// examples: every melodic note at its tick, with its pitch and length, and
// every drum stroke on its drum at its tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "converter/converter_core.h"
#include "examples/notation.h"
#include "midiimport/midi_import.h"
#include "tools/midiexport/midi_export.h"
#include "tools/songtimeline/song_timeline.h"

namespace {

const std::vector<uint8_t> kBank = rolwriter::write_bank(examples::example_bank());

std::vector<uint8_t> song_of(const std::vector<uint8_t>& rol) {
  const memory_conversion c = convert_in_memory(rol.data(), rol.size(), kBank.data(), kBank.size());
  EXPECT_EQ(c.status, 0) << c.printed;
  return c.song;
}

// Each note as (key-on tick, end tick, pitch or, for a drum, its voice).
using Heard = std::tuple<uint64_t, uint64_t, int>;

std::vector<Heard> heard(const std::vector<uint8_t>& song) {
  const songtimeline::Timeline t = songtimeline::build(song.data(), song.size(), 30, 1);
  std::vector<Heard> out;
  for (const songtimeline::Note& n : t.notes) {
    const bool drum = songtimeline::is_percussion(t, n.voice);
    out.emplace_back(n.on, n.off, drum ? -n.voice : n.note);
  }
  std::sort(out.begin(), out.end());
  return out;
}

class ExampleRoundTrip : public testing::TestWithParam<const char*> {};

TEST_P(ExampleRoundTrip, PlaysTheSameNotes) {
  const bool canon = std::string(GetParam()) == "canon";
  const std::vector<uint8_t> song =
      song_of(rolwriter::write_score(canon ? examples::canon_score() : examples::rhythm_score()));
  const std::vector<uint8_t> midi =
      midiexport::export_midi(songtimeline::build(song.data(), song.size(), 30, 1), GetParam());

  midiimport::MidiFile file;
  std::string why;
  ASSERT_TRUE(midiimport::read_midi(midi.data(), midi.size(), &file, &why)) << why;
  scoremodel::Score score;
  midiimport::ImportReport report;
  ASSERT_TRUE(midiimport::import_midi(file, {}, &score, &report, &why)) << why;
  for (const midiimport::Loss* loss : report.losses()) EXPECT_EQ(loss->count, 0u) << loss->what;
  EXPECT_EQ(report.rhythm, !canon);

  const std::vector<Heard> want = heard(song);
  const std::vector<Heard> got = heard(song_of(scoremodel::write_score(score)));
  EXPECT_GT(want.size(), 200u);
  EXPECT_EQ(got.size(), want.size());
  EXPECT_TRUE(got == want);
}

INSTANTIATE_TEST_SUITE_P(Examples, ExampleRoundTrip, testing::Values("canon", "rhythm"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
