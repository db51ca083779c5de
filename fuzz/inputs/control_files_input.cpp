// The background player's control files in any state the input describes
// (control_files_input.h): the runtime folder, what stands at the lock and
// the PID file and who holds a lock, the PID file's content. Then what
// scrtool status, scrtool stop and a starting player do with them:
// find_player, stop_player, take_lock, and reading the PID file. No player
// runs here (no process of the player's program exists), so:
//
// - nothing is ever signalled: this file replaces kill() for the whole
//   program, and one aimed anywhere but at the child this input made (or
//   the process itself) is refused and breaks the property; the child
//   holding a lock lives on;
// - a folder that is not private is refused, and nothing else happens;
// - a lock that is not a regular file (or absent) is refused by all three;
//   a held one is "cannot tell who holds" for all three; a free one gives
//   no player, stop clears what was left, and the start takes the lock;
// - the PID file names the id exactly when its content is "ID\nFOLDER\n"
//   with no zero byte, within the longest a player writes, and the file is
//   regular (or absent, which names nothing);
// - the folder is left without new PID files once the lock was free.
//
// Every call must return at once: libFuzzer's time limit catches one that
// waits on a FIFO. The files live in a scratch folder of the process's,
// emptied for every input and removed at exit.
#include "fuzz/inputs/control_files_input.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "fuzz/inputs/fuzz_inputs.h"
#include "hostplayer/player_control.h"

namespace {

// The one process this input may signal (its lock-holding child), and
// whether a signal was aimed anywhere else.
std::atomic<pid_t> own_child{0};
std::atomic<bool> signalled_other{false};

}  // namespace

extern "C" int kill(pid_t pid, int sig) {
  if (pid <= 0 || (pid != own_child.load() && pid != getpid())) {
    signalled_other = true;
    errno = EPERM;
    return -1;
  }
  return int(syscall(SYS_kill, pid, sig));
}

namespace fuzz {

namespace {

using namespace control_files;
namespace control = hostplayer::player_control;
namespace fs = std::filesystem;

// The scratch folder, removed with what it holds when the process ends.
class Scratch {
 public:
  Scratch() {
    const char* tmp = getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/fuzz-control-XXXXXX";
    if (mkdtemp(pattern.data())) path_ = pattern;
  }
  ~Scratch() {
    std::error_code ignored;
    if (!path_.empty()) fs::remove_all(path_, ignored);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

const std::string& scratch() {
  static const Scratch folder;
  return folder.path();
}

void empty(const std::string& folder) {
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored)) {
    fs::remove_all(entry.path(), ignored);
  }
}

bool write_file(const std::string& path, const uint8_t* data, size_t size) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  const bool ok = size == 0 || write(fd, data, size) == ssize_t(size);
  return close(fd) == 0 && ok;
}

// Puts a file of `kind` at `path`; for a socket, its descriptor in
// `socket_fd`. False if the scratch folder cannot take it.
bool make(Kind kind, const std::string& path, const std::string& content, int& socket_fd) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(content.data());
  switch (kind) {
    case KIND_ABSENT: return true;
    case KIND_REGULAR: return write_file(path, bytes, content.size());
    case KIND_FIFO: return mkfifo(path.c_str(), 0600) == 0;
    case KIND_FOLDER: return mkdir(path.c_str(), 0700) == 0;
    case KIND_LINK:
      return write_file(path + ".target", bytes, content.size()) &&
             symlink((path + ".target").c_str(), path.c_str()) == 0;
    case KIND_DANGLING_LINK: return symlink((path + ".nowhere").c_str(), path.c_str()) == 0;
    case KIND_SOCKET: {
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      if (path.size() >= sizeof address.sun_path) return false;
      path.copy(address.sun_path, path.size());
      socket_fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      return socket_fd >= 0 &&
             bind(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    case KIND_COUNT: break;
  }
  return false;
}

// Makes the runtime folder of `kind` and points $XDG_RUNTIME_DIR (and
// $TMPDIR, for the fallback) at it; the folder the files go in.
bool make_folder(Folder kind, std::string& runtime, std::string& files) {
  const std::string base = scratch();
  runtime = base + "/run";
  files = runtime;
  setenv("TMPDIR", base.c_str(), 1);
  switch (kind) {
    case FOLDER_PRIVATE: return mkdir(runtime.c_str(), 0700) == 0;
    case FOLDER_OPEN: return mkdir(runtime.c_str(), 0700) == 0 && chmod(runtime.c_str(), 0777) == 0;
    case FOLDER_READABLE:
      return mkdir(runtime.c_str(), 0700) == 0 && chmod(runtime.c_str(), 0750) == 0;
    case FOLDER_LINK:
      files = base + "/real";
      return mkdir(files.c_str(), 0700) == 0 && symlink(files.c_str(), runtime.c_str()) == 0;
    case FOLDER_MISSING: files = base + "/scrplay-" + std::to_string(getuid()); return true;
    case FOLDER_COUNT: break;
  }
  return false;
}

void end_child(pid_t pid) {
  kill(pid, SIGKILL);
  while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
  }
}

// A child process that holds a POSIX lock of `type` on the file at `path`
// until it is killed; 0 if it could not take it.
pid_t child_holding(const std::string& path, short type) {
  int ready[2];
  if (pipe2(ready, O_CLOEXEC) != 0) return 0;
  const pid_t pid = fork();
  if (pid == 0) {
    close(ready[0]);
    const int fd = open(path.c_str(), O_RDWR);
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    const char taken = fd >= 0 && fcntl(fd, F_SETLK, &lock) == 0 ? 1 : 0;
    if (write(ready[1], &taken, 1) != 1 || !taken) _exit(1);
    for (;;) pause();
  }
  close(ready[1]);
  char taken = 0;
  // libFuzzer's timer interrupts a wait now and then.
  ssize_t got = -1;
  while (pid > 0 && (got = read(ready[0], &taken, 1)) < 0 && errno == EINTR) {
  }
  const bool held = got == 1 && taken == 1;
  close(ready[0]);
  if (pid > 0) {
    own_child = pid;
    if (!held) end_child(pid);
  }
  return held ? pid : 0;
}

// An open file description lock of `type` on the file at `path`, held by
// this process through the descriptor returned (-1 if not taken).
int description_lock(const std::string& path, short type) {
  const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  if (fd >= 0 && fcntl(fd, F_OFD_SETLK, &lock) == 0) return fd;
  if (fd >= 0) close(fd);
  return -1;
}

bool child_alive(pid_t pid) { return waitpid(pid, nullptr, WNOHANG) == 0; }

// New PID files of killed players left in `folder`.
bool leftovers_in(const std::string& folder) {
  std::error_code ignored;
  for (const auto& entry : fs::directory_iterator(folder, ignored)) {
    if (entry.path().filename().string().rfind("scrplay.pid.new", 0) == 0) return true;
  }
  return false;
}

// What the PID file must say: it names `pid` only as a player writes it.
control::PidFile expected_read(Kind kind, const std::string& content, pid_t pid,
                               std::string& folder) {
  folder.clear();
  switch (kind) {
    case KIND_ABSENT: return control::PidFile::absent;
    case KIND_REGULAR: break;
    default: return control::PidFile::unusable;
  }
  const std::string id = std::to_string(pid) + "\n";
  if (content.size() > control::PID_FILE_LIMIT || content.size() < id.size() + 2 ||
      content.compare(0, id.size(), id) != 0 || content.back() != '\n' ||
      content.find('\0') != std::string::npos) {
    return control::PidFile::other;
  }
  folder = content.substr(id.size(), content.size() - id.size() - 1);
  return control::PidFile::names;
}

// The checks of one prepared state; null when all held.
const char* check(Kind lock_kind, Holder holder, pid_t child, Kind pid_kind,
                  const std::string& content, pid_t read_for, const std::string& files) {
  control::Paths paths;
  std::string error;
  if (!control::control_paths(paths, error)) return "a private runtime folder was refused";
  if (paths.folder != files) return "the control files are not in the runtime folder";

  std::string folder;
  const control::PidFile read = control::read_pid_file(paths, read_for, folder, error);
  std::string expected_folder;
  if (read != expected_read(pid_kind, content, read_for, expected_folder)) {
    return "the PID file was read wrong";
  }
  if (folder != expected_folder) return "the PID file gave the wrong folder";

  const bool regular_lock = lock_kind == KIND_ABSENT || lock_kind == KIND_REGULAR;
  const bool held = regular_lock && holder != HOLDER_NONE;
  const control::Player player = control::find_player(paths);
  if (player.holder == control::Holder::player || player.pid != 0) {
    return "a holder that is no player was taken for one";
  }
  if (!regular_lock && player.holder != control::Holder::unusable) {
    return "a lock that is no regular file was used";
  }
  if (held && player.error != "cannot tell who holds " + paths.lock) {
    return "a holder that cannot be told was not said so";
  }
  if (regular_lock && !held && player.holder != control::Holder::none) {
    return "a free lock was taken for a held one";
  }

  pid_t who = 0;
  const control::Stop stop = control::stop_player(paths, who, error);
  if (stop == control::Stop::stopped || stop == control::Stop::stuck || who != 0) {
    return "stop signalled a holder that is no player";
  }
  if (stop != (!regular_lock ? control::Stop::unusable
               : held        ? control::Stop::unknown
                             : control::Stop::none)) {
    return "stop gave the wrong outcome";
  }
  if (!held && regular_lock && leftovers_in(files)) return "stop left new PID files";

  error.clear();
  const int fd = control::take_lock(paths, error);
  if ((fd >= 0) != (regular_lock && !held))
    return "a start took a lock it may not, or not one it may";
  if (fd >= 0) {
    struct stat st {};
    const bool leftovers = leftovers_in(files);
    const bool pid_left = lstat(paths.pid.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
    close(fd);
    if (leftovers || pid_left) return "a start kept what a killed player left";
  } else if (error.empty()) {
    return "a start that failed did not say why";
  }
  if (child && !child_alive(child)) return "the holder of the lock was ended";
  if (signalled_other) return "a process not the input's own was signalled";
  return nullptr;
}

}  // namespace

const char* run_control_files(const uint8_t* data, size_t size) {
  if (size < PREFIX) return nullptr;
  const auto folder_kind = Folder(data[0] % FOLDER_COUNT);
  const auto lock_kind = Kind(data[1] % KIND_COUNT);
  const auto holder = Holder(data[2] % HOLDER_COUNT);
  const auto pid_kind = Kind(data[3] % KIND_COUNT);
  const uint8_t options = data[4];
  const pid_t read_for = pid_t(1 + (data[5] | data[6] << 8));
  std::string content(reinterpret_cast<const char*>(data + PREFIX), size - PREFIX);
  if (options & OPTION_ID_FIRST) content = std::to_string(read_for) + "\n" + content;

  if (scratch().empty()) return "the scratch folder could not be made";
  empty(scratch());
  own_child = 0;
  signalled_other = false;
  std::string runtime, files;
  if (!make_folder(folder_kind, runtime, files)) return "the runtime folder could not be made";
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);

  const char* broken = nullptr;
  if (folder_kind == FOLDER_OPEN || folder_kind == FOLDER_READABLE || folder_kind == FOLDER_LINK) {
    control::Paths paths;
    std::string error;
    if (control::control_paths(paths, error) ||
        error.find(" is not a private folder of this user: ") == std::string::npos) {
      broken = "a runtime folder that is not private was used";
    }
    return signalled_other ? "a process not the input's own was signalled" : broken;
  }
  if (folder_kind == FOLDER_MISSING && mkdir(files.c_str(), 0700) != 0) {
    return "the private folder could not be made";
  }

  int lock_socket = -1, pid_socket = -1, description = -1;
  pid_t child = 0;
  const std::string lock = files + "/scrplay.lock";
  // A socket's name has a short limit: a scratch folder too deep for it
  // makes that input no test.
  if ((lock_kind == KIND_SOCKET || pid_kind == KIND_SOCKET) &&
      files.size() + sizeof("/scrplay.lock") > sizeof(sockaddr_un{}.sun_path)) {
    return nullptr;
  }
  bool made = make(lock_kind, lock, "", lock_socket) &&
              make(pid_kind, files + "/scrplay.pid", content, pid_socket);
  if (made && (options & OPTION_LEFTOVERS)) {
    made = write_file(files + "/scrplay.pid.new" + std::to_string(read_for), data, 0);
  }
  Holder holding = HOLDER_NONE;
  if (made && holder != HOLDER_NONE && (lock_kind == KIND_ABSENT || lock_kind == KIND_REGULAR)) {
    if (lock_kind == KIND_ABSENT) made = write_file(lock, data, 0);
    const short type =
        holder == HOLDER_DESCRIPTION_READ || holder == HOLDER_CHILD_READ ? F_RDLCK : F_WRLCK;
    if (holder == HOLDER_DESCRIPTION_WRITE || holder == HOLDER_DESCRIPTION_READ) {
      description = made ? description_lock(lock, type) : -1;
      made = description >= 0;
    } else {
      child = made ? child_holding(lock, type) : 0;
      made = child > 0;
    }
    holding = holder;
  }
  if (!made) {
    broken = "the files could not be made";
  } else {
    broken = check(lock_kind, holding, child, pid_kind, content, read_for, files);
  }
  if (description >= 0) close(description);
  if (lock_socket >= 0) close(lock_socket);
  if (pid_socket >= 0) close(pid_socket);
  if (child > 0) end_child(child);
  own_child = 0;
  return broken;
}

}  // namespace fuzz
