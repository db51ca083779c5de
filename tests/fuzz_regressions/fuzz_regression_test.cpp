// Replays every kept fuzz input, one test per file: each must now keep
// every property its target checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/inputs/fuzz_inputs.h"
#include "tests/support/case_name.h"

namespace {

namespace fs = std::filesystem;

using RunInput = const char* (*)(const uint8_t*, size_t);

struct Target {
  // Serves both as the folder under FUZZ_REGRESSIONS_DIR and as the start of each test's name. A
  // name that matches no folder adds no tests and raises no error.
  const char* name;
  // Gives null when the input kept every property, else the text the failing test prints.
  RunInput run;
};

const Target targets[] = {
    {"player", fuzz::run_player},       {"song_load", fuzz::run_song_load},
    {"chip", fuzz::run_chip},           {"vgm", fuzz::run_vgm},
#ifdef FUZZ_HAVE_CONVERTER
    {"converter", fuzz::run_converter},
#endif
#ifdef FUZZ_HAVE_SCORE
    {"score", fuzz::run_score},         {"midi", fuzz::run_midi},
#endif
};

struct KeptInput {
  std::string name;  // the target's and the file's
  const Target* target;
  fs::path path;
};

std::vector<KeptInput> kept_inputs() {
  std::vector<KeptInput> inputs;
  // Bound by reference because &t is stored in each KeptInput: it has to point into the static
  // array, not at a copy that ends with the loop pass.
  for (const Target& t : targets) {
    const fs::path dir = fs::path(FUZZ_REGRESSIONS_DIR) / t.name;
    // Iterating over a missing folder would throw, so a target without one is passed over.
    if (!fs::is_directory(dir)) continue;
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(dir)) {
      if (entry.is_regular_file()) files.push_back(entry.path());
    }
    // Directory order is unspecified; sorting keeps the order of the tests steady.
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
      inputs.push_back({std::string(t.name) + "_" + f.filename().string(), &t, f});
    }
  }
  return inputs;
}

class KeptInputTest : public ::testing::TestWithParam<KeptInput> {};

TEST_P(KeptInputTest, KeepsEveryProperty) {
  const KeptInput& k = GetParam();
  std::ifstream in(k.path, std::ios::binary);
  ASSERT_TRUE(in) << k.path;
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  const char* broken = k.target->run(bytes.data(), bytes.size());
  EXPECT_EQ(broken, nullptr) << k.path << ": " << (broken ? broken : "");
}

INSTANTIATE_TEST_SUITE_P(Regressions, KeptInputTest, ::testing::ValuesIn(kept_inputs()),
                         test_support::CaseName());
// With no input kept the value list is empty, which GoogleTest would otherwise report as a
// failure.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(KeptInputTest);

}  // namespace
