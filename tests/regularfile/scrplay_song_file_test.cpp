// scrplay whose canon2.scr is no regular file: it says it cannot load the
// song and ends with 255 at once, instead of blocking on a FIFO that has
// no writer or reading a folder or device. Each case runs the built
// program in a fresh folder under timeout(1), which ends it by its id.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

namespace fs = std::filesystem;

struct SongFileCase {
  const char* name;
  void (*make)(const fs::path& song);
};

const SongFileCase song_file_cases[] = {
    {"Fifo", [](const fs::path& song) { ASSERT_EQ(mkfifo(song.c_str(), 0644), 0); }},
    {"Folder", [](const fs::path& song) { fs::create_directory(song); }},
    {"Device", [](const fs::path& song) { fs::create_symlink("/dev/zero", song); }},
};

void PrintTo(const SongFileCase& c, std::ostream* os) { *os << c.name; }

class ScrplaySongFile : public testing::TestWithParam<SongFileCase> {};

TEST_P(ScrplaySongFile, CannotBeLoaded) {
  std::string pattern = (fs::temp_directory_path() / "scrplay_song_XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path dir = pattern;
  GetParam().make(dir / "canon2.scr");
  const std::string command = "cd '" + dir.string() + "' && timeout -s KILL 10 " SCRPLAY_PATH
                              " </dev/null >printed 2>&1";
  const int status = std::system(command.c_str());
  std::ifstream in(dir / "printed");
  const std::string printed{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  fs::remove_all(dir);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 255);
  EXPECT_EQ(printed, "Couldn't load song.\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrplaySongFile, testing::ValuesIn(song_file_cases),
                         [](const testing::TestParamInfo<SongFileCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
