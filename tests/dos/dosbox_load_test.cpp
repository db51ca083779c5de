// SCRPLAY.COM in DOSBox when the song cannot be loaded: each case runs in
// its own folder of drive C: within one session, and the memory and
// vectors are compared before and after. A song that fills the heap
// exactly is the boundary that still loads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "songdata/song_format.h"
#include "tests/dos/dos_programs.h"
#include "tests/dos/dosbox_suite.h"

namespace {

struct LoadFailure {
  const char* folder;  // the current directory SCRPLAY runs in
  long song_size;      // bytes of canon2.scr; -1 for none
  const char* arguments;
};

// One line per way a load fails.
const LoadFailure load_failures[] = {
    {"NOSONG", -1, ""},
    {"EMPTY", 0, ""},
    {"TOOBIG", 30001, ""},  // one byte more than the heap
    {"HUGE", 65537, ""},    // its length does not fit 16 bits
    {"ARGS", -1, " canon2.scr /x 42"},
};

constexpr long heap_size = 30000;

class ScrplayLoad : public DosboxSuite<ScrplayLoad> {
 protected:
  static void SetUpTestSuite() { run_ = run_session("load", 60, layout); }

  static std::vector<std::string> layout(const std::filesystem::path& drive_c) {
    install_programs(drive_c, {"MEMINFO"});
    std::vector<std::string> commands = {"MEMINFO > BEFORE.TXT"};
    for (const LoadFailure& f : load_failures) {
      std::filesystem::create_directory(drive_c / f.folder);
      if (f.song_size >= 0) {
        write_bytes(drive_c / f.folder / "canon2.scr",
                    std::vector<unsigned char>(f.song_size, EV_WAIT));
      }
      for (const std::string& line : scrplay_in(f.folder, f.arguments)) commands.push_back(line);
    }
    commands.push_back("cd \\");
    commands.push_back("MEMINFO > AFTER.TXT");

    // A song of exactly the heap's size: no instruments, 9,999 waits of
    // one tick and EV_END.
    std::vector<unsigned char> fits = {0, 0};
    while (fits.size() < heap_size - 1) fits.insert(fits.end(), {EV_WAIT, 1, 0});
    fits.push_back(EV_END);
    std::filesystem::create_directory(drive_c / "FITS");
    write_bytes(drive_c / "FITS" / "canon2.scr", fits);
    for (const std::string& line : scrplay_in("FITS")) commands.push_back(line);
    commands.push_back("cd \\");
    commands.push_back("MEMINFO > RESIDENT.TXT");

    return commands;
  }
};

TEST_F(ScrplayLoad, EveryFailurePrintsTheMessageAndEndsWith255) {
  for (const LoadFailure& f : load_failures) {
    SCOPED_TRACE(f.folder);
    EXPECT_EQ(read_text(run_.drive_c / f.folder / "OUT.TXT"), "Couldn't load song.\r\n");
    EXPECT_EQ(trimmed(read_text(run_.drive_c / f.folder / "EL.TXT")), "255");
  }
}

TEST_F(ScrplayLoad, FailuresLeaveMemoryAndVectorsAsTheyWere) {
  MemoryReport before = parse_meminfo(text("BEFORE.TXT"));
  MemoryReport after = parse_meminfo(text("AFTER.TXT"));
  ASSERT_GT(before.free_paragraphs, 0);
  EXPECT_EQ(after.free_paragraphs, before.free_paragraphs);
  EXPECT_EQ(after.vectors, before.vectors);
  EXPECT_EQ(find_block(after, "SCRPLAY"), nullptr);
}

TEST_F(ScrplayLoad, SongOfExactlyTheHeapSizeLoadsAndStaysResident) {
  EXPECT_EQ(read_text(run_.drive_c / "FITS" / "OUT.TXT"), "");
  EXPECT_EQ(trimmed(read_text(run_.drive_c / "FITS" / "EL.TXT")), "0");
  MemoryReport resident = parse_meminfo(text("RESIDENT.TXT"));
  const MemoryBlock* block = find_block(resident, "SCRPLAY");
  ASSERT_NE(block, nullptr);
  // Run without arguments, it keeps what it keeps with them (the playback
  // session): the stack position at main, in paragraphs.
  std::map<std::string, uint32_t> symbols = scrplay_symbols();
  ASSERT_TRUE(symbols.count("__stack_top"));
  EXPECT_EQ(block->paragraphs, (symbols["__stack_top"] - 4) / 16);
}

}  // namespace
