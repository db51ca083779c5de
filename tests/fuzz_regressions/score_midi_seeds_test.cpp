// The score model's and the MIDI import's fuzz targets over their seed
// corpora, in the ordinary build: every score of the converter's seeds
// round-trips and takes an edit, and every song seed exported as a MIDI
// file (format 1 and 0) imports into a score rolconv converts.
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

struct Seed {
  std::string name;
  fs::path path;
  const char* (*run)(const uint8_t*, size_t);
};

std::vector<Seed> seeds() {
  std::vector<Seed> found;
  using RunInput = const char* (*)(const uint8_t*, size_t);
  const std::pair<const char*, RunInput> targets[] = {{"score", fuzz::run_score},
                                                      {"midi", fuzz::run_midi}};
  for (const auto& [target, run] : targets) {
    const fs::path dir = fs::path(FUZZ_CORPUS) / target;
    if (!fs::is_directory(dir)) continue;
    for (const auto& entry : fs::directory_iterator(dir))
      found.push_back(
          {std::string(target) + "_" + entry.path().filename().string(), entry.path(), run});
  }
  std::sort(found.begin(), found.end(),
            [](const Seed& a, const Seed& b) { return a.name < b.name; });
  return found;
}

class ScoreMidiSeed : public ::testing::TestWithParam<Seed> {};

TEST_P(ScoreMidiSeed, KeepsEveryProperty) {
  std::ifstream in(GetParam().path, std::ios::binary);
  ASSERT_TRUE(in) << GetParam().path;
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  const char* broken = GetParam().run(bytes.data(), bytes.size());
  EXPECT_EQ(broken, nullptr) << GetParam().path << ": " << (broken ? broken : "");
}

INSTANTIATE_TEST_SUITE_P(Seeds, ScoreMidiSeed, ::testing::ValuesIn(seeds()),
                         test_support::CaseName());

}  // namespace
