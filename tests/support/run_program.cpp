// Child processes with posix_spawn; their output read through pipes (or a
// pseudo-terminal) while they run, so that no output fills a pipe and
// stalls them.
#include "tests/support/run_program.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

// Starts a child with its standard streams on pipes or a pseudo-terminal, then loops until it is
// reaped or its time is up, moving input and output as the descriptors allow. Fds owns the
// descriptors and closes them on every return. The child's ends are closed in the test right after
// the spawn, and the test's ends are made non-blocking before the loop, because read_some reads
// until nothing is left. After the loop a last read collects what the child wrote just before it
// ended.
extern char** environ;

namespace test_support {

namespace {

using Clock = std::chrono::steady_clock;

// The pipe ends or terminal of one run, closed when it goes.
struct Fds {
  int in_write = -1, out_read = -1, err_read = -1;  // the test's ends
  int child[3] = {-1, -1, -1};                      // the child's 0, 1, 2
  ~Fds() {
    for (int fd : {in_write, out_read, err_read}) close_fd(fd);
    close_child();
  }
  void close_child() {
    for (int& fd : child) close_fd(fd);
  }
  // Setting the descriptor to -1 makes a second close do nothing; otherwise it could hit an
  // unrelated file that got the same number.
  static void close_fd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
  }
};

bool make_pipes(Fds& fds) {
  int in[2], out[2], err[2];
  // Close-on-exec keeps the test's ends out of the child. A child holding the write end of its own
  // input would never see end of file. The copies made by dup2 at the spawn do not carry the flag.
  // Each pair goes into fds at once, so a later failure leaves nothing open.
  if (pipe2(in, O_CLOEXEC) != 0) return false;
  fds.child[0] = in[0];
  fds.in_write = in[1];
  if (pipe2(out, O_CLOEXEC) != 0) return false;
  fds.out_read = out[0];
  fds.child[1] = out[1];
  if (pipe2(err, O_CLOEXEC) != 0) return false;
  fds.err_read = err[0];
  fds.child[2] = err[1];
  return true;
}

bool make_terminal(Fds& fds) {
  int master = -1, slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return false;
  fcntl(master, F_SETFD, FD_CLOEXEC);
  fcntl(slave, F_SETFD, FD_CLOEXEC);
  fds.out_read = master;
  // Input and output share the master side, but each field needs its own descriptor because they
  // are closed separately. err_read stays -1, since errors arrive with the output.
  fds.in_write = dup(master);
  if (fds.in_write >= 0) fcntl(fds.in_write, F_SETFD, FD_CLOEXEC);
  for (int& fd : fds.child) fd = slave;
  fds.child[1] = dup(slave);
  fds.child[2] = dup(slave);
  for (int fd : {fds.child[1], fds.child[2]}) {
    if (fd >= 0) fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  return fds.in_write >= 0 && fds.child[1] >= 0 && fds.child[2] >= 0;
}

// The test's environment with the additions and without the dropped names.
std::vector<std::string> child_environment(const RunOptions& options) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool keep = true;
    for (const std::string& prefix : options.env_drop_prefixes) {
      // A prefix such as SDL_ drops SDL_AUDIODRIVER from the test's environment, but not from
      // options.env, whose entries are added after this loop.
      if (name.rfind(prefix, 0) == 0) keep = false;
    }
    for (const auto& [added, value] : options.env) {
      if (name == added) keep = false;
    }
    if (keep) env.push_back(entry);
  }
  for (const auto& [name, value] : options.env) env.push_back(name + "=" + value);
  return env;
}

// Appends what can be read now; false once the end is reached (or the
// terminal is gone, which reads as EIO).
bool read_some(int fd, std::string& into) {
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got > 0) {
      into.append(buffer, size_t(got));
      continue;
    }
    if (got < 0 && errno == EINTR) continue;
    // True means that the descriptor is merely empty for now. End of file and errors such as EIO
    // give false. A blocking descriptor would hang in read instead.
    return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

void set_nonblocking(int fd) {
  // The flag belongs to the test's end only; the child's end is a separate open file and keeps
  // blocking.
  if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

}  // namespace

RunResult run_program(const std::string& program, const std::vector<std::string>& args,
                      const RunOptions& options) {
  RunResult result;
  Fds fds;
  if (!(options.terminal ? make_terminal(fds) : make_pipes(fds))) {
    result.error = std::string("cannot make the child's standard streams: ") + std::strerror(errno);
    return result;
  }
  // Writing input to a child that no longer reads must not end the test.
  if (!options.input.empty()) signal(SIGPIPE, SIG_IGN);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // These actions run in the child before the program is loaded, so a relative program path
  // containing a slash is looked up from options.folder.
  for (int i = 0; i < 3; ++i) posix_spawn_file_actions_adddup2(&actions, fds.child[i], i);
  if (!options.folder.empty()) {
    posix_spawn_file_actions_addchdir_np(&actions, options.folder.c_str());
  }
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  // An ignored signal stays ignored across exec, so SIGPIPE is put back to its default for the
  // child.
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (options.terminal) flags |= POSIX_SPAWN_SETSID;
  posix_spawnattr_setflags(&attributes, flags);

  std::vector<std::string> argv_strings{program};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers refer into argv_strings, which must be complete by now: growing it later could
  // move the strings.
  for (std::string& s : argv_strings) argv.push_back(s.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_strings = child_environment(options);
  std::vector<char*> env;
  for (std::string& s : env_strings) env.push_back(s.data());
  env.push_back(nullptr);

  const auto started = Clock::now();
  pid_t pid = -1;
  const auto spawn = program.find('/') != std::string::npos ? posix_spawn : posix_spawnp;
  const int rc = spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), env.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // While the test held a write end itself, the output pipes would never reach end of file.
  fds.close_child();
  // The spawn functions return the error number, so rc is reported and not errno.
  if (rc != 0) {
    result.error = "cannot start " + program + ": " + std::strerror(rc);
    return result;
  }
  result.started = true;

  for (int fd : {fds.in_write, fds.out_read, fds.err_read}) set_nonblocking(fd);
  size_t written = 0;
  // With nothing to send, closing the pipe at once gives the child end of file on its first read.
  if (options.input.empty()) Fds::close_fd(fds.in_write);
  bool out_open = true, err_open = fds.err_read >= 0;
  int status = 0;
  bool reaped = false;
  for (;;) {
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) reaped = true;
    // waitpid gives 0 while the child runs. An error other than EINTR leaves the loop with reaped
    // false, so status stays -1.
    if (reaped || (done < 0 && errno != EINTR)) break;
    if (options.timeout_seconds > 0 &&
        std::chrono::duration<double>(Clock::now() - started).count() > options.timeout_seconds) {
      kill(pid, SIGKILL);
      pid_t ended;
      // SIGKILL cannot be caught, so this blocking wait ends; it is repeated only when a signal
      // interrupts it.
      while ((ended = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
      }
      reaped = ended == pid;
      result.timed_out = true;
      break;
    }
    // poll skips negative descriptors, which is how closed streams drop out.
    pollfd polled[3] = {{out_open ? fds.out_read : -1, POLLIN, 0},
                        {err_open ? fds.err_read : -1, POLLIN, 0},
                        {fds.in_write, POLLOUT, 0}};
    // The child's end does not itself wake poll, so the 10 ms limit brings the loop back to
    // waitpid and the timeout check.
    poll(polled, 3, 10);
    // Any event counts, not only POLLIN: a hang-up without data must also lead to a read that
    // finds the end.
    if (out_open && polled[0].revents) out_open = read_some(fds.out_read, result.out);
    if (err_open && polled[1].revents) err_open = read_some(fds.err_read, result.err);
    if (fds.in_write >= 0 && polled[2].revents) {
      const std::string& input = options.input;
      const ssize_t put = write(fds.in_write, input.data() + written, input.size() - written);
      if (put > 0) written += size_t(put);
      // A full pipe takes only part of the input and the rest waits for the next round. Other
      // errors, such as EPIPE from a child that stopped reading, give up on the rest.
      if ((put < 0 && errno != EAGAIN && errno != EINTR) || written == options.input.size()) {
        Fds::close_fd(fds.in_write);
      }
    }
  }
  result.seconds = std::chrono::duration<double>(Clock::now() - started).count();
  // What it wrote before its end is in the pipes; a descendant that keeps
  // them open must not hold the test up.
  if (out_open) read_some(fds.out_read, result.out);
  if (err_open) read_some(fds.err_read, result.err);
  if (reaped && !result.timed_out && WIFEXITED(status)) result.status = WEXITSTATUS(status);
  // After a timeout this is normally SIGKILL, while status stays -1.
  if (reaped && WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace test_support
