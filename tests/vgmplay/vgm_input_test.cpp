// VGM files as scrtool's input, run as the real program: told by their
// start whatever their name (plain or gzip), refused with a message and
// the documented status when they cannot be opened, are too large, would
// take unbounded work, or are the output itself; and summarized by info.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/support/files.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"
#include "tests/vgmplay/vgm_fixture.h"

namespace {

using test_support::RunResult;
using vgm_test::gzipped;
using vgm_test::one_note;
using vgm_test::vgm_file;

// Runs scrtool as a child process inside a temporary folder and checks its exit status, its
// messages and the files it leaves. The refusal cases share one set of inputs, laid out afresh for
// each case, and differ in arguments, status and message. The other tests make their own inputs:
// one compares whole renders byte by byte, the info tests look for lines in the text and pass the
// JSON to jq. The arguments must not be empty, since the timeout message reads the first one.
RunResult scrtool(const test_support::TempDir& dir, const std::vector<std::string>& args) {
  test_support::RunOptions options;
  options.folder = dir.path();
  // A FIFO or a device must be refused at once, never waited on.
  options.timeout_seconds = 30;
  const RunResult r = test_support::run_program(SCRTOOL_PATH, args, options);
  EXPECT_TRUE(r.started) << r.error;
  EXPECT_FALSE(r.timed_out) << "scrtool " << args[0] << " hangs";
  return r;
}

// 70 MiB of zeros in a gzip stream of some 70 kB: more than any VGM read.
const std::vector<uint8_t>& gzip_bomb() {
  // Packed on first use and kept for the life of the process, because lay_out_inputs asks for it
  // in every case. 70 MiB is 73,400,320 bytes, above the 67,108,864 named in the expected message.
  static const std::vector<uint8_t> bomb = gzipped(std::vector<uint8_t>(70u << 20, 0));
  return bomb;
}

// The files every case may use, in `dir`.
void lay_out_inputs(const test_support::TempDir& dir) {
  namespace fs = std::filesystem;
  // This must stay the same note that SaysWhyWithItsStatus compares good.vgm with after each run.
  const std::vector<uint8_t> good = one_note(4410);
  test_support::write_bytes(dir.file("good.vgm"), good);
  fs::create_directory(dir.file("folder.vgm"));
  // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here. A
  // failed ASSERT leaves only this function, not the test that called it.
  ASSERT_EQ(::mkfifo(dir.file("fifo.vgm").c_str(), 0600), 0);
  // The name looks like a plain VGM file, but the link leads to a device that never reaches an end
  // of file.
  fs::create_symlink("/dev/zero", dir.file("zero.vgm"));
  // Past the bound, sparse: refused by its size, never read.
  test_support::write_bytes(dir.file("big.vgm"), good);
  // One byte past the limit: 67,108,864 + 1. Growing the file keeps the good header at its start,
  // so only the size can be the reason to refuse it.
  fs::resize_file(dir.file("big.vgm"), (uint64_t{64} << 20) + 1);
  test_support::write_bytes(dir.file("bomb.vgz"), gzip_bomb());
  // The gzip header takes 10 bytes, so the first 20 hold a valid start and some deflate data but
  // neither its end nor the trailer.
  const std::vector<uint8_t> packed = gzipped(good);
  test_support::write_bytes(dir.file("cut.vgz"),
                            std::vector<uint8_t>(packed.begin(), packed.begin() + 20));
  // A complete 10-byte gzip header, then 0xFF: its low three bits announce a last block of the
  // reserved type 3, which no inflater accepts.
  test_support::write_bytes(dir.file("damaged.vgz"), {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 3, 0xFF});
  test_support::write_bytes(dir.file("packed-text.gz"), gzipped({'h', 'e', 'l', 'l', 'o'}));
  // 200 writes in one sample, looped: 2,000,000 writes for 0.2 s of sound.
  std::vector<uint8_t> storm;
  for (int i = 0; i < 200; ++i) storm.insert(storm.end(), {0x5A, 0xA0, uint8_t(i)});
  storm.insert(storm.end(), {0x70, 0x66});
  // The loop offset 0x80 is the first command, so all 200 writes come again on each pass.
  test_support::write_bytes(dir.file("storm.vgm"), vgm_file(storm, 3579545, 0x80));
  // 'J' is 74, the rhythm flag quoted in the message of neither_vgm_nor_song.
  test_support::write_bytes(dir.file("junk.bin"), {'J', 'U', 'N', 'K', 0, 1, 2, 3});
  // A relative link target is resolved from the link's own folder, so this is good.vgm in the same
  // directory.
  fs::create_symlink("good.vgm", dir.file("link.wav"));
  // A hard link has a path of its own with nothing to resolve; only the file's identity (device
  // and inode) shows that it is the input.
  fs::create_hard_link(dir.file("good.vgm"), dir.file("hard.wav"));
}

// One command line and the refusal it must meet. In the table status 2 goes with the command line
// and with files that cannot be opened or created, status 1 with input that was opened but is not
// acceptable for the command.
struct RefusalCase {
  const char* name;
  std::vector<std::string> args;
  int status;
  // Searched for anywhere in stderr, so a case may give just the telling part.
  const char* message;
};

class VgmInputRefusal : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(VgmInputRefusal, SaysWhyWithItsStatus) {
  const RefusalCase& c = GetParam();
  test_support::TempDir dir;
  lay_out_inputs(dir);
  const RunResult r = scrtool(dir, c.args);
  EXPECT_EQ(r.status, c.status) << r.err;
  EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(dir.file("out.wav")));
  // Matters most for link.wav and hard.wav: opening either for writing would truncate the input
  // before it was read.
  EXPECT_EQ(test_support::read_bytes(dir.file("good.vgm")), one_note(4410));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Cases, VgmInputRefusal,
    ::testing::Values(
        RefusalCase{"missing", {"render", "none.vgm", "out.wav"}, 2, "cannot open none.vgm: No such file or directory"},
        RefusalCase{"folder", {"render", "folder.vgm", "out.wav"}, 2, "cannot open folder.vgm: Is a directory"},
        RefusalCase{"fifo", {"render", "fifo.vgm", "out.wav"}, 2, "fifo.vgm is not a regular file"},
        RefusalCase{"device", {"render", "zero.vgm", "out.wav"}, 2, "zero.vgm is not a regular file"},
        RefusalCase{"info_of_a_fifo", {"info", "fifo.vgm"}, 2, "fifo.vgm is not a regular file"},
        RefusalCase{"output_not_writable", {"render", "good.vgm", "no/such/out.wav"}, 2, "cannot create no/such/out.wav"},
        RefusalCase{"output_a_symlink_to_it", {"render", "good.vgm", "link.wav"}, 2, "OUT link.wav is FILE itself"},
        RefusalCase{"output_a_hard_link_to_it", {"render", "good.vgm", "hard.wav"}, 2, "OUT hard.wav is FILE itself"},
        RefusalCase{"too_large", {"render", "big.vgm", "out.wav"}, 2, "scrtool render: big.vgm is larger than 64 MiB, the most"},
        RefusalCase{"decompresses_too_far", {"render", "bomb.vgz", "out.wav"}, 1, "decompresses to more than 67108864 bytes"},
        RefusalCase{"gzip_cut_short", {"render", "cut.vgz", "out.wav"}, 1, "the gzip data ends early"},
        RefusalCase{"gzip_damaged", {"render", "damaged.vgz", "out.wav"}, 1, "damaged gzip data"},
        RefusalCase{"gzip_of_no_vgm", {"render", "packed-text.gz", "out.wav"}, 1, "not a VGM file"},
        RefusalCase{"unbounded_work", {"render", "storm.vgm", "out.wav", "--loops", "10000"}, 1, "2000000 register writes in"},
        RefusalCase{"neither_vgm_nor_song", {"render", "junk.bin", "out.wav"}, 1, "neither a VGM file nor a song: invalid at offset 0: rhythm flag 74"},
        RefusalCase{"to_vgm", {"render", "good.vgm", "out.vgm"}, 2, "a VGM file renders to .wav or .flac only"},
        RefusalCase{"drawn", {"draw", "good.vgm", "out.svg"}, 1, "good.vgm is a VGM file, not a song"},
        RefusalCase{"traced", {"trace", "good.vgm"}, 1, "good.vgm is a VGM file, not a song"},
        RefusalCase{"seconds", {"render", "good.vgm", "out.wav", "--seconds", "2"}, 2, "--seconds and --fade do not apply"}),
    test_support::CaseName());
// clang-format on

// The same stream plain, under another name and gzipped renders to the
// same bytes: the input is told by what it starts with.
TEST(VgmInput, IsToldByItsStartWhateverItsName) {
  test_support::TempDir dir;
  test_support::write_bytes(dir.file("tune.vgm"), one_note(44100));
  test_support::write_bytes(dir.file("tune.dat"), one_note(44100));
  test_support::write_bytes(dir.file("tune.vgz"), gzipped(one_note(44100)));
  std::vector<uint8_t> first;
  for (const char* in : {"tune.vgm", "tune.dat", "tune.vgz"}) {
    const RunResult r = scrtool(dir, {"render", in, "out.wav", "--rate", "22050"});
    ASSERT_EQ(r.status, 0) << in << ": " << r.err;
    const std::vector<uint8_t> wav = test_support::read_bytes(dir.file("out.wav"));
    // The first render becomes the reference, so its own comparison is trivial and the next two do
    // the work. out.wav is overwritten on each round and must be read before the next run.
    if (first.empty()) first = wav;
    EXPECT_EQ(wav, first) << in;
  }
  // Keeps three equally empty files from passing: 22,050 samples of 2 bytes are 44,100 bytes, and
  // the WAV header comes on top.
  EXPECT_GT(first.size(), 44100u) << "a second at 22,050 Hz, 16-bit";
}

// Our own render of a song, gzipped, as info shows it: the header's chip
// and clock, the loop, the writes, the tag, and that render plays it.
TEST(VgmInfo, SummarizesChipLengthLoopWritesAndTags) {
  test_support::TempDir dir;
  ASSERT_EQ(scrtool(dir, {"render", CANON_SONG, "canon.vgm", "--title", "Canon"}).status, 0);
  const std::vector<uint8_t> vgm = test_support::read_bytes(dir.file("canon.vgm"));
  // Reads a little-endian header word, so the expected numbers come from the file itself: 0x18
  // holds the total samples, 0x20 the samples in the loop.
  auto word = [&](size_t at) {
    return uint32_t(vgm[at]) | uint32_t(vgm[at + 1]) << 8 | uint32_t(vgm[at + 2]) << 16 |
           uint32_t(vgm[at + 3]) << 24;
  };
  test_support::write_bytes(dir.file("canon.vgz"), gzipped(vgm));

  const RunResult text = scrtool(dir, {"info", "canon.vgz"});
  EXPECT_EQ(text.status, 0) << text.err;
  // Each line is searched for on its own, so their order is not checked. The loop runs to the end
  // of the file, hence its start is the total less the loop's length.
  for (const std::string& line :
       {std::string("(gzip, ") + std::to_string(vgm.size()) + " bytes unpacked)\n",
        std::string("format: VGM version 1.51\n"), std::string("chip: YM3812 at 3579545 Hz\n"),
        "length: " + std::to_string(word(0x18)) + " samples, ",
        "loop: from sample " + std::to_string(word(0x18) - word(0x20)) + ", " +
            std::to_string(word(0x20)) + " samples, ",
        std::string("title: Canon\n"), std::string("system: IBM PC\n"),
        std::string("made_by: scrtool\n"), std::string("render: plays it, ")}) {
    EXPECT_NE(text.out.find(line), std::string::npos) << line << "\n" << text.out;
  }

  const RunResult json = scrtool(dir, {"info", "--json", "canon.vgz"});
  EXPECT_EQ(json.status, 0) << json.err;
  test_support::RunOptions feed;
  feed.input = json.out;
  const std::string filter =
      ".format == \"vgm\" and .compressed and .chip == \"YM3812\" and .clock == 3579545"
      " and .length.samples == " +
      std::to_string(word(0x18)) + " and .loop.samples == " + std::to_string(word(0x20)) +
      " and .writes > .loop_writes and .loop_writes > 0 and .tags.title == \"Canon\""
      " and .tags.notes == \"YM3812\" and .renders and .refused == null";
  // The filter joins its conditions with and, so jq prints a single true or false. jq must be on
  // the PATH; the started check below reports when it is not.
  const RunResult jq = test_support::run_program("jq", {"-e", filter}, feed);
  ASSERT_TRUE(jq.started) << jq.error;
  EXPECT_EQ(jq.out, "true\n") << json.out;
}

// A GD3 tag of eleven texts (UTF-16LE, each ended by a 0), the title first.
std::vector<uint8_t> gd3_tag(const std::u16string& title) {
  std::vector<uint8_t> texts;
  for (int field = 0; field < 11; ++field) {
    for (char16_t c : field == 0 ? title + u'\0' : std::u16string(1, u'\0'))
      texts.insert(texts.end(), {uint8_t(c & 0xFF), uint8_t(c >> 8)});
  }
  std::vector<uint8_t> tag = {'G', 'd', '3', ' ', 0, 1, 0, 0};
  for (int i = 0; i < 4; ++i) tag.push_back(uint8_t(texts.size() >> (8 * i)));
  tag.insert(tag.end(), texts.begin(), texts.end());
  return tag;
}

// A tag's control characters (ESC, a C1 CSI, a newline that would forge a
// line of info's own) reach the terminal escaped; the JSON keeps the text,
// escaped as JSON escapes it.
TEST(VgmInfo, ShowsControlCharactersOfTagsEscaped) {
  test_support::TempDir dir;
  const std::u16string title =
      u"a\x1b[31mb\x9b"
      u"2J\nrender: plays it";
  test_support::write_bytes(dir.file("tagged.vgm"),
                            vgm_file({0x66}, 3579545, 0, 0x151, gd3_tag(title)));
  const RunResult text = scrtool(dir, {"info", "tagged.vgm"});
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("title: a\\x1b[31mb\\u009b2J\\nrender: plays it\n"), std::string::npos)
      << text.out;
  EXPECT_EQ(text.out.find('\x1b'), std::string::npos);
  EXPECT_EQ(text.out.find("\xc2\x9b"), std::string::npos);
  const RunResult json = scrtool(dir, {"info", "--json", "tagged.vgm"});
  test_support::RunOptions feed;
  feed.input = json.out;
  const RunResult jq = test_support::run_program(
      "jq", {"-e", ".tags.title == \"a\\u001b[31mb\\u009b2J\\nrender: plays it\""}, feed);
  EXPECT_EQ(jq.out, "true\n") << json.out;
}

// What render refuses, info says, with status 1, in text and JSON alike.
TEST(VgmInfo, TellsWhatRenderWouldRefuse) {
  test_support::TempDir dir;
  test_support::write_bytes(dir.file("two.vgm"), vgm_file({0x66}, 3579545 | 0x40000000));
  const RunResult text = scrtool(dir, {"info", "two.vgm"});
  EXPECT_EQ(text.status, 1);
  EXPECT_NE(text.out.find("chip: YM3812 at 3579545 Hz, two of them\n"), std::string::npos)
      << text.out;
  EXPECT_NE(text.out.find("render: refuses it: the VGM file drives two YM3812s"), std::string::npos)
      << text.out;
  const RunResult json = scrtool(dir, {"info", "--json", "two.vgm"});
  EXPECT_EQ(json.status, 1);
  test_support::RunOptions feed;
  feed.input = json.out;
  const RunResult jq = test_support::run_program(
      "jq", {"-e", ".two_chips and (.renders | not) and (.refused | test(\"two YM3812s\"))"}, feed);
  EXPECT_EQ(jq.out, "true\n") << json.out;

  // Past the bound, judged by its size alone.
  test_support::write_bytes(dir.file("big.vgm"), one_note(10));
  std::filesystem::resize_file(dir.file("big.vgm"), (uint64_t{64} << 20) + 1);
  const RunResult big = scrtool(dir, {"info", "big.vgm"});
  EXPECT_EQ(big.status, 2) << "refused unread, as a file that cannot be read";
  EXPECT_NE(big.out.find("file: big.vgm, more than 67108864 bytes\nrender: refuses it: big.vgm is "
                         "larger than 64 MiB"),
            std::string::npos)
      << big.out;
}

}  // namespace
