// A score read and written unedited gives its own bytes: the examples,
// a score whose skipped parts all carry content, and every score of the
// fuzz corpus that rolconv's index accepts. A score rolconv rejects is
// not read.
#include <gtest/gtest.h>

#include <filesystem>

#include "converter/converter_core.h"
#include "examples/notation.h"
#include "scoremodel/rol_score.h"
#include "tests/support/files.h"
#include "tools/rolwriter/rolwriter.h"

namespace {

using scoremodel::read_score;
using scoremodel::write_score;

std::vector<uint8_t> round_trip(const std::vector<uint8_t>& bytes, std::string* why) {
  scoremodel::Score s;
  if (!read_score(bytes.data(), bytes.size(), &s, why)) return {};
  return write_score(s);
}

TEST(ScoreRoundTrip, TheExamplesComeBackByteForByte) {
  for (const rolwriter::Score& table : {examples::canon_score(), examples::rhythm_score()}) {
    const std::vector<uint8_t> bytes = rolwriter::write_score(table);
    std::string why;
    EXPECT_EQ(round_trip(bytes, &why), bytes) << why;
  }
}

// Text fields, floats that are no number, a trailer after the last voice
// and a voice whose durations overshoot its tick total.
TEST(ScoreRoundTrip, EveryPartConversionStepsOverIsKept) {
  scoremodel::Score s;
  for (size_t i = 0; i < s.header.size(); ++i) s.header[i] = static_cast<uint8_t>(i * 7 + 3);
  s.header[ROL_MODE_BYTE] = 0;
  s.tempos = {scoremodel::LevelEvent::at(0, 1.5f), scoremodel::LevelEvent::at(8, 0.25f)};
  s.tempos[1].value = {0xFF, 0xFF, 0xFF, 0x7F};
  for (size_t v = 0; v < s.voices.size(); ++v) {
    scoremodel::Voice& voice = s.voices[v];
    voice.note_title.fill(static_cast<uint8_t>('a' + v));
    voice.instrument_title.fill(static_cast<uint8_t>('A' + v));
    voice.volume_title[0] = 'V';
    voice.pitch_title[14] = 'P';
    voice.note_ticks = 10;
    voice.notes = {{60, 4}, {0, 4}, {62, 4}};
    scoremodel::InstrumentEvent e;
    e.tick = 0;
    e.name = {'P', 'I', 'A', 'N', 'O'};
    e.tail = {1, 2, 3};
    voice.instruments = {e};
    voice.volumes = {scoremodel::LevelEvent::at(2, 0.5f)};
    voice.pitches = {scoremodel::LevelEvent::at(3, 1.0f), scoremodel::LevelEvent::at(5, 2.0f)};
  }
  s.trailer = {9, 8, 7};
  const std::vector<uint8_t> bytes = write_score(s);
  scoremodel::Score back;
  std::string why;
  ASSERT_TRUE(read_score(bytes.data(), bytes.size(), &back, &why)) << why;
  EXPECT_EQ(write_score(back), bytes);
  EXPECT_EQ(back.voices[10].pitches[1].factor(), 2.0f);
  EXPECT_EQ(back.voices[4].instruments[0].name_text(), "PIANO");
  EXPECT_EQ(back.trailer, s.trailer);
  EXPECT_EQ(scoremodel::count_offsets(back).size, bytes.size());
}

TEST(ScoreRoundTrip, TheCorpusScoresRolconvIndexesComeBack) {
  int valid = 0;
  for (const auto& entry : std::filesystem::directory_iterator(CONVERTER_CORPUS)) {
    const std::vector<uint8_t> input = test_support::read_bytes(entry.path());
    if (input.size() < 2) continue;
    const size_t length = std::min<size_t>(input[0] | (input[1] << 8), input.size() - 2);
    const std::vector<uint8_t> bytes(input.begin() + 2,
                                     input.begin() + 2 + static_cast<ptrdiff_t>(length));
    scoremodel::Score s;
    std::string why;
    if (!read_score(bytes.data(), bytes.size(), &s, &why)) continue;
    ++valid;
    EXPECT_EQ(write_score(s), bytes) << entry.path();
  }
  EXPECT_GT(valid, 0) << "the corpus holds valid scores";
}

// The reader takes what rolconv takes: a score rolconv fails to index is
// refused with a reason, one it indexes is read.
TEST(ScoreRead, RefusesWhatRolconvCannotIndex) {
  struct Case {
    const char* name;
    std::function<void(rolwriter::Score&)> change;
    size_t cut;  // bytes cut off the end
    bool reads;
  };
  const Case cases[] = {
      {"plain", [](rolwriter::Score&) {}, 0, true},
      {"negative instrument count", [](rolwriter::Score& s) { s.voices[2].instrument_count = -1; },
       0, false},
      {"count past the end", [](rolwriter::Score& s) { s.voices[10].instrument_count = 200; }, 0,
       false},
      {"negative tempo count", [](rolwriter::Score& s) { s.tempo_events = -1; }, 0, false},
      {"cut in the last section", [](rolwriter::Score&) {}, 1, false},
  };
  for (const Case& c : cases) {
    rolwriter::Score table;
    table.voices[0].notes = {{60, 2}};
    c.change(table);
    std::vector<uint8_t> bytes = rolwriter::write_score(table);
    bytes.resize(bytes.size() - c.cut);
    scoremodel::Score s;
    std::string why;
    EXPECT_EQ(read_score(bytes.data(), bytes.size(), &s, &why), c.reads) << c.name;
    EXPECT_EQ(why.empty(), c.reads) << c.name;
    const std::vector<uint8_t> bank = rolwriter::write_bank(examples::example_bank());
    EXPECT_EQ(convert_in_memory(bytes.data(), bytes.size(), bank.data(), bank.size()).status == 0,
              c.reads)
        << c.name;
  }
}

}  // namespace
