// Processes the tests leave running; see background_process.h.
#include "tests/support/background_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace audio_test {

namespace {

// For a process that is not a child: ended, or a zombie its parent has
// not reaped yet.
bool gone(pid_t pid) {
  // The stat line reads as pid, name in brackets, state. A file that cannot be read counts as
  // ended.
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  // The name may itself hold brackets, so the last one is taken: in "12 (a) b) Z 1" the state is
  // two characters after it.
  const size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}

}  // namespace

// Orphaned descendants then become children of this process, where waitpid and children() can find
// them.
void become_subreaper() { prctl(PR_SET_CHILD_SUBREAPER, 1); }

// The parent returns at once with the child's pid, or -1 if the fork failed. The child never
// returns: it becomes the program or leaves with 127, through _exit so that the parent's exit
// handlers do not run twice.
pid_t spawn(const std::string& program, const Spawn& how) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  // Comes before the files are opened, so relative output paths are taken from the new folder.
  if (!how.options.folder.empty() && chdir(how.options.folder.c_str()) != 0) _exit(127);
  for (const auto& [name, value] : how.options.env) setenv(name.c_str(), value.c_str(), 1);
  const int null = open("/dev/null", O_RDWR);
  const auto output = [null](const std::string& path) {
    return path.empty() ? null : open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  };
  const int out = output(how.out_file);
  const int err = output(how.err_file);
  // Clears close-on-exec, so the descriptor stays open in the program.
  if (how.inherit_fd >= 0) fcntl(how.inherit_fd, F_SETFD, 0);
  if (how.gate[0] >= 0) {
    // While the child held its own copy of the write end, read could not see the end of the pipe
    // when the parent closes its side.
    close(how.gate[1]);
    char byte;
    while (read(how.gate[0], &byte, 1) < 0 && errno == EINTR) {
    }
    close(how.gate[0]);
  }
  dup2(null, 0);
  dup2(out, 1);
  dup2(err, 2);
  // After the dup2 calls, so that a test can start a program with even 0, 1 or 2 closed.
  for (int fd : how.closed) close(fd);
  // An ignored signal stays ignored across exec, so the default is put back.
  signal(SIGPIPE, SIG_DFL);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : how.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execvp(program.c_str(), argv.data());
  _exit(127);
}

Ending wait_for(pid_t pid, std::chrono::milliseconds timeout) {
  Ending ending;
  const auto started = Clock::now();
  int status = 0;
  ending.ended = eventually(
      [&] {
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid) {
          ending.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
          ending.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        }
        // For a process that is not our child waitpid fails with ECHILD, and /proc decides
        // instead; its exit status stays unknown. On a timeout the process is left running.
        return done == pid || (done < 0 && errno == ECHILD && gone(pid));
      },
      timeout);
  ending.seconds = std::chrono::duration<double>(Clock::now() - started).count();
  return ending;
}

std::vector<pid_t> children() {
  std::vector<pid_t> found;
  const pid_t self = getpid();
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string line;
    // A process may end during the scan; its line is then empty and it is skipped.
    std::getline(stat, line);
    const size_t close = line.rfind(')');
    if (close == std::string::npos) continue;
    char state = 0;
    long parent = 0;
    if (std::sscanf(line.c_str() + close + 1, " %c %ld", &state, &parent) == 2 && parent == self)
      found.push_back(pid_t(std::stol(name)));
  }
  return found;
}

void end_children() {
  for (pid_t pid : children()) {
    kill(pid, SIGKILL);
    wait_for(pid, std::chrono::seconds(5));
  }
}

std::vector<pid_t> living_children() {
  std::vector<pid_t> living;
  for (pid_t pid : children()) {
    int status = 0;
    // 0 means still running. A child that has ended is reaped here and its status dropped, so a
    // later wait_for cannot get it.
    if (waitpid(pid, &status, WNOHANG) == 0) living.push_back(pid);
  }
  return living;
}

// Tries each prefix by running "true" under unshare, first without a user namespace, then with
// one. The prefix comes back without "true", ready for the caller's command, or empty if neither
// works.
std::vector<std::string> own_pid_namespace() {
  for (std::vector<std::string> prefix :
       {std::vector<std::string>{"--pid", "--fork", "--mount-proc", "--kill-child"},
        std::vector<std::string>{"--user", "--map-root-user", "--pid", "--fork", "--mount-proc",
                                 "--kill-child"}}) {
    std::vector<std::string> trial = prefix;
    trial.push_back("true");
    test_support::RunOptions o;
    o.timeout_seconds = 10;
    if (test_support::run_program("unshare", trial, o).status == 0) return prefix;
  }
  return {};
}

bool exists(const std::string& path) {
  struct stat st {};
  // lstat does not follow links, so a dangling symbolic link counts as existing.
  return lstat(path.c_str(), &st) == 0;
}

}  // namespace audio_test
