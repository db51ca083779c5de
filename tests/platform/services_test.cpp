// The host's DOS services: the heap, files, console and the program's end.
#include <gtest/gtest.h>

#include <string>

#include "platform/host/host_platform.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace {

// Calls the platform's heap, file, console and exit functions and compares their results with the
// host's own view. The heap and the hooks are shared by the whole process, so the fixture resets
// the host around each test. Exits are caught by hooks that throw, or left to end a child process
// in the death tests.
class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override { host::reset(); }
  void TearDown() override { host::reset(); }
};

TEST_F(ServicesTest, HeapHandsOutExactlyItsSizeOnce) {
  EXPECT_EQ(platform_alloc(0), nullptr);
  EXPECT_EQ(platform_alloc(PLATFORM_HEAP_SIZE + 1), nullptr);
  void* a = platform_alloc(29000);
  void* b = platform_alloc(1000);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  // The blocks touch, with no header or padding between them, so 29000 + 1000 fills the heap to
  // its last byte.
  EXPECT_EQ(static_cast<uint8_t*>(b) - static_cast<uint8_t*>(a), 29000);
  EXPECT_EQ(platform_alloc(1), nullptr);
  EXPECT_EQ(host::heap_used(), PLATFORM_HEAP_SIZE);
  host::reset();
  // A reset hands the same memory out again, so pointers from before it must not be used.
  EXPECT_EQ(platform_alloc(PLATFORM_HEAP_SIZE), a);
}

TEST_F(ServicesTest, FilesOpenReadAndReportTheirFullLength) {
  const test_support::TempDir dir;
  const std::string path = dir.file("services.bin");
  // Longer than 65535, so a length cut to 16 bits would come out as 4464.
  std::string content(70000, 'x');
  content[0] = 'A';
  test_support::write_text(path, content);
  EXPECT_EQ(platform_file_open((path + ".missing").c_str()), -1);
  const int16_t f = platform_file_open(path.c_str());
  ASSERT_GE(f, 0);
  EXPECT_EQ(platform_file_length(f), 70000);
  char buffer[4] = {};
  EXPECT_EQ(platform_file_read(f, buffer, 3), 3);
  EXPECT_EQ(buffer[0], 'A');
  platform_file_close(f);
  EXPECT_EQ(platform_file_length(f), -1);
  EXPECT_EQ(platform_file_read(-1, buffer, 3), 0);
}

struct Ended {
  uint8_t status;
};

TEST_F(ServicesTest, PrintExitAndStayResidentCanBeCaught) {
  std::string printed;
  host::set_print_hook([&](const char* t) { printed += t; });
  // Throwing leaves platform_exit without ending the process; FAIL() is reached only if the call
  // returns.
  host::set_exit_hook([](uint8_t s) { throw Ended{s}; });
  // Adds 100 so the two hooks can be told apart: status 0 arrives as 100.
  host::set_stay_resident_hook([](uint8_t s) { throw Ended{uint8_t(s + 100)}; });
  platform_print("one ");
  platform_print("two\n");
  EXPECT_EQ(printed, "one two\n");
  try {
    platform_exit(255);
    FAIL();
  } catch (const Ended& e) {
    EXPECT_EQ(e.status, 255);
  }
  try {
    platform_stay_resident(0);
    FAIL();
  } catch (const Ended& e) {
    EXPECT_EQ(e.status, 100);
  }
}

// EXPECT_EXIT runs each block in a child process. The suite has no fixture, so each block resets
// the host itself.
TEST(ServicesDeathTest, ExitWithoutAHookEndsTheProcess) {
  EXPECT_EXIT(
      {
        host::reset();
        platform_print("bye");
        platform_exit(7);
      },
      ::testing::ExitedWithCode(7), "");
  EXPECT_EXIT(
      {
        host::reset();
        platform_stay_resident(0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
