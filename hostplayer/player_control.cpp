// The background player's lock and PID file: where they are, who holds
// them, stopping the holder.
#include "hostplayer/player_control.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace hostplayer::player_control {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* LOCK_NAME = "scrplay.lock";
constexpr const char* PID_NAME = "scrplay.pid";
// Polling step while waiting for a player to end.
constexpr auto POLL_STEP = std::chrono::milliseconds(5);
// Rounds of stop-and-take before a start gives up (only a stream of
// other starts racing for the lock gets that far).
constexpr int TAKE_ROUNDS = 8;

std::string reason() { return std::strerror(errno); }

bool is_absolute_folder(const char* path) {
  struct stat st {};
  return path && path[0] == '/' && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// The private folder under the temporary folder, made when missing, and
// refused unless it is a real folder of this user's that no one else may
// enter.
bool private_folder(std::string& folder, std::string& error) {
  const char* tmp = std::getenv("TMPDIR");
  std::string base = is_absolute_folder(tmp) ? tmp : "/tmp";
  folder = base + "/scrplay-" + std::to_string(getuid());
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    error = "cannot make " + folder + ": " + reason();
    return false;
  }
  struct stat st {};
  if (lstat(folder.c_str(), &st) != 0) {
    error = "cannot use " + folder + ": " + reason();
    return false;
  }
  if (!S_ISDIR(st.st_mode) || st.st_uid != getuid() || (st.st_mode & 077) != 0) {
    error = folder + " is not a private folder of this user";
    return false;
  }
  return true;
}

// The id of the process holding the lock on the file at `path`, 0 if none.
pid_t lock_holder(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return 0;
  struct flock query {};
  query.l_type = F_WRLCK;
  query.l_whence = SEEK_SET;
  const pid_t holder = fcntl(fd, F_GETLK, &query) == 0 && query.l_type != F_UNLCK ? query.l_pid : 0;
  close(fd);
  return holder;
}

// Waits up to `ms` for `pid` to let go of the lock.
bool lets_go(const std::string& lock, pid_t pid, int ms) {
  const auto until = Clock::now() + std::chrono::milliseconds(ms);
  while (lock_holder(lock) == pid) {
    if (Clock::now() >= until) return false;
    std::this_thread::sleep_for(POLL_STEP);
  }
  return true;
}

// True when the descriptor and the path name the same file.
bool same_file(int fd, const std::string& path) {
  struct stat held {
  }, named{};
  return fstat(fd, &held) == 0 && lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
         held.st_ino == named.st_ino;
}

// Takes the lock without waiting: its descriptor, or -1 (errno EAGAIN when
// another process holds it).
int try_lock(const std::string& path) {
  for (;;) {
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) return -1;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fcntl(fd, F_SETLK, &lock) != 0) {
      const int saved = errno == EACCES ? EAGAIN : errno;
      close(fd);
      errno = saved;
      return -1;
    }
    // The holder before us may have removed the file after we opened it:
    // a lock on a removed file guards nothing.
    if (same_file(fd, path)) return fd;
    close(fd);
  }
}

// With the lock free, removes what a killed player left.
void clear_leftovers(const Paths& paths) {
  const int fd = try_lock(paths.lock);
  if (fd < 0) return;
  unlink(paths.pid.c_str());
  unlink(paths.lock.c_str());
  close(fd);
}

bool write_whole(const std::string& path, const std::string& text, std::string& error) {
  const std::string temporary = path + ".new" + std::to_string(getpid());
  const int fd =
      open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
  bool ok = fd >= 0;
  for (size_t done = 0; ok && done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    done += ok ? size_t(n) : 0;
  }
  if (fd >= 0 && close(fd) != 0) ok = false;
  if (ok && rename(temporary.c_str(), path.c_str()) == 0) return true;
  error = "cannot write " + path + ": " + reason();
  unlink(temporary.c_str());
  return false;
}

}  // namespace

bool control_paths(Paths& paths, std::string& error) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (is_absolute_folder(runtime)) {
    paths.folder = runtime;
  } else if (!private_folder(paths.folder, error)) {
    return false;
  }
  paths.lock = paths.folder + "/" + LOCK_NAME;
  paths.pid = paths.folder + "/" + PID_NAME;
  return true;
}

Player find_player(const Paths& paths) {
  Player player;
  player.pid = lock_holder(paths.lock);
  if (player.pid == 0) return player;
  std::ifstream in(paths.pid);
  long id = 0;
  std::string rest;
  if (in >> id && id == player.pid && std::getline(in, rest) && rest.empty()) {
    std::getline(in, player.song_folder);
    player.sounding = true;
  }
  return player;
}

Stop stop_player(const Paths& paths, pid_t& who) {
  who = lock_holder(paths.lock);
  if (who == 0) {
    clear_leftovers(paths);
    return Stop::none;
  }
  kill(who, SIGTERM);
  if (!lets_go(paths.lock, who, STOP_GRACE_MS)) {
    kill(who, SIGKILL);
    if (!lets_go(paths.lock, who, KILL_GRACE_MS)) return Stop::stuck;
  }
  clear_leftovers(paths);
  return Stop::stopped;
}

int take_lock(const Paths& paths, std::string& error) {
  for (int round = 0; round < TAKE_ROUNDS; ++round) {
    const int fd = try_lock(paths.lock);
    if (fd >= 0) return fd;
    if (errno != EAGAIN) {
      error = "cannot lock " + paths.lock + ": " + reason();
      return -1;
    }
    pid_t who = 0;
    if (stop_player(paths, who) == Stop::stuck) {
      error = "the player already running (process " + std::to_string(who) + ") does not end";
      return -1;
    }
  }
  error = "other players keep starting";
  return -1;
}

bool write_pid_file(const std::string& path, pid_t pid, const std::string& song_folder,
                    std::string& error) {
  return write_whole(path, std::to_string(pid) + "\n" + song_folder + "\n", error);
}

bool write_id_file(const std::string& path, pid_t pid, std::string& error) {
  return write_whole(path, std::to_string(pid) + "\n", error);
}

}  // namespace hostplayer::player_control
