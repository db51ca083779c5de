// Handlers for the signals that end a player; see end_signals.h.
#include "hostplayer/end_signals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <thread>

namespace hostplayer::end_signals {

namespace {

constexpr int ENDING[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};
constexpr int FILE_SLOTS = 6;

int pipe_fds[2] = {-1, -1};
volatile sig_atomic_t got = 0;
std::atomic<int> at_once{0};
// A file to remove: written while `armed` is false, taken by whoever sets
// it false first.
struct FileSlot {
  std::atomic<bool> armed{false};
  int dir = -1;
  const char* name = nullptr;
  dev_t dev = 0;
  ino_t ino = 0;
};
FileSlot files[FILE_SLOTS];
std::atomic<int> removing{0};
constexpr int REMOVAL_WAIT_MS = 20;

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "read from a signal handler");

[[noreturn]] void die(int sig) {
  // A player ended by SIGQUIT leaves no core file behind.
  const rlimit no_core{0, 0};
  setrlimit(RLIMIT_CORE, &no_core);
  signal(sig, SIG_DFL);
  sigset_t just;
  sigemptyset(&just);
  sigaddset(&just, sig);
  pthread_sigmask(SIG_UNBLOCK, &just, nullptr);
  raise(sig);
  _exit(128 + sig);
}

void on_signal(int sig) {
  const int saved = errno;
  if (got == 0) got = sig;
  if (at_once.load() > 0) {
    remove_files();
    die(got);
  }
  const char byte = char(sig);
  if (write(pipe_fds[1], &byte, 1) < 0) {
    // The pipe is full: a wake-up is already waiting.
  }
  errno = saved;
}

}  // namespace

bool install() {
  if (pipe_fds[0] < 0) {
    if (pipe2(pipe_fds, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  }
  struct sigaction action {};
  action.sa_handler = on_signal;
  sigemptyset(&action.sa_mask);
  for (int sig : ENDING) sigaddset(&action.sa_mask, sig);
  action.sa_flags = 0;
  for (int sig : ENDING) sigaction(sig, &action, nullptr);
  signal(SIGPIPE, SIG_IGN);
  sigset_t ending;
  sigemptyset(&ending);
  for (int sig : ENDING) sigaddset(&ending, sig);
  pthread_sigmask(SIG_UNBLOCK, &ending, nullptr);
  return true;
}

int wake_fd() { return pipe_fds[0]; }

int received() { return got; }

void remove_at_once(int slot, int dir, const char* name, dev_t dev, ino_t ino) {
  if (slot < 0 || slot >= FILE_SLOTS) return;
  FileSlot& f = files[slot];
  f.armed.store(false);
  f.dir = dir;
  f.name = name;
  f.dev = dev;
  f.ino = ino;
  f.armed.store(true);
}

void forget(int slot) {
  if (slot >= 0 && slot < FILE_SLOTS) files[slot].armed.store(false);
}

void remove_files() {
  removing.fetch_add(1);
  for (auto& f : files) {
    if (!f.armed.exchange(false)) continue;
    struct stat st {};
    if (fstatat(f.dir, f.name, &st, AT_SYMLINK_NOFOLLOW) == 0 && st.st_dev == f.dev &&
        st.st_ino == f.ino) {
      unlinkat(f.dir, f.name, 0);
    }
  }
  removing.fetch_sub(1);
  // Another thread may still be removing a file it took, and the process
  // may end as soon as this returns: it gets a moment to finish. A moment
  // only, since a handler may have interrupted that very removal.
  for (int wait = 0; wait < REMOVAL_WAIT_MS && removing.load() > 0; ++wait) {
    const timespec step{0, 1000000};
    nanosleep(&step, nullptr);
  }
}

void end_by_signal() { die(got ? int(got) : SIGTERM); }

void end_within(int ms, int status) {
  std::thread([ms, status] {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    remove_files();
    if (status >= 0) _exit(status);
    end_by_signal();
  }).detach();
}

AtOnce::AtOnce(Earlier earlier) {
  at_once.fetch_add(1);
  if (got != 0 && earlier == END_NOW) {
    remove_files();
    die(got);
  }
}

AtOnce::~AtOnce() { at_once.fetch_sub(1); }

}  // namespace hostplayer::end_signals
