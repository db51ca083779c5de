// What info says of a score and of a bank: the whole text of a small
// score (melodic mode, a voice it does not play, a name the bank lacks,
// tempo, volume and pitch events) and the fields of a bank's instrument
// as the converter writes them.
#include "scoremodel/summary.h"

#include <gtest/gtest.h>

#include <cstring>

#include "converter/converter_core.h"
#include "examples/notation.h"
#include "tools/rolwriter/rolwriter.h"

namespace {

scoremodel::Bank example_bank() {
  const std::vector<uint8_t> bytes = rolwriter::write_bank(examples::example_bank());
  scoremodel::Bank bank;
  std::string why;
  EXPECT_TRUE(bank.read(bytes.data(), bytes.size(), &why)) << why;
  return bank;
}

TEST(ScoreSummary, SaysWhatPlaysAndWhatConversionDrops) {
  rolwriter::Score table;
  table.voices[0].notes = {{60, 4}, {0, 2}, {62, 4}};
  table.voices[0].instruments = {{0, "PIANO"}, {6, "organ"}};
  table.voices[0].volume_events = 2;
  table.voices[9].notes = {{60, 20}};
  table.voices[9].pitch_events = 1;
  scoremodel::Score s = rolwriter::score_model(table);
  const float basic = 120.0f;
  std::memcpy(&s.header[scoremodel::ROL_BASIC_TEMPO], &basic, sizeof basic);
  s.tempos = {scoremodel::LevelEvent::at(8, 0.5f)};
  const scoremodel::Bank bank = example_bank();
  EXPECT_EQ(scoremodel::score_summary_text(s, &bank),
            "mode: melodic, voices 0-8\n"
            "notes: 2\n"
            "length: 10 ticks, 1.65 s at the player's 6.068 ticks a second\n"
            "instruments: PIANO organ (not in the bank)\n"
            "voices:\n"
            "  0: 2 notes, 10 ticks, PIANO from tick 0, organ from tick 6\n"
            "  9: 1 notes, 20 ticks (not played in melodic mode)\n"
            "dropped by conversion: basic tempo 120.00 beats a minute, 1 tempo events; tick 8 "
            "x0.50 = 60.00\n"
            "  voice 0: 2 volume and 0 pitch events\n"
            "  voice 9: 0 volume and 1 pitch events\n");
  const scoremodel::Json j = scoremodel::score_summary_json(s, nullptr);
  EXPECT_FALSE(j["instruments"][0].contains("in_bank")) << "no bank, no verdict";
  // Three timer interrupts of 786,432 cycles of the 14,318,180 Hz bus.
  EXPECT_DOUBLE_EQ(j["seconds"].get<double>(), 10 * 3 * 786432.0 / 14318180.0);
}

TEST(BankSummary, ListsEveryFieldAsTheSongCarriesIt) {
  const scoremodel::Bank bank = example_bank();
  const scoremodel::Json j = scoremodel::bank_summary_json(bank);
  ASSERT_EQ(j["instruments"].size(), examples::example_bank().entries.size());
  // The song file's record for PIANO, as rolconv writes it.
  rolwriter::Score s;
  s.voices[0].notes = {{60, 1}};
  s.voices[0].instruments = {{0, "PIANO"}};
  const std::vector<uint8_t> rol = rolwriter::write_score(s);
  const memory_conversion c =
      convert_in_memory(rol.data(), rol.size(), bank.bytes().data(), bank.bytes().size());
  ASSERT_EQ(c.status, 0);
  const scoremodel::Json& piano = j["instruments"][0];
  EXPECT_EQ(piano["name"], "PIANO");
  ASSERT_EQ(piano["fields"].size(), std::size(INSTRUMENT_FIELDS));
  for (const InstrumentField& f : INSTRUMENT_FIELDS)
    EXPECT_EQ(piano["fields"][f.name].get<int>(), c.song[SONG_INSTRUMENTS + f.byte]) << f.name;
  EXPECT_NE(scoremodel::bank_summary_text(bank).find("PIANO: mod_ksl="), std::string::npos);
}

}  // namespace
