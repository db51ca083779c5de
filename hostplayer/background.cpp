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

// Paths the signal handler may remove; they live as long as the process.
hostplayer::player_control::Paths paths;
std::string id_copy;
// The new files of the PID file and the id copy, while they are written.
std::string pid_writing;
std::string id_writing;

// Slots of end_signals' files to remove.
enum RemovedAtOnce { LOCK_SLOT, PID_SLOT, ID_COPY_SLOT, WRITING_SLOT };

// Writes one of the files that tell the player's id, its new file
// (`temporary`) removed with the others should a signal end the player on
// the way.
bool write_control_file(const std::string& temporary,
                        const std::function<bool(std::string&)>& write, std::string& error) {
  hostplayer::end_signals::remove_at_once(WRITING_SLOT, temporary.c_str());
  const bool written = write(error);
  hostplayer::end_signals::remove_at_once(WRITING_SLOT, nullptr);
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
  if (hostplayer::player_control::take_lock(paths, error) < 0) refuse(error);
  hostplayer::end_signals::remove_at_once(LOCK_SLOT, paths.lock.c_str());
  if (!sound.start(error)) {
    hostplayer::end_signals::remove_files();
    refuse(error);
  }
  hostplayer::end_signals::remove_at_once(PID_SLOT, paths.pid.c_str());
  const char* copy = std::getenv(PID_FILE_VARIABLE);
  if (copy && *copy) {
    // Removed after the player has left for /: named from the song's
    // folder, where the user meant it.
    id_copy = copy[0] == '/' ? copy : std::string(folder) + "/" + copy;
    hostplayer::end_signals::remove_at_once(ID_COPY_SLOT, id_copy.c_str());
  }
  const pid_t self = ::getpid();
  const auto pid_file = [&](std::string& e) {
    return hostplayer::player_control::write_pid_file(paths.pid, self, folder, e);
  };
  const auto id_file = [&](std::string& e) {
    return hostplayer::player_control::write_id_file(id_copy, self, e);
  };
  pid_writing = hostplayer::player_control::temporary_path(paths.pid);
  id_writing = hostplayer::player_control::temporary_path(id_copy);
  if (!write_control_file(pid_writing, pid_file, error) ||
      (!id_copy.empty() && !write_control_file(id_writing, id_file, error))) {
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
