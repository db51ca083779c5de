// fork, new session, pipe hand-shake and the child's life as a player.
#include "hostplayer/background.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "hostplayer/end_signals.h"
#include "hostplayer/player_control.h"

namespace hostplayer {

namespace {

// First byte the child sends: sound is playing. Anything else (or
// nothing) means it is not, and the rest of the message says why.
constexpr char SOUND_OK = '+';
constexpr char SOUND_FAILED = '-';
// Where the child keeps its end of the pipe, above the standard streams.
constexpr int REPORT_FD = 3;
// Time given to closing the device after an ending signal.
constexpr int STOP_MS = 60;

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

// Everything but the report pipe goes; the standard streams are
// /dev/null from here on.
void close_inherited(int report) {
  if (report != REPORT_FD) {
    ::dup2(report, REPORT_FD);
    ::close(report);
  }
  if (::close_range(REPORT_FD + 1, UINT_MAX, 0) != 0) {
    for (long fd = sysconf(_SC_OPEN_MAX) - 1; fd > REPORT_FD; --fd) ::close(int(fd));
  }
  const int null = ::open("/dev/null", O_RDWR);
  for (int fd = 0; fd <= 2; ++fd) ::dup2(null, fd);
  if (null > REPORT_FD) ::close(null);
}

// The files the signal handler may remove, and the folders they are
// named in; they live as long as the process.
hostplayer::player_control::Paths paths;
hostplayer::player_control::IdCopy id_copy;
std::string pid_writing;
std::string id_writing;

// Slots of end_signals' files to remove: the lock, the PID file, the id
// copy, and the new files of the last two while they are written.
enum RemovedAtOnce { LOCK_SLOT, PID_SLOT, ID_COPY_SLOT, PID_WRITING_SLOT, ID_WRITING_SLOT };

// `name` lives as long as the process.
void remove_at_end(int slot, int dir, const char* name,
                   const hostplayer::player_control::FileId& id) {
  hostplayer::end_signals::remove_at_once(slot, dir, name, id.dev, id.ino);
}

// Writes one of the files that tell the player's id: the new file and
// the file at the final name are the same file, removed with the others
// (only while their names still lead to it) should a signal end the
// player on the way or later.
bool write_control_file(
    int dir, const char* name, const char* temporary, int slot, int writing_slot,
    const std::function<bool(const hostplayer::player_control::Made&, std::string&)>& write,
    std::string& error) {
  const bool written = write(
      [&](const hostplayer::player_control::FileId& id) {
        remove_at_end(writing_slot, dir, temporary, id);
        remove_at_end(slot, dir, name, id);
      },
      error);
  hostplayer::end_signals::forget(writing_slot);
  return written;
}

[[noreturn]] void refuse(const std::string& why) {
  const std::string message = SOUND_FAILED + why;
  write_all(REPORT_FD, message.data(), message.size());
  _exit(NO_SOUND_STATUS);
}

// Until it answers, the child is in calls that may wait for ever
// (stopping the player before it, opening the device): an ending signal
// ends it at once.
void start_playing(const BackgroundSound& sound) {
  hostplayer::end_signals::AtOnce starting;
  std::string error;
  char folder[PATH_MAX];
  if (!::getcwd(folder, sizeof folder)) {
    refuse(std::string("cannot tell the song's folder: ") + std::strerror(errno));
  }
  if (!hostplayer::player_control::control_paths(paths, error)) refuse(error);
  // The id copy's name is looked at before any player is stopped: a start
  // refused for it leaves the running one playing. A relative name counts
  // from the song's folder, where the user meant it.
  const char* copy = std::getenv(PID_FILE_VARIABLE);
  const bool copies = copy && *copy;
  if (copies && !hostplayer::player_control::open_id_copy(copy, id_copy, error)) refuse(error);
  const int lock = hostplayer::player_control::take_lock(paths, error);
  if (lock < 0) refuse(error);
  remove_at_end(LOCK_SLOT, paths.held.fd(), hostplayer::player_control::LOCK_NAME,
                hostplayer::player_control::file_id(lock));
  if (!sound.start(error)) {
    hostplayer::end_signals::remove_files();
    refuse(error);
  }
  const pid_t self = ::getpid();
  const auto pid_file = [&](const hostplayer::player_control::Made& made, std::string& e) {
    return hostplayer::player_control::write_pid_file(paths, self, folder, e, made);
  };
  const auto id_file = [&](const hostplayer::player_control::Made& made, std::string& e) {
    return hostplayer::player_control::write_id_copy(id_copy, self, made, e);
  };
  pid_writing = hostplayer::player_control::temporary_path(hostplayer::player_control::PID_NAME);
  id_writing = hostplayer::player_control::temporary_path(id_copy.name);
  if (!write_control_file(paths.held.fd(), hostplayer::player_control::PID_NAME,
                          pid_writing.c_str(), PID_SLOT, PID_WRITING_SLOT, pid_file, error) ||
      (copies && !write_control_file(id_copy.held.fd(), id_copy.name.c_str(), id_writing.c_str(),
                                     ID_COPY_SLOT, ID_WRITING_SLOT, id_file, error))) {
    sound.stop();
    hostplayer::end_signals::remove_files();
    refuse(error);
  }
  write_all(REPORT_FD, &SOUND_OK, 1);
  ::close(REPORT_FD);
}

[[noreturn]] void child(int report, const BackgroundSound& sound) {
  ::setsid();
  close_inherited(report);
  if (!hostplayer::end_signals::install()) refuse(std::strerror(errno));
  start_playing(sound);
  if (::chdir("/") != 0) {
    // Staying in the start folder does no harm to the sound.
  }
  sound.keep();
  hostplayer::end_signals::end_within(STOP_MS);
  sound.stop();
  hostplayer::end_signals::remove_files();
  hostplayer::end_signals::end_by_signal();
}

// Waits for `child` to end; after `ms` it is killed.
void reap(pid_t child, int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const pid_t done = ::waitpid(child, nullptr, WNOHANG);
    if (done == child || (done < 0 && errno != EINTR)) return;
    if (std::chrono::steady_clock::now() >= until) break;
    ::usleep(5000);
  }
  ::kill(child, SIGKILL);
  while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// True once the child says sound plays; otherwise false with the reason,
// the child ended and reaped.
bool sound_plays(int fd, pid_t child, std::string& why) {
  std::string reply;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(ANSWER_SECONDS);
  char buffer[256];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        until - std::chrono::steady_clock::now());
    pollfd ready{fd, POLLIN, 0};
    const int n = left.count() > 0 ? ::poll(&ready, 1, int(left.count())) : 0;
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) {
      ::kill(child, SIGTERM);
      reap(child, 2000);
      why = "the sound device did not open within " + std::to_string(ANSWER_SECONDS) + " seconds";
      return false;
    }
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    reply.append(buffer, size_t(got));
    if (reply[0] == SOUND_OK) return true;
  }
  // The child ends right after it has said why; it leaves no zombie.
  reap(child, 2000);
  why = reply.empty() ? "the background player ended" : reply.substr(1);
  return false;
}

}  // namespace

void open_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    const int null = ::open("/dev/null", O_RDWR);
    if (null >= 0 && null != fd) {
      ::dup2(null, fd);
      ::close(null);
    }
  }
}

void stay_resident_in_background(uint8_t status, const BackgroundSound& sound) {
  std::fflush(stdout);
  std::fflush(stderr);
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) fail(std::strerror(errno));
  const pid_t pid = ::fork();
  if (pid < 0) fail(std::strerror(errno));
  if (pid == 0) {
    ::close(fds[0]);
    child(fds[1], sound);
  }
  ::close(fds[1]);
  std::string why;
  const bool plays = sound_plays(fds[0], pid, why);
  ::close(fds[0]);
  if (plays) _exit(status);
  fail(why);
}

}  // namespace hostplayer
