// fork, new session, pipe hand-shake and the child's life as a player.
#include "background.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace audio {

namespace {

// First byte the child sends: sound is playing. Anything else (or
// nothing) means it is not, and the rest of the message says why.
constexpr char SOUND_OK = '+';
constexpr char SOUND_FAILED = '-';

[[noreturn]] void fail(const std::string& reason) {
  std::string line = "Couldn't start sound";
  if (!reason.empty()) line += ": " + reason;
  line += ".\n";
  std::fputs(line.c_str(), stdout);
  std::fflush(stdout);
  _exit(NO_SOUND_STATUS);
}

void write_all(int fd, const char* data, size_t n) {
  while (n > 0) {
    const ssize_t done = ::write(fd, data, n);
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return;
    data += done;
    n -= size_t(done);
  }
}

void write_pid_file(pid_t child) {
  const char* path = std::getenv(PID_FILE_VARIABLE);
  if (!path || !*path) return;
  if (FILE* f = std::fopen(path, "w")) {
    std::fprintf(f, "%ld\n", long(child));
    std::fclose(f);
  }
}

void drop_standard_streams() {
  const int null = ::open("/dev/null", O_RDWR);
  if (null < 0) return;
  for (int fd = 0; fd <= 2; ++fd) ::dup2(null, fd);
  if (null > 2) ::close(null);
}

[[noreturn]] void child(int report, const SoundStarter& start_sound, const SoundStopper& stop_sound) {
  ::setsid();
  // The signals that end the player are taken by this thread alone, in
  // sigwait below: blocked here, before the sound library makes threads
  // that would inherit the mask.
  sigset_t ends;
  sigemptyset(&ends);
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaddset(&ends, sig);
  pthread_sigmask(SIG_BLOCK, &ends, nullptr);
  // The terminal is the parent's to give back: nothing the sound library
  // says reaches it.
  drop_standard_streams();
  std::string error;
  if (!start_sound(error)) {
    const std::string message = SOUND_FAILED + error;
    write_all(report, message.data(), message.size());
    _exit(NO_SOUND_STATUS);
  }
  write_all(report, &SOUND_OK, 1);
  ::close(report);
  if (::chdir("/") != 0) {
    // Staying in the start folder does no harm to the sound.
  }
  int sig = SIGTERM;
  while (sigwait(&ends, &sig) != 0) {
  }
  stop_sound();
  std::signal(sig, SIG_DFL);
  pthread_sigmask(SIG_UNBLOCK, &ends, nullptr);
  std::raise(sig);
  _exit(128 + sig);
}

}  // namespace

void stay_resident_in_background(uint8_t status, const SoundStarter& start_sound, const SoundStopper& stop_sound) {
  std::fflush(stdout);
  std::fflush(stderr);
  int fds[2];
  if (::pipe(fds) != 0) fail(std::strerror(errno));
  const pid_t pid = ::fork();
  if (pid < 0) fail(std::strerror(errno));
  if (pid == 0) {
    ::close(fds[0]);
    child(fds[1], start_sound, stop_sound);
  }
  ::close(fds[1]);
  write_pid_file(pid);
  std::string reply;
  char buffer[256];
  for (;;) {
    const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    reply.append(buffer, size_t(got));
    if (reply[0] == SOUND_OK) break;
  }
  ::close(fds[0]);
  if (!reply.empty() && reply[0] == SOUND_OK) _exit(status);
  // The child ends right after it has said why; it leaves no zombie.
  while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
  fail(reply.empty() ? "the background player ended" : reply.substr(1));
}

}  // namespace audio
