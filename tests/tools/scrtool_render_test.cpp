// scrtool render from the command line: usage errors and files that cannot
// be read or written end with a message and status 2, songs the player
// cannot load with status 1; a good run writes its file (or standard
// output) and prints nothing, and on a terminal a progress bar runs to 100%.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/support/run_program.h"
#include "tests/support/sound_reader.h"
#include "tests/support/test_songs.h"

namespace {

using namespace audio_test;

using test_support::RunResult;

// Runs scrtool render with the arguments in `dir`, on pipes or on a
// terminal.
RunResult run_render(const TempDir& dir, const std::vector<std::string>& args,
                     bool terminal = false) {
  // Relative names in the arguments mean files in `dir`. A program that did not start at all is
  // reported here, so the callers need to judge only its status and output.
  std::vector<std::string> words{"render"};
  words.insert(words.end(), args.begin(), args.end());
  test_support::RunOptions options;
  options.folder = dir.path();
  options.terminal = terminal;
  const RunResult r = test_support::run_program(SCRTOOL_PATH, words, options);
  EXPECT_TRUE(r.started) << r.error;
  return r;
}

// One note of 3 ticks on voice 0 in melodic mode, with the end at tick 4. The tests that need
// sound of a set length ask for it by --seconds or --loops.
Bytes short_song() {
  return song_image(0, {sine_instrument()},
                    {ev_instrument(0, 0), ev_note(0, 69, 3), ev_wait(4), ev_end()});
}

// One command line that has to fail; the message is a part of standard error, not the whole of it.
struct ArgumentCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  const char* message;
};

class RenderCommandErrorTest : public ::testing::TestWithParam<ArgumentCase> {};

// The three songs are made anew for each case, so a case consists of its arguments alone. A
// refusal prints nothing on standard output, leaves neither out.wav nor out.vgm behind and does
// not touch the song.
TEST_P(RenderCommandErrorTest, EndsWithAStatusAndAMessage) {
  TempDir dir;
  write_bytes(dir.file("song.scr"), short_song());
  write_bytes(dir.file("empty.scr"), {});
  write_bytes(dir.file("past_the_bound.scr"), Bytes(65537, 0));
  const RunResult r = run_render(dir, GetParam().args);
  EXPECT_EQ(r.status, GetParam().status) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("scrtool render: ", 0), 0u) << r.err;
  EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir.file("out.wav")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("out.vgm")));
  // Matters most to out_is_the_song, where ./song.scr is another spelling of the input: opening it
  // for writing would empty the song before it was read.
  EXPECT_EQ(read_bytes(dir.file("song.scr")), short_song());
}

const std::string SONG = "song.scr";

// Only empty_song ends with 1, since that file was read and judged; the rest are bad command lines
// or files that cannot be read or written. 0.00001 s at 44100 Hz is 0.44 of a sample, so it rounds
// to none. Voices 9 and 10 are legal in a list, but the song is melodic and has 0 to 8, so that
// solo leaves nothing to write. On /dev/full opening works and each write fails for want of space;
// it has no extension, hence --type.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderCommandErrorTest,
    ::testing::Values(
        ArgumentCase{"nothing", {}, 2, "expects FILE OUT, got 0 operands"},
        ArgumentCase{"no_out", {SONG}, 2, "got 1 operand"},
        ArgumentCase{"three_files", {SONG, "out.wav", "more.wav"}, 2, "got 3 operands"},
        ArgumentCase{"unknown_option", {SONG, "out.wav", "--loud"}, 2, "unknown option '--loud'"},
        ArgumentCase{"seconds_missing", {SONG, "out.wav", "--seconds"}, 2, "needs a value"},
        ArgumentCase{"seconds_not_a_number", {SONG, "out.wav", "--seconds", "ten"}, 2, "--seconds"},
        ArgumentCase{"seconds_zero", {SONG, "out.wav", "--seconds", "0"}, 2, "--seconds"},
        ArgumentCase{"seconds_exponent", {SONG, "out.wav", "--seconds", "1e-300"}, 2, "--seconds"},
        ArgumentCase{"seconds_hex", {SONG, "out.wav", "--seconds", "0x10"}, 2, "--seconds"},
        ArgumentCase{"seconds_blank", {SONG, "out.wav", "--seconds", " 5"}, 2, "--seconds"},
        ArgumentCase{"seconds_too_many", {SONG, "out.wav", "--seconds", "90000"}, 2, "--seconds"},
        ArgumentCase{"seconds_round_to_none",
                     {SONG, "out.wav", "--seconds=0.00001"},
                     2,
                     "rounds to no samples at 44100 Hz"},
        ArgumentCase{
            "seconds_and_loops", {SONG, "out.wav", "--seconds=2", "--loops=2"}, 2, "not both"},
        ArgumentCase{"loops_zero", {SONG, "out.wav", "--loops", "0"}, 2, "--loops"},
        ArgumentCase{"loops_too_many", {SONG, "out.wav", "--loops", "10001"}, 2, "--loops"},
        ArgumentCase{"fade_past_the_end",
                     {SONG, "out.wav", "--seconds=2", "--fade=3"},
                     2,
                     "the fade is longer than the rendering"},
        ArgumentCase{"rate_fraction", {SONG, "out.wav", "--rate", "44100.5"}, 2, "--rate"},
        ArgumentCase{"rate_too_high", {SONG, "out.wav", "--rate", "1000000"}, 2, "--rate"},
        ArgumentCase{"rate_for_vgm",
                     {SONG, "out.vgm", "--rate", "22050"},
                     2,
                     "--rate does not apply to VGM output"},
        ArgumentCase{"fade_for_vgm",
                     {SONG, "out.vgm", "--fade", "1"},
                     2,
                     "--fade does not apply to VGM output"},
        ArgumentCase{
            "dac_for_vgm", {SONG, "out.vgm", "--dac"}, 2, "--dac does not apply to VGM output"},
        ArgumentCase{"mute_for_vgm",
                     {SONG, "out.vgm", "--mute", "1"},
                     2,
                     "--mute and --solo do not apply to VGM output"},
        ArgumentCase{"solo_for_vgm",
                     {SONG, "out.vgm", "--solo=0"},
                     2,
                     "--mute and --solo do not apply to VGM output"},
        ArgumentCase{
            "stems_for_vgm", {SONG, "out.vgm", "--stems"}, 2, "--stems do not apply to VGM output"},
        ArgumentCase{"stems_to_standard_output",
                     {SONG, "-", "--stems"},
                     2,
                     "--stems writes files named after OUT: not -"},
        ArgumentCase{"stems_of_voices_past_the_mode",
                     {SONG, "out.wav", "--stems", "--solo=9,10"},
                     2,
                     "every voice FILE has is muted (a melodic song has voices 0-8)"},
        ArgumentCase{
            "wrong_extension", {SONG, "out.mp3"}, 2, ".wav, .flac or .vgm, or give --type"},
        ArgumentCase{
            "unknown_type", {SONG, "-", "--type", "mp3"}, 2, "--type takes wav, flac or vgm"},
        ArgumentCase{"type_against_extension",
                     {SONG, "out.wav", "--type=flac"},
                     2,
                     "does not match the extension of out.wav"},
        ArgumentCase{"missing_song", {"none.scr", "out.wav"}, 2, "cannot open none.scr"},
        ArgumentCase{"song_is_a_folder", {".", "out.wav"}, 2, "cannot open .: Is a directory"},
        ArgumentCase{"empty_song",
                     {"empty.scr", "out.wav"},
                     1,
                     "scrtool render: empty.scr is empty: no player loads it"},
        ArgumentCase{"song_past_the_read_bound",
                     {"past_the_bound.scr", "out.wav"},
                     2,
                     "scrtool render: past_the_bound.scr is longer than 65536 bytes"},
        ArgumentCase{"out_is_the_song",
                     {SONG, "./song.scr", "--type=wav"},
                     2,
                     "OUT ./song.scr is FILE itself"},
        ArgumentCase{"folder_missing",
                     {SONG, "no/such/out.wav"},
                     2,
                     "cannot create no/such/out.wav: No such file or directory"},
        ArgumentCase{"full_disk_wav",
                     {SONG, "/dev/full", "--type=wav"},
                     2,
                     "cannot write /dev/full: No space left on device"},
        ArgumentCase{"full_disk_flac",
                     {SONG, "/dev/full", "--type=flac"},
                     2,
                     "cannot write /dev/full: No space left on device"},
        ArgumentCase{"full_disk_vgm",
                     {SONG, "/dev/full", "--type=vgm"},
                     2,
                     "cannot write /dev/full: No space left on device"}),
    test_support::CaseName());

struct VoiceListCase {
  const char* name;
  const char* list;
};

class VoiceListErrorTest : public ::testing::TestWithParam<VoiceListCase> {};

// Every list that is not numbers and rising ranges from 0 to 10, apart by
// commas, is refused with the one message, for --mute and --solo alike.
TEST_P(VoiceListErrorTest, IsRefusedByTheOption) {
  TempDir dir;
  write_bytes(dir.file("song.scr"), short_song());
  // The loop variable is a std::string although the list holds plain literals, so that the + below
  // joins text.
  for (const std::string option : {"--mute", "--solo"}) {
    // The list is joined to its option by "=", so that values such as -1 or nothing at all stay
    // the option's value and cannot be taken for a word of their own.
    const RunResult r = run_render(dir, {SONG, "out.wav", option + "=" + GetParam().list});
    EXPECT_EQ(r.status, 2);
    // Compares the complete message with its line break at the start of standard error; further
    // lines may follow it.
    EXPECT_EQ(r.err.rfind("scrtool render: " + option +
                              " takes a list of voices from 0 to 10: numbers and ranges apart "
                              "by commas, e.g. 1,3-5\n",
                          0),
              0u)
        << r.err;
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.wav")));
  }
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Lists, VoiceListErrorTest, ::testing::Values(
    VoiceListCase{"empty",            ""},
    VoiceListCase{"past_voice_10",    "11"},
    VoiceListCase{"range_past_10",    "3-12"},
    VoiceListCase{"negative",         "-1"},
    VoiceListCase{"falling_range",    "5-3"},
    VoiceListCase{"empty_item",       "1,,2"},
    VoiceListCase{"trailing_comma",   "1,"},
    VoiceListCase{"open_range",       "3-"},
    VoiceListCase{"two_dashes",       "1-2-3"},
    VoiceListCase{"blank",            "1, 2"},
    VoiceListCase{"word",             "bass"}),
    test_support::CaseName());
// clang-format on

// --stems writes a file per voice that sounds, named after OUT, and not
// OUT; -v names them and says what the shared operators share.
TEST(RenderCommand, StemsAreNamedAfterOut) {
  TempDir dir;
  // Mode 1 makes this a rhythm song, so it has voices 0 to 10, and voices 7 and 10 share a
  // channel.
  write_bytes(dir.file("drums.scr"),
              song_image(1, {sine_instrument()},
                         {ev_instrument(0, 0), ev_note(0, 69, 3), ev_wait(4), ev_end()}));
  // The solo list gives 0, 1, 2 and 7, and the mute then takes out 1, which leaves 0, 2 and 7.
  // Only voice 0 has a note: voices 2 and 7 get their files all the same.
  const RunResult r =
      run_render(dir, {"-v", "--stems", "--solo=0-2,7", "--mute=1", "drums.scr", "out.flac"});
  EXPECT_EQ(r.status, 0) << r.err;
  // Reading the rate back shows that each stem is a whole sound file, at the default rate, and not
  // just a name in the folder.
  for (const char* name : {"out-voice0.flac", "out-voice2.flac", "out-voice7.flac"})
    EXPECT_EQ(read_sound(dir.file(name)).rate, 44100) << name;
  for (const char* name : {"out.flac", "out-voice1.flac", "out-voice3.flac"})
    EXPECT_FALSE(std::filesystem::exists(dir.file(name))) << name;
  // The remark on shared operators has a point here, as voice 7 sounds while voice 10, the other
  // half of its channel, is muted.
  EXPECT_NE(r.err.find("scrtool render: voices: 0,2,7 sound, 1,3-6,8-10 muted\n"
                       "scrtool render: shared operators: in rhythm mode the snare drum (7) "
                       "and the hi-hat (10) are the two operators of channel 7"),
            std::string::npos)
      << r.err;
  EXPECT_NE(r.err.find("scrtool render: stems: out-voice0.flac, out-voice2.flac, "
                       "out-voice7.flac\n"),
            std::string::npos)
      << r.err;
}

TEST(RenderCommand, WritesEachKindQuietly) {
  TempDir dir;
  write_bytes(dir.file("song.scr"), short_song());
  for (const char* out : {"out.wav", "out.flac", "out.vgm"}) {
    // VGM output refuses --rate, as the case rate_for_vgm shows, so its run goes without the
    // option.
    const bool vgm = std::string(out) == "out.vgm";
    const RunResult r =
        run_render(dir, vgm ? std::vector<std::string>{"song.scr", out}
                            : std::vector<std::string>{"song.scr", out, "--rate=22050"});
    EXPECT_EQ(r.status, 0) << out << ": " << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "") << "no progress bar when standard error is not a terminal";
    // A WAV header alone takes 44 bytes, so a file past 100 holds more than that.
    EXPECT_GT(std::filesystem::file_size(dir.file(out)), 100u) << out;
  }
}

// "-" writes the same bytes to standard output (a pipe here, so spooled)
// as to a file, and two renderings of a song are the same bytes.
TEST(RenderCommand, StandardOutputAndRepeatedRunsGiveTheSameBytes) {
  TempDir dir;
  write_bytes(dir.file("song.scr"), short_song());
  for (const char* type : {"wav", "flac", "vgm"}) {
    const std::string file = std::string("out.") + type;
    ASSERT_EQ(run_render(dir, {"song.scr", file, "--loops=2"}).status, 0) << type;
    const Bytes first = read_bytes(dir.file(file));
    // Writes over the first file, whose bytes are already kept in `first`. A time stamp or other
    // changing data in the output would show as a difference here.
    ASSERT_EQ(run_render(dir, {"song.scr", file, "--loops=2"}).status, 0) << type;
    EXPECT_EQ(read_bytes(dir.file(file)), first) << type;
    // "-" has no extension to tell the kind of output, so --type has to name it.
    const RunResult piped = run_render(dir, {"--loops=2", "--type", type, "song.scr", "-"});
    EXPECT_EQ(piped.status, 0) << piped.err;
    // The output is binary, so the expected string is built from iterators: a zero byte inside
    // does not cut it short.
    EXPECT_EQ(piped.out, std::string(first.begin(), first.end())) << type;
  }
  // "-" alone is standard output as WAV, as draw's is SVG.
  const Bytes wav = read_bytes(dir.file("out.wav"));
  // The same song and loops as the file that the loop above left in out.wav, so the two can be
  // compared directly.
  const RunResult plain = run_render(dir, {"--loops=2", "song.scr", "-"});
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out, std::string(wav.begin(), wav.end()));
}

// Sound bytes would only garble a terminal, so the run is refused as a usage error. On a terminal
// the message is read from r.out too, and "RIFF", the start of a WAV file, must not be among the
// text.
TEST(RenderCommand, WritesNoSoundToATerminal) {
  TempDir dir;
  write_bytes(dir.file("song.scr"), short_song());
  const RunResult r = run_render(dir, {"song.scr", "-", "--type=wav"}, true);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("standard output is a terminal"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("RIFF"), std::string::npos);
}

// The bar is redrawn by the wall clock, a few times a second, however
// much song time a second renders (10 minutes here: thousands of redraws
// when it followed the song's tenths of a second).
TEST(RenderCommand, DrawsAProgressBarOnATerminal) {
  TempDir dir;
  write_bytes(dir.file("song.scr"), short_song());
  // The time is taken around the whole run, start-up included, so a slow machine is allowed more
  // redraws and the limit below holds at any speed.
  const auto started = std::chrono::steady_clock::now();
  const RunResult r =
      run_render(dir, {"song.scr", "out.wav", "--seconds", "600", "--rate=native"}, true);
  const double took =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  const std::string& screen = r.out;
  EXPECT_EQ(r.status, 0) << screen;
  EXPECT_NE(screen.find("\r["), std::string::npos) << screen;
  EXPECT_NE(screen.find("100%  600.0 s of 600.0 s"), std::string::npos) << screen;
  const auto redraws = std::count(screen.begin(), screen.end(), '\r');
  // Each redraw starts with a carriage return. The limit is 8 for each second of wall-clock time
  // and 2 more: a run of 1 s may hold 10, whereas a bar that followed tenths of a second of song
  // would need 6000.
  EXPECT_LE(double(redraws), 2 + took * 4 * 2) << "in " << took << " s";
}

TEST(RenderCommand, QuietShowsNoBarAndVerboseTheSettings) {
  TempDir dir;
  write_bytes(dir.file("song.scr"), short_song());
  // On a terminal, where a bar would otherwise be drawn, so the empty output is owed to -q.
  const RunResult quiet = run_render(dir, {"-q", "song.scr", "out.wav", "--seconds", "20"}, true);
  EXPECT_EQ(quiet.status, 0) << quiet.out;
  EXPECT_EQ(quiet.out, "") << "no bar with -q, on a terminal too";

  const RunResult verbose =
      run_render(dir, {"song.scr", "out.wav", "--loops=2", "--rate=native", "--fade=1", "-v"});
  EXPECT_EQ(verbose.status, 0) << verbose.err;
  // The text is compared whole, so an added, dropped or reordered line fails here. The chip's rate
  // is its crystal of 14318180 Hz divided by 288, which rounds to 49716. The title is the file's
  // name without its extension.
  EXPECT_EQ(verbose.err,
            "scrtool render: input: song.scr, a song\n"
            "scrtool render: output: out.wav, WAV at 49716 Hz (the chip's own rate)\n"
            "scrtool render: length: 2 passes, loop gap included\n"
            "scrtool render: fade: 1 s\n"
            "scrtool render: DAC rounding: off\n"
            "scrtool render: voices: all sound\n"
            "scrtool render: title: song\n");
  // The VGM itself goes to standard output, so the settings have to stay on standard error. Fade,
  // DAC rounding and voices have no line, as those options do not apply to VGM output.
  const RunResult vgm = run_render(dir, {"song.scr", "-", "--type=vgm", "--verbose"});
  EXPECT_EQ(vgm.status, 0) << vgm.err;
  EXPECT_EQ(vgm.err,
            "scrtool render: input: song.scr, a song\n"
            "scrtool render: output: standard output, VGM (the chip's register writes)\n"
            "scrtool render: length: 1 pass, loop gap included\n"
            "scrtool render: title: song\n");
  // Makes the input of the next run: render reads VGM files as well as songs.
  ASSERT_EQ(run_render(dir, {"song.scr", "made.vgm"}).status, 0);
  const RunResult played = run_render(dir, {"-v", "made.vgm", "made.flac", "--loops=3"});
  EXPECT_EQ(played.status, 0) << played.err;
  // For a VGM file --loops counts its looped part and not passes of a song, and the wording
  // changes with it. Without --rate and --fade the defaults show, 44100 Hz and none.
  EXPECT_EQ(played.err,
            "scrtool render: input: made.vgm, a VGM file\n"
            "scrtool render: output: made.flac, FLAC at 44100 Hz\n"
            "scrtool render: length: the looped part 3 times\n"
            "scrtool render: fade: none\n"
            "scrtool render: DAC rounding: off\n"
            "scrtool render: voices: all sound\n"
            "scrtool render: title: made\n");
}

}  // namespace
