// Temporary folders for tests. Each TempDir is a fresh folder, removed with
// all it holds when the object goes; all of them sit in one root folder per
// test process in the system's temporary folder ($TMPDIR or /tmp), removed
// when the process ends, so that a run leaves nothing behind.
#ifndef TESTS_SUPPORT_TEMP_DIR_H
#define TESTS_SUPPORT_TEMP_DIR_H

#include <filesystem>
#include <string>
#include <string_view>

namespace test_support {

class TempDir {
 public:
  TempDir();  // a failure of the running test when it cannot be made
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The path of an entry of the folder.
  std::string file(std::string_view name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

}  // namespace test_support

#endif
