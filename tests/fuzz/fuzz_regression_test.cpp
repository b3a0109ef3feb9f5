// Every input kept for a fuzz target (tests/data/fuzz-regressions/<target>/,
// each one that once crashed, hung or leaked in a reader) and the target's
// hand-made broken seeds (fuzz/seeds/<target>/) go through the entry point
// the fuzzer drives. An entry that breaks ends this process, as it ended
// the fuzzer's.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "fuzz/FuzzEntries.h"

namespace fuzz {
// Names the target in test output.
void PrintTo(const Target& target, std::ostream* out) { *out << target.name; }
}  // namespace fuzz

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> InputsOf(std::string_view target) {
  const char* data = std::getenv("PESTREL_TEST_DATA");
  const fs::path folders[] = {
      fs::path(data != nullptr ? data : "tests/data") / "fuzz-regressions" / target,
      fs::path(PESTREL_FUZZ_SEEDS) / target,
  };
  std::vector<fs::path> inputs;
  for (const fs::path& folder : folders) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
      if (entry.is_regular_file()) inputs.push_back(entry.path());
    }
  }
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

std::vector<uint8_t> ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FuzzRegression : public ::testing::TestWithParam<fuzz::Target> {};

TEST_P(FuzzRegression, EveryKeptInputPassesThroughItsReader) {
  const std::vector<fs::path> inputs = InputsOf(GetParam().name);
  ASSERT_FALSE(inputs.empty()) << "no inputs for " << GetParam().name;
  for (const fs::path& input : inputs) {
    SCOPED_TRACE(input.native());
    // Written before the run, so that an input that ends the process is
    // named in its output.
    std::fprintf(stderr, "replaying %s\n", input.c_str());
    const std::vector<uint8_t> bytes = ReadBytes(input);
    GetParam().run(bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzRegression,
                         ::testing::ValuesIn(fuzz::Targets().begin(), fuzz::Targets().end()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
