// The control files' fuzz target over its seed corpus, in the ordinary
// build: each seed is one state of the runtime folder, the lock and the
// PID file (a FIFO, a link, a lock held by a process that is no player,
// ...), so every run of the suite checks what find_player, stop_player and
// a start do in each of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/inputs/fuzz_inputs.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> seeds() {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(CONTROL_FILES_SEEDS)) {
    if (entry.is_regular_file()) found.push_back(entry.path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

class ControlFilesSeed : public ::testing::TestWithParam<fs::path> {};

TEST_P(ControlFilesSeed, KeepsEveryProperty) {
  std::ifstream in(GetParam(), std::ios::binary);
  ASSERT_TRUE(in) << GetParam();
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  const char* broken = fuzz::run_control_files(bytes.data(), bytes.size());
  EXPECT_EQ(broken, nullptr) << GetParam() << ": " << (broken ? broken : "");
}

INSTANTIATE_TEST_SUITE_P(Seeds, ControlFilesSeed, ::testing::ValuesIn(seeds()),
                         [](const ::testing::TestParamInfo<fs::path>& info) {
                           return info.param.filename().string();
                         });

}  // namespace
