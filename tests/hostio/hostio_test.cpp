// File names taken apart, one file by two names, bounded whole reads,
// UTF-8 made valid, and sizes as a person reads them.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hostio/byte_size.h"
#include "hostio/file_name.h"
#include "hostio/read_file.h"
#include "hostio/utf8.h"
#include "hostio/visible_text.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace {

// A decimal shows only when the size is no whole number of units: 30000 / 1024 = 29.297 gives
// "29.3 KiB", while 65536 / 1024 is exactly 64. One byte over 64 MiB therefore reads "64.0 MiB",
// not "64 MiB". GiB is the top unit, so 5 << 40 bytes come out as 5 * 1024 = 5120 GiB.
TEST(ByteSize, InTheLargestUnitThatHoldsIt) {
  const struct {
    uint64_t bytes;
    const char* text;
  } cases[] = {
      // clang-format off
      {0,                 "0 bytes"},
      {1,                 "1 byte"},
      {1023,              "1023 bytes"},
      {1024,              "1 KiB"},
      {1536,              "1.5 KiB"},
      {65536,             "64 KiB"},
      {30000,             "29.3 KiB"},
      {64ull << 20,       "64 MiB"},
      {(64ull << 20) + 1, "64.0 MiB"},
      {3ull << 30,        "3 GiB"},
      {5ull << 40,        "5120 GiB"},
      // clang-format on
  };
  for (const auto& c : cases) EXPECT_EQ(hostio::byte_size_text(c.bytes), c.text) << c.bytes;
}

// Only the last dot of the last path component divides a name, so the dot in "a.b/c" counts for
// nothing. The extension comes back in lower case, the base name and stem as written. A leading
// dot is special: ".hidden" is its own stem and still has the extension "hidden", so stem and
// extension can't simply be joined to get the name back.
TEST(FileName, BaseNameStemAndExtension) {
  const struct {
    const char* path;
    const char* base;
    const char* stem;
    const char* extension;
  } cases[] = {
      // clang-format off
      {"dir/song.scr",    "song.scr",    "song",      "scr"},
      {"song",            "song",        "song",      ""},
      {"a.b/c",           "c",           "c",         ""},
      {"tune.tar.GZ",     "tune.tar.GZ", "tune.tar",  "gz"},
      {"x/.hidden",       ".hidden",     ".hidden",   "hidden"},
      {"/abs/Out.WAV",    "Out.WAV",     "Out",       "wav"},
      // clang-format on
  };
  for (const auto& c : cases) {
    EXPECT_EQ(hostio::base_name(c.path), c.base) << c.path;
    EXPECT_EQ(hostio::stem(c.path), c.stem) << c.path;
    EXPECT_EQ(hostio::extension_of(c.path), c.extension) << c.path;
  }
}

TEST(FileName, SameFileByNameSymlinkOrHardLink) {
  test_support::TempDir dir;
  const std::string song = dir.file("song.scr");
  test_support::write_bytes(song, {1, 2, 3});
  // The same bytes in a separate file: a comparison by content would wrongly call the two one
  // file.
  test_support::write_bytes(dir.file("other.scr"), {1, 2, 3});
  // The relative target is resolved from the link's own folder, not from the working directory.
  std::filesystem::create_symlink("song.scr", dir.file("soft"));
  std::filesystem::create_hard_link(song, dir.file("hard"));
  EXPECT_TRUE(hostio::same_file(song, dir.file("./song.scr")));
  EXPECT_TRUE(hostio::same_file(song, dir.file("soft")));
  EXPECT_TRUE(hostio::same_file(song, dir.file("hard")));
  EXPECT_FALSE(hostio::same_file(song, dir.file("other.scr")));
  // Nothing creates new.wav; a path that does not exist yet has to compare as different.
  EXPECT_FALSE(hostio::same_file(song, dir.file("new.wav")));
  EXPECT_FALSE(hostio::same_file(song, "-"));
}

TEST(ReadFile, WholeUpToTheBoundAndNoFurther) {
  test_support::TempDir dir;
  const std::string at = dir.file("at.bin"), past = dir.file("past.bin");
  test_support::write_bytes(at, std::vector<uint8_t>(100, 7));
  test_support::write_bytes(past, std::vector<uint8_t>(101, 7));
  // The bound is inclusive: 100 bytes pass a limit of 100, and 101 do not.
  hostio::FileBytes f = hostio::read_file(at, 100);
  EXPECT_TRUE(f.opened);
  EXPECT_FALSE(f.too_long);
  EXPECT_EQ(f.bytes, std::vector<uint8_t>(100, 7));
  f = hostio::read_file(past, 100);
  EXPECT_TRUE(f.opened);
  EXPECT_TRUE(f.too_long);
  // Nothing is handed over in part. Empty bytes alone do not tell an overlong file from an empty
  // one, so too_long has to be looked at.
  EXPECT_TRUE(f.bytes.empty());
  // A sparse file of 4 GiB is judged by its size, not read.
  const std::string huge = dir.file("huge.bin");
  // These four bytes are what the function below is given; resizing then extends the file with
  // zeros and leaves them in place.
  test_support::write_bytes(huge, {'V', 'g', 'm', ' '});
  std::filesystem::resize_file(huge, uint64_t{1} << 32);
  // Here the number is how many leading bytes the function gets, and the function returns the
  // bound. The 'V' selects 1 << 20, which 1 << 32 bytes exceed; the other answer, 16, would show
  // up in f.limit.
  f = hostio::read_file(huge, 4, [](const uint8_t* start, size_t n) {
    return n == 4 && start[0] == 'V' ? size_t{1} << 20 : size_t{16};
  });
  EXPECT_TRUE(f.too_long);
  EXPECT_EQ(f.limit, size_t{1} << 20) << "the bound chosen by the file's start";
}

TEST(ReadFile, SaysWhyAFileCannotBeRead) {
  test_support::TempDir dir;
  const struct {
    std::string path;
    std::string error;
  } cases[] = {
      {dir.file("none"), "cannot open " + dir.file("none") + ": No such file or directory"},
      {dir.path().string(), "cannot open " + dir.path().string() + ": Is a directory"},
      {"/dev/zero", "/dev/zero is not a regular file"},
  };
  for (const auto& c : cases) {
    const hostio::FileBytes f = hostio::read_file(c.path, 100);
    EXPECT_FALSE(f.opened) << c.path;
    // rfind from position 0 can match only there, so this tests that the message begins with the
    // expected text and lets more follow.
    EXPECT_EQ(f.error.rfind(c.error, 0), 0u) << f.error;
  }
}

// Replacement goes byte by byte, not once per broken sequence. ED A0 80 would encode the surrogate
// U+D800: ED is refused, then A0 and 80 start nothing either, which makes three marks. F4 90 80 80
// would be U+110000, just past the last code point, and gives four.
TEST(Utf8, EveryByteThatStartsNoValidSequenceIsReplaced) {
  const std::string R = "\xEF\xBF\xBD";  // U+FFFD
  const struct {
    const char* name;
    std::string in, out;
  } cases[] = {
      // clang-format off
      {"ascii",            "song.scr",             "song.scr"},
      {"two_to_four_byte", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x8E\xB5"},
      {"latin1",           "caf\xE9",              "caf" + R},
      {"stray_byte",       "\xFF",                 R},
      {"overlong",         "\xC0\x80",             R + R},
      {"surrogate",        "\xED\xA0\x80",         R + R + R},
      {"cut_short",        "\xE2\x82",             R + R},
      {"past_10FFFF",      "\xF4\x90\x80\x80",     R + R + R + R},
      {"replacement_kept", R,                      R},
      // clang-format on
  };
  for (const auto& c : cases) EXPECT_EQ(hostio::valid_utf8(c.in), c.out) << c.name;
}

// C2 9B decodes to U+009B, a C1 control, and is escaped; C2 A0 is U+00A0, just past that range,
// and stays. A backslash in the input is doubled so that typed text such as \x1b can't be mistaken
// for an escaped control character.
TEST(VisibleText, ControlCharactersAreEscapedAndTheRestKept) {
  const struct {
    const char* name;
    // A std::string rather than a C string, since the NUL case needs its explicit length of 4 to
    // keep what follows the zero byte.
    std::string in, out;
  } cases[] = {
      // clang-format off
      {"plain",           "Canon in D",                "Canon in D"},
      {"utf8_kept",       "caf\xC3\xA9 \xE2\x82\xAC",     "caf\xC3\xA9 \xE2\x82\xAC"},
      {"escape_sequence", "a\x1B[2Jb",                 "a\\x1b[2Jb"},
      {"newline_tab_cr",  "a\nb\tc\rd",                "a\\nb\\tc\\rd"},
      {"nul_and_del",     std::string("a\0b\x7F", 4),  "a\\x00b\\x7f"},
      {"c1_csi",          "a\xC2\x9B" "2J",             "a\\u009b2J"},
      {"c2_not_c1",       "\xC2\xA0",                  "\xC2\xA0"},
      {"backslash",       "a\\x1b",                    "a\\\\x1b"},
      // clang-format on
  };
  for (const auto& c : cases) EXPECT_EQ(hostio::visible_text(c.in), c.out) << c.name;
}

}  // namespace
