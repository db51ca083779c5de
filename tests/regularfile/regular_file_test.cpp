// Opening a file for reading only when it is a regular file: every other
// kind of path is refused at once with its errno, a FIFO without a writer
// included, and what is accepted reads in blocking mode; the message a
// program gives for each refusal.
#include "regularfile/regular_file.h"

#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/case_name.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct OpenCase {
  const char* name;
  const char* path;  // in the case's folder, which holds all of these
  int error;         // 0: opens
  const char* said;  // what a program says when it fails; @ stands for the path
};

const OpenCase open_cases[] = {
    // clang-format off
    {"RegularFileOpens",                 "song",      0,      ""},
    {"SymlinkToARegularFileOpens",       "link",      0,      ""},
    {"MissingFileIsNotFound",            "missing",   ENOENT, "cannot open @: No such file or directory"},
    {"FolderIsRefused",                  "folder",    EISDIR, "cannot open @: Is a directory"},
    {"FifoWithoutWriterIsRefusedAtOnce", "fifo",      EINVAL, "@ is not a regular file"},
    {"SocketIsRefused",                  "socket",    EINVAL, "@ is not a regular file"},
    {"CharacterDeviceIsRefused",         "/dev/zero", EINVAL, "@ is not a regular file"},
    // clang-format on
};

class RegularFile : public testing::TestWithParam<OpenCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(test_support::write_text(dir_ / "song", "song"));
    fs::create_symlink("song", dir_ / "link");
    fs::create_directory(dir_ / "folder");
    ASSERT_EQ(mkfifo((dir_ / "fifo").c_str(), 0644), 0);
    socket_ = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(socket_, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string name = (dir_ / "socket").string();
    ASSERT_LT(name.size(), sizeof address.sun_path);
    name.copy(address.sun_path, name.size());
    ASSERT_EQ(bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  }
  void TearDown() override { close(socket_); }
  const test_support::TempDir temp_;
  const fs::path dir_ = temp_.path();
  int socket_ = -1;
};

TEST_P(RegularFile, OpensOnlyRegularFiles) {
  const OpenCase& t = GetParam();
  const fs::path path = t.path[0] == '/' ? fs::path(t.path) : dir_ / t.path;
  errno = 0;
  int fd = regularfile::open(path.c_str());
  if (t.error != 0) {
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(errno, t.error);
    std::string said = t.said;
    said.replace(said.find('@'), 1, path.string());
    EXPECT_EQ(regularfile::error_text(path, errno), said);
    return;
  }
  ASSERT_GE(fd, 0);
  EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
  char text[8] = {};
  EXPECT_EQ(read(fd, text, sizeof text), 4);
  EXPECT_STREQ(text, "song");
  close(fd);
}

TEST_P(RegularFile, StreamOpensTheSame) {
  const OpenCase& t = GetParam();
  const fs::path path = t.path[0] == '/' ? fs::path(t.path) : dir_ / t.path;
  FILE* file = regularfile::open_stream(path.c_str());
  EXPECT_EQ(file != nullptr, t.error == 0);
  if (file) fclose(file);
}

INSTANTIATE_TEST_SUITE_P(Cases, RegularFile, testing::ValuesIn(open_cases),
                         test_support::CaseName());

}  // namespace
