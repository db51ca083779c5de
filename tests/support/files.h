// Whole files in and out, for the tests' inputs and the outputs they check.
#ifndef TESTS_SUPPORT_FILES_H
#define TESTS_SUPPORT_FILES_H

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace test_support {

// The whole file; empty when it cannot be read.
std::string read_text(const std::filesystem::path& path);
std::vector<uint8_t> read_bytes(const std::filesystem::path& path);

// Replaces the file's content; false when it cannot be written.
bool write_text(const std::filesystem::path& path, std::string_view text);
bool write_bytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

}  // namespace test_support

#endif
