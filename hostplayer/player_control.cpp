// The background player's lock and PID file: where they are, who holds
// them, stopping the holder.
#include "hostplayer/player_control.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "regularfile/regular_file.h"

namespace hostplayer::player_control {

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* TEMPORARY_MARK = ".new";
// Polling step while waiting for a player to end.
constexpr auto POLL_STEP = std::chrono::milliseconds(5);
// Rounds of stop-and-take before a start gives up (only a stream of
// other starts racing for the lock gets that far).
constexpr int TAKE_ROUNDS = 8;
static_assert(PID_FILE_LIMIT >= 32 + PATH_MAX, "a PID file holds any folder getcwd gives");

void (*retry_hook)() = nullptr;

// A descriptor of one process, and signals sent through it (the C
// library's own declarations of these lack C linkage in some versions).
int process_descriptor(pid_t pid) { return int(syscall(SYS_pidfd_open, pid, 0)); }
int signal_process(int process, int sig) {
  return int(syscall(SYS_pidfd_send_signal, process, sig, nullptr, 0));
}

std::string reason() { return std::strerror(errno); }

bool is_absolute_folder(const char* path) {
  struct stat st {};
  return path && path[0] == '/' && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// Holds `folder` when it is a real folder of this user's that no one else
// may enter, or false with what is wrong with it. What is checked is what
// is held: the folder is opened (not followed, if a link) before it is
// looked at.
bool hold_private(const std::string& folder, HeldFolder& held, std::string& error) {
  HeldFolder opened(open(folder.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (opened.fd() < 0 || fstat(opened.fd(), &st) != 0) {
    error = "cannot use " + folder + ": " + reason();
    return false;
  }
  std::string why;
  if (S_ISLNK(st.st_mode)) {
    why = "it is a symbolic link";
  } else if (!S_ISDIR(st.st_mode)) {
    why = "it is not a folder";
  } else if (st.st_uid != getuid()) {
    why = "it belongs to user " + std::to_string(st.st_uid);
  } else if ((st.st_mode & 077) != 0) {
    char mode[8];
    std::snprintf(mode, sizeof mode, "%04o", unsigned(st.st_mode & 07777));
    why = std::string("others have access (mode ") + mode + ")";
  } else {
    held = std::move(opened);
    return true;
  }
  error = folder + " is not a private folder of this user: " + why;
  return false;
}

// The private folder under the temporary folder, made when missing.
bool private_folder(std::string& folder, HeldFolder& held, std::string& error) {
  const char* tmp = std::getenv("TMPDIR");
  std::string base = is_absolute_folder(tmp) ? tmp : "/tmp";
  folder = base + "/scrplay-" + std::to_string(getuid());
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
    error = "cannot make " + folder + ": " + reason();
    return false;
  }
  return hold_private(folder, held, error);
}

// A control file: its name within the held runtime folder, and its path as
// messages give it.
struct ControlFile {
  int dir;
  const char* name;
  const std::string& path;
};

ControlFile lock_file(const Paths& paths) { return {paths.held.fd(), LOCK_NAME, paths.lock}; }
ControlFile pid_file(const Paths& paths) { return {paths.held.fd(), PID_NAME, paths.pid}; }

// Opens a control file only when it is a regular file of its own (no
// symbolic link), never waiting; -1 with errno and the message otherwise.
int open_control_file(const ControlFile& file, int flags, std::string& error) {
  const int fd = regularfile::open_at(file.dir, file.name, flags | O_NOFOLLOW, 0600);
  if (fd < 0) {
    const int saved = errno;
    error = regularfile::error_text(file.path, saved);
    errno = saved;
  }
  return fd;
}

// Who holds the lock on the file at `path`: nobody (also when there is no
// file), a process by its id as the kernel reports it (-1 for an open file
// description lock), or the file cannot be used.
struct Lock {
  enum State { free, held, unusable } state = free;
  pid_t pid = 0;
  std::string error;
};

Lock lock_at(const ControlFile& file) {
  Lock lock;
  const int fd = open_control_file(file, O_RDONLY, lock.error);
  if (fd < 0) {
    if (errno == ENOENT) {
      lock.error.clear();
    } else {
      lock.state = Lock::unusable;
    }
    return lock;
  }
  struct flock query {};
  query.l_type = F_WRLCK;
  query.l_whence = SEEK_SET;
  if (fcntl(fd, F_GETLK, &query) != 0) {
    lock.state = Lock::unusable;
    lock.error = "cannot query the lock on " + file.path + ": " + reason();
  } else if (query.l_type != F_UNLCK) {
    lock.state = Lock::held;
    lock.pid = query.l_pid;
  }
  close(fd);
  return lock;
}

// The first line of a /proc file of `pid` that starts with `key`, or "".
std::string proc_line(pid_t pid, const char* file, const std::string& key) {
  const std::string path = "/proc/" + std::to_string(pid) + "/" + file;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return "";
  char text[4096];
  const ssize_t n = read(fd, text, sizeof text - 1);
  close(fd);
  if (n <= 0) return "";
  const std::string all(text, size_t(n));
  for (size_t at = 0; at < all.size();) {
    const size_t end = std::min(all.find('\n', at), all.size());
    if (all.compare(at, key.size(), key) == 0)
      return all.substr(at + key.size(), end - at - key.size());
    at = end + 1;
  }
  return "";
}

// A process whose real and effective user is this one.
bool is_this_users(pid_t pid) {
  unsigned real = 0, effective = 0;
  return std::sscanf(proc_line(pid, "status", "Uid:").c_str(), "%u %u", &real, &effective) == 2 &&
         real == getuid() && effective == getuid();
}

enum class Program { player, other, ending };

// Whether a process runs the player's program (also after the program file
// has been replaced, as a new build or install does). A process on its way
// out has let go of its program before it lets go of its locks: it shows
// none then.
Program program_of(pid_t pid) {
  char target[PATH_MAX];
  const std::string exe = "/proc/" + std::to_string(pid) + "/exe";
  const ssize_t n = readlink(exe.c_str(), target, sizeof target - 1);
  if (n <= 0) return errno == ENOENT ? Program::ending : Program::other;
  std::string program(target, size_t(n));
  const std::string replaced = " (deleted)";
  if (program.size() > replaced.size() &&
      program.compare(program.size() - replaced.size(), replaced.size(), replaced) == 0) {
    program.resize(program.size() - replaced.size());
  }
  return program.substr(program.rfind('/') + 1) == PLAYER_PROGRAM ? Program::player
                                                                  : Program::other;
}

std::string cannot_tell(const std::string& lock) { return "cannot tell who holds " + lock; }

enum class Proof { player, moved, ending, unproven };

// Whether `pid`, which the kernel named as the holder of the lock at
// `lock`, is a player; if so `process` is a descriptor of it. The
// descriptor is taken first: what is then looked at under /proc is that
// process, as long as it lives, and it is looked at again at the end. A
// holder that has ended or handed the lock on meanwhile has "moved"; one
// that is ending will soon have.
Proof prove(const ControlFile& lock, pid_t pid, int& process) {
  process = -1;
  if (pid <= 0) return Proof::unproven;
  const int fd = process_descriptor(pid);
  if (fd < 0) return errno == ESRCH ? Proof::moved : Proof::unproven;
  const bool this_users = is_this_users(pid);
  const Program program = program_of(pid);
  const Lock now = lock_at(lock);
  const bool ended = signal_process(fd, 0) != 0 && errno == ESRCH;
  Proof proof = Proof::player;
  if (ended || now.state != Lock::held || now.pid != pid) {
    proof = Proof::moved;
  } else if (!this_users || program == Program::other) {
    proof = Proof::unproven;
  } else if (program == Program::ending) {
    proof = Proof::ending;
  }
  if (proof == Proof::player) {
    process = fd;
  } else {
    close(fd);
  }
  return proof;
}

// Who holds the lock: nobody, a player (with a descriptor of its process,
// for the caller to close), someone not proven to be one, or the lock
// file cannot be used.
struct Found {
  Holder holder = Holder::none;
  pid_t pid = 0;
  int process = -1;
  std::string error;
};

// Times a holder that moves on or is ending is looked at anew (an ending
// one after POLL_STEP) before it counts as unknown.
constexpr int LOOKS = 64;

Found find_holder(const ControlFile& lock) {
  for (int look = 0; look < LOOKS; ++look) {
    const Lock now = lock_at(lock);
    Found found;
    if (now.state == Lock::free) return found;
    if (now.state == Lock::unusable) {
      found.holder = Holder::unusable;
      found.error = now.error;
      return found;
    }
    switch (prove(lock, now.pid, found.process)) {
      case Proof::player:
        found.holder = Holder::player;
        found.pid = now.pid;
        return found;
      case Proof::unproven:
        found.holder = Holder::unknown;
        found.error = cannot_tell(lock.path);
        return found;
      case Proof::ending: std::this_thread::sleep_for(POLL_STEP); break;
      case Proof::moved: break;
    }
  }
  Found found;
  found.holder = Holder::unknown;
  found.error = cannot_tell(lock.path);
  return found;
}

// Waits up to `ms` for `pid` to let go of the lock.
bool lets_go(const ControlFile& lock, pid_t pid, int ms) {
  const auto until = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    const Lock now = lock_at(lock);
    if (now.state != Lock::held || now.pid != pid) return true;
    if (Clock::now() >= until) return false;
    std::this_thread::sleep_for(POLL_STEP);
  }
}

// True when `name` in `dir` leads to the file `id` (not through a link).
bool names_file(int dir, const char* name, const FileId& id) {
  struct stat named {};
  return fstatat(dir, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == id.dev &&
         named.st_ino == id.ino;
}

// Removes `name` in `dir` only while it is the file `id`.
void remove_if_same(int dir, const char* name, const FileId& id) {
  if (names_file(dir, name, id)) unlinkat(dir, name, 0);
}

// Takes the lock without waiting: its descriptor, or -1 with errno EAGAIN
// when another process holds it, else with the reason in `error`.
int try_lock(const ControlFile& file, std::string& error) {
  for (;;) {
    const int fd = open_control_file(file, O_RDWR | O_CREAT, error);
    if (fd < 0) {
      errno = EINVAL;
      return -1;
    }
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (fcntl(fd, F_SETLK, &lock) != 0) {
      const int saved = errno == EACCES ? EAGAIN : errno;
      if (saved != EAGAIN) error = "cannot lock " + file.path + ": " + reason();
      close(fd);
      errno = saved;
      return -1;
    }
    // The holder before us may have removed the file after we opened it:
    // a lock on a removed file guards nothing.
    if (names_file(file.dir, file.name, file_id(fd))) return fd;
    close(fd);
  }
}

// With the lock held, so that no player is writing: removes the PID file
// and the new PID files of players ended while writing them.
void remove_pid_files(const Paths& paths) {
  unlinkat(paths.held.fd(), PID_NAME, 0);
  const int listed = openat(paths.held.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  DIR* folder = listed < 0 ? nullptr : fdopendir(listed);
  if (!folder) {
    if (listed >= 0) close(listed);
    return;
  }
  const std::string prefix = std::string(PID_NAME) + TEMPORARY_MARK;
  while (const dirent* entry = readdir(folder)) {
    const std::string name = entry->d_name;
    if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0 &&
        name.find_first_not_of("0123456789", prefix.size()) == std::string::npos) {
      unlinkat(dirfd(folder), name.c_str(), 0);
    }
  }
  closedir(folder);
}

// With the lock free, removes what a killed player left.
void clear_leftovers(const Paths& paths) {
  std::string ignored;
  const int fd = try_lock(lock_file(paths), ignored);
  if (fd < 0) return;
  remove_pid_files(paths);
  remove_if_same(paths.held.fd(), LOCK_NAME, file_id(fd));
  close(fd);
}

// Writes `text` whole as a new file `temporary` in `dir`, telling `made`;
// false with the reason in `error` (naming `path`), the file removed.
bool write_new(int dir, const std::string& temporary, const std::string& path,
               const std::string& text, const Made& made, std::string& error) {
  const int fd =
      openat(dir, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
  bool ok = fd >= 0;
  if (ok && made) made(file_id(fd));
  for (size_t done = 0; ok && done < text.size();) {
    const ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    ok = n > 0;
    done += ok ? size_t(n) : 0;
  }
  if (fd >= 0 && close(fd) != 0) ok = false;
  if (ok) return true;
  error = "cannot write " + path + ": " + reason();
  if (fd >= 0) unlinkat(dir, temporary.c_str(), 0);
  return false;
}

// The folder of the PID file's content `text` when it is "ID\nFOLDER\n"
// for `pid`, as write_pid_file writes it for any folder (a newline in a
// folder's name included), or false.
bool names_player(const std::string& text, pid_t pid, std::string& folder) {
  const std::string id = std::to_string(pid) + "\n";
  if (text.size() < id.size() + 2 || text.compare(0, id.size(), id) != 0 || text.back() != '\n') {
    return false;
  }
  folder = text.substr(id.size(), text.size() - id.size() - 1);
  return folder.find('\0') == std::string::npos;
}

}  // namespace

HeldFolder::~HeldFolder() {
  if (fd_ >= 0) close(fd_);
}

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

bool control_paths(Paths& paths, std::string& error) {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (is_absolute_folder(runtime)) {
    paths.folder = runtime;
    // "/run/user/1000/" names the folder, not what a link there points to.
    while (paths.folder.size() > 1 && paths.folder.back() == '/') paths.folder.pop_back();
    if (!hold_private(paths.folder, paths.held, error)) return false;
  } else if (!private_folder(paths.folder, paths.held, error)) {
    return false;
  }
  paths.lock = paths.folder + "/" + LOCK_NAME;
  paths.pid = paths.folder + "/" + PID_NAME;
  return true;
}

Player find_player(const Paths& paths) {
  const Found found = find_holder(lock_file(paths));
  Player player;
  player.holder = found.holder;
  player.pid = found.pid;
  player.error = found.error;
  if (found.process >= 0) close(found.process);
  if (player.holder != Holder::player) return player;
  switch (read_pid_file(paths, player.pid, player.song_folder, player.error)) {
    case PidFile::names: player.sounding = true; break;
    case PidFile::unusable: player.holder = Holder::unusable; break;
    case PidFile::absent:
    case PidFile::other: break;
  }
  return player;
}

Stop stop_player(const Paths& paths, pid_t& who, std::string& error) {
  const Found found = find_holder(lock_file(paths));
  who = found.pid;
  error = found.error;
  switch (found.holder) {
    case Holder::none: clear_leftovers(paths); return Stop::none;
    case Holder::unknown: return Stop::unknown;
    case Holder::unusable: return Stop::unusable;
    case Holder::player: break;
  }
  // A player that has ended meanwhile answers ESRCH, and has let go.
  signal_process(found.process, SIGTERM);
  bool gone = lets_go(lock_file(paths), who, STOP_GRACE_MS);
  if (!gone) {
    signal_process(found.process, SIGKILL);
    gone = lets_go(lock_file(paths), who, KILL_GRACE_MS);
  }
  close(found.process);
  if (!gone) return Stop::stuck;
  clear_leftovers(paths);
  return Stop::stopped;
}

int take_lock(const Paths& paths, std::string& error) {
  for (int round = 1;; ++round) {
    const int fd = try_lock(lock_file(paths), error);
    if (fd >= 0) {
      remove_pid_files(paths);
      return fd;
    }
    if (errno != EAGAIN) return -1;
    // A start stops a player only when it will try for the lock again:
    // one that gave up after stopping the last winner would leave none.
    if (round == TAKE_ROUNDS) {
      error = "other players keep starting";
      return -1;
    }
    pid_t who = 0;
    switch (stop_player(paths, who, error)) {
      case Stop::none:
      case Stop::stopped: break;
      case Stop::stuck:
        error = "the player already running (process " + std::to_string(who) + ") does not end";
        return -1;
      case Stop::unknown:
      case Stop::unusable: return -1;
    }
    if (retry_hook) retry_hook();
  }
}

PidFile read_pid_file(const Paths& paths, pid_t pid, std::string& folder, std::string& error) {
  folder.clear();
  const int fd = open_control_file(pid_file(paths), O_RDONLY, error);
  if (fd < 0) return errno == ENOENT ? PidFile::absent : PidFile::unusable;
  std::string text(PID_FILE_LIMIT + 1, '\0');
  size_t got = 0;
  while (got < text.size()) {
    const ssize_t n = read(fd, text.data() + got, text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += size_t(n);
  }
  close(fd);
  text.resize(got);
  if (got <= PID_FILE_LIMIT && names_player(text, pid, folder)) return PidFile::names;
  folder.clear();
  return PidFile::other;
}

std::string temporary_path(const std::string& path) {
  return path + TEMPORARY_MARK + std::to_string(getpid());
}

bool write_pid_file(const Paths& paths, pid_t pid, const std::string& song_folder,
                    std::string& error, const Made& made) {
  const int dir = paths.held.fd();
  const std::string temporary = temporary_path(PID_NAME);
  // Made afresh: whatever an earlier process of this id left there in the
  // player's own folder, a FIFO included, is neither opened nor written
  // through.
  unlinkat(dir, temporary.c_str(), 0);
  if (!write_new(dir, temporary, paths.pid, std::to_string(pid) + "\n" + song_folder + "\n", made,
                 error)) {
    return false;
  }
  if (renameat(dir, temporary.c_str(), dir, PID_NAME) == 0) return true;
  error = "cannot write " + paths.pid + ": " + reason();
  unlinkat(dir, temporary.c_str(), 0);
  return false;
}

namespace {

// The most an id copy holds: the decimal id of any process and a newline.
constexpr off_t ID_COPY_LIMIT = 24;

enum class AtName { free, id_copy, other, unusable };

// What `name` in `dir` holds: nothing, an id copy a player wrote (`left`
// is that file), anything else, or it cannot be looked at (`error`).
AtName at_name(int dir, const std::string& name, const std::string& path, FileId& left,
               std::string& error) {
  // A device, FIFO or socket there is not even opened: opening some does
  // something.
  struct stat named {};
  if (fstatat(dir, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISREG(named.st_mode)) {
    return AtName::other;
  }
  const int fd = regularfile::open_at(dir, name.c_str(), O_RDONLY | O_NOFOLLOW);
  if (fd < 0) {
    if (errno == ENOENT) return AtName::free;
    if (errno == EINVAL || errno == EISDIR) return AtName::other;
    error = "cannot write " + path + ": " + reason();
    return AtName::unusable;
  }
  struct stat st {};
  char text[ID_COPY_LIMIT + 1];
  ssize_t n = -1;
  // A player's copy has a second name for a moment while it is linked
  // into place: the number of names says nothing.
  if (fstat(fd, &st) == 0 && st.st_uid == getuid() && st.st_size <= ID_COPY_LIMIT) {
    n = read(fd, text, sizeof text);
  }
  close(fd);
  const std::string content = n > 0 ? std::string(text, size_t(n)) : "";
  const bool id = content.size() >= 2 && content[0] >= '1' && content[0] <= '9' &&
                  content.back() == '\n' &&
                  content.find_first_not_of("0123456789") == content.size() - 1;
  left = {st.st_dev, st.st_ino};
  return id ? AtName::id_copy : AtName::other;
}

std::string not_an_id_copy(const std::string& path) {
  return "cannot write " + path + ": it exists and is not a PID file of scrplay's";
}

}  // namespace

bool open_id_copy(const std::string& path, IdCopy& copy, std::string& error) {
  // "name", "folder/name" or "/name"; "folder/" names the folder itself.
  const size_t slash = path.rfind('/');
  const bool bare = slash == std::string::npos;
  const std::string folder = bare ? std::string(".") : path.substr(0, std::max<size_t>(slash, 1));
  const std::string name = bare ? path : path.substr(slash + 1);
  copy.path = path;
  copy.name = name.empty() ? std::string(1, '.') : name;
  copy.held = HeldFolder(open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (copy.held.fd() < 0) {
    error = "cannot write " + path + ": " + reason();
    return false;
  }
  FileId left;
  switch (at_name(copy.held.fd(), copy.name, path, left, error)) {
    case AtName::free:
    case AtName::id_copy: return true;
    case AtName::other: error = not_an_id_copy(path); return false;
    case AtName::unusable: return false;
  }
  return false;
}

bool write_id_copy(const IdCopy& copy, pid_t pid, const Made& made, std::string& error) {
  const int dir = copy.held.fd();
  // A new file at a name of its own, linked into place only if the name
  // is free: nothing there is ever replaced. The name of the new file is
  // never taken from anyone either: if it is in use, the copy fails.
  error.clear();
  const std::string temporary = temporary_path(copy.name);
  if (!write_new(dir, temporary, copy.path, std::to_string(pid) + "\n", made, error)) return false;
  // Twice at most: a copy a killed player left is removed in between.
  bool linked = false;
  for (int look = 0; look < 2 && !linked && error.empty(); ++look) {
    linked = linkat(dir, temporary.c_str(), dir, copy.name.c_str(), 0) == 0;
    if (linked) break;
    if (errno != EEXIST || look == 1) {
      error = "cannot write " + copy.path + ": " + reason();
      break;
    }
    FileId left;
    switch (at_name(dir, copy.name, copy.path, left, error)) {
      case AtName::id_copy: remove_if_same(dir, copy.name.c_str(), left); break;
      case AtName::free:
      case AtName::unusable: break;
      case AtName::other: error = not_an_id_copy(copy.path); break;
    }
  }
  unlinkat(dir, temporary.c_str(), 0);
  return linked;
}

FileId file_id(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return {};
  return {st.st_dev, st.st_ino};
}

void set_retry_hook(void (*hook)()) { retry_hook = hook; }

}  // namespace hostplayer::player_control
