// The song file check: each rule it can see broken, where, and the
// warnings about the player.
#include "songinput/song_check.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>

#include "tests/player/song_image.h"
#include "tests/support/case_name.h"

namespace {

// Runs the song checker over small hand-built songs and compares the rule it reports, and the byte
// offset, with a table. The images are put together from event helpers, so the expected offsets
// follow from the event sizes. The same table serves a second test, which asks that every listed
// rule has a text of its own and a row that breaks it. Warnings are tested apart, since they leave
// a song valid.
struct CheckCase {
  const char* name;
  Bytes image;
  songinput::song_check::Rule rule;  // Rule::none: valid
  size_t offset;
};

class SongCheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(SongCheckTest, NamesTheFirstRuleBrokenAndItsOffset) {
  const CheckCase& c = GetParam();
  // The EmptyFile row passes a size of 0, for which data() may be null.
  const songinput::song_check::Result r =
      songinput::song_check::check(c.image.data(), c.image.size());
  EXPECT_EQ(r.valid, c.rule == songinput::song_check::Rule::none);
  // The offset is compared only for broken songs, so the 0 in valid rows is a filler.
  if (!r.valid) {
    EXPECT_EQ(r.broken.rule, c.rule) << r.broken.what;
    EXPECT_EQ(r.broken.offset, c.offset) << r.broken.what;
    EXPECT_FALSE(r.broken.what.empty());
  }
}

// Must stay above the table: objects in one file are initialised in order, and the rows copy R
// while they are built.
const InstrumentRecord R = numbered_record(0);
using songinput::song_check::Rule;

// Offsets add up from a two-byte header, 28 bytes for each instrument, 5 for a note, 3 for a wait
// and 1 for the end. With no instrument the events start at 2, with one at 30, so in
// NoteBeforeInstrument the late instrument event is at 30 + 5 = 35. WaitBeforeEnd expects 2 + 5 +
// 3 = 10, the end event and not the wait. FirstBreachWins also holds a zero wait at 7 and an
// unknown code at 10, yet the voice at 2 is reported.
const CheckCase images[] = {
    CheckCase{"EmptyMelodicSong", {0, 0, 4}, Rule::none, 0},
    CheckCase{"EmptyRhythmSong", {1, 0, 4}, Rule::none, 0},
    CheckCase{"WorkedExample",
              song_image(0, {R},
                         {ev_instrument(0, 0), ev_note(0, 60, 4), ev_wait(2), ev_note(1, 67, 6),
                          ev_wait(2), ev_note(0, 62, 4), ev_end()}),
              Rule::none, 0},
    CheckCase{"LeadingWait", song_image(0, {}, {ev_wait(5), ev_note(0, 1, 1), ev_end()}),
              Rule::none, 0},
    CheckCase{"RhythmVoice10",
              song_image(1, {R}, {ev_instrument(10, 0), ev_note(10, 1, 1), ev_end()}), Rule::none,
              0},
    CheckCase{"EmptyFile", {}, Rule::rhythm_flag, 0},
    CheckCase{"RhythmFlag2", {2, 0, 4}, Rule::rhythm_flag, 0},
    CheckCase{"CutInsideHeader", {0}, Rule::layout, 1},
    CheckCase{"CutInsideTable", cut(song_image(0, {R}, {ev_end()}), 2), Rule::layout, 29},
    CheckCase{"NoEnd", song_image(0, {}, {ev_note(0, 1, 1)}), Rule::end_event, 7},
    CheckCase{"UnknownCode", song_image(0, {}, {ev_note(0, 1, 1), Bytes{1}, ev_end()}),
              Rule::event_code, 7},
    CheckCase{"EventCutShort", song_image(0, {}, {Bytes{0, 1, 2}}), Rule::whole_events, 2},
    CheckCase{"BytesAfterEnd", song_image(0, {}, {ev_end(), ev_end()}), Rule::layout, 3},
    CheckCase{"MelodicVoice9", song_image(0, {}, {ev_note(9, 1, 1), ev_end()}), Rule::voice_range,
              2},
    CheckCase{"RhythmVoice11", song_image(1, {R}, {ev_instrument(11, 0), ev_end()}),
              Rule::voice_range, 30},
    CheckCase{"IndexAtCount", song_image(0, {R}, {ev_instrument(0, 1), ev_end()}),
              Rule::instrument_index, 30},
    CheckCase{"VoicesDescending", song_image(0, {}, {ev_note(2, 1, 1), ev_note(1, 1, 1), ev_end()}),
              Rule::tick_order, 7},
    CheckCase{"NoteBeforeInstrument",
              song_image(0, {R}, {ev_note(0, 1, 1), ev_instrument(0, 0), ev_end()}),
              Rule::tick_order, 35},
    CheckCase{"TwoNotesOneVoice", song_image(0, {}, {ev_note(0, 1, 1), ev_note(0, 2, 1), ev_end()}),
              Rule::tick_order, 7},
    CheckCase{"SameVoiceNextTickIsFine",
              song_image(0, {}, {ev_note(3, 1, 1), ev_wait(1), ev_note(3, 2, 1), ev_end()}),
              Rule::none, 0},
    CheckCase{"WaitZero",
              song_image(0, {}, {ev_note(0, 1, 1), ev_wait(0), ev_note(0, 1, 1), ev_end()}),
              Rule::wait_range, 7},
    CheckCase{"Wait32768", song_image(0, {}, {ev_wait(32768), ev_note(0, 1, 1), ev_end()}),
              Rule::wait_range, 2},
    CheckCase{"WaitAfterWait",
              song_image(0, {}, {ev_wait(1), ev_wait(1), ev_note(0, 1, 1), ev_end()}),
              Rule::wait_after_wait, 5},
    CheckCase{"WaitBeforeEnd", song_image(0, {}, {ev_note(0, 1, 1), ev_wait(4), ev_end()}),
              Rule::wait_before_end, 10},
    CheckCase{"FirstBreachWins", song_image(0, {}, {ev_note(12, 1, 1), ev_wait(0), Bytes{9}}),
              Rule::voice_range, 2}};

INSTANTIATE_TEST_SUITE_P(Images, SongCheckTest, ::testing::ValuesIn(images),
                         test_support::CaseName());

// info and README name the rules by their texts: each says something of
// its own, and each can be broken (some image above breaks it).
TEST(SongCheckRules, EachHasItsOwnTextAndCanBeBroken) {
  std::set<std::string> texts;
  for (const Rule rule : songinput::song_check::RULES) {
    const std::string text = songinput::song_check::rule_text(rule);
    EXPECT_FALSE(text.empty());
    // insert gives false in second when the text is already in the set, which catches two rules
    // sharing one text.
    EXPECT_TRUE(texts.insert(text).second) << text;
    // A rule added to RULES fails here until a row in images breaks it.
    EXPECT_TRUE(std::any_of(std::begin(images), std::end(images), [rule](const CheckCase& c) {
      return c.rule == rule;
    })) << text;
  }
}

TEST(SongCheckWarnings, UnpitchedNoteAndOversizeAreWarningsOnly) {
  // Notes 108 and 255 each bring one warning, at the offset of their own event: the first at 2,
  // the second after a note and a wait, 2 + 5 + 3 = 10.
  Bytes image = song_image(0, {}, {ev_note(0, 108, 1), ev_wait(1), ev_note(1, 255, 1), ev_end()});
  songinput::song_check::Result r = songinput::song_check::check(image.data(), image.size());
  EXPECT_TRUE(r.valid);
  ASSERT_EQ(r.warnings.size(), 2u);
  EXPECT_EQ(r.warnings[0].offset, 2u);
  EXPECT_EQ(r.warnings[1].offset, 10u);

  std::vector<Bytes> events;
  // Each round adds 8 bytes, so 3800 rounds make 30400, just over the 30000 the warning names. The
  // wait puts each note on a new tick, as one voice may not play twice in the same one.
  for (int i = 0; i < 3800; ++i) {
    events.push_back(ev_note(0, 60, 1));
    events.push_back(ev_wait(1));
  }
  // A last note has to follow the loop, because a wait straight before the end would make the song
  // invalid.
  events.push_back(ev_note(0, 60, 1));
  events.push_back(ev_end());
  image = song_image(0, {}, events);
  ASSERT_GT(image.size(), 30000u);
  r = songinput::song_check::check(image.data(), image.size());
  EXPECT_TRUE(r.valid);
  ASSERT_EQ(r.warnings.size(), 1u);
  EXPECT_NE(r.warnings[0].what.find("30000"), std::string::npos);
}

}  // namespace
