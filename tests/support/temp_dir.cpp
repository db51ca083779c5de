// Temporary folders under one root per test process.
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <mutex>
#include <system_error>

namespace test_support {

namespace {

namespace fs = std::filesystem;

// Made at the first TempDir; its destructor runs at the process's exit and
// removes whatever a test left in it.
class Root {
 public:
  ~Root() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  // Empty when it cannot be made.
  fs::path get() {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (path_.empty()) path_ = make_unique_folder(fs::temp_directory_path(), "fmsong-tests-");
    return path_;
  }
  static fs::path make_unique_folder(const fs::path& in, const std::string& prefix) {
    std::string pattern = (in / (prefix + "XXXXXX")).string();
    return mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
  }

 private:
  std::mutex mutex_;
  fs::path path_;
};

Root& root() {
  static Root the_root;
  return the_root;
}

}  // namespace

TempDir::TempDir() {
  const fs::path in = root().get();
  if (!in.empty()) path_ = Root::make_unique_folder(in, "");
  if (path_.empty()) ADD_FAILURE() << "cannot make a temporary folder";
}

TempDir::~TempDir() {
  std::error_code ignored;
  if (!path_.empty()) fs::remove_all(path_, ignored);
}

}  // namespace test_support
