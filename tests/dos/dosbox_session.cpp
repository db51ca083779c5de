// DOSBox as a test platform: writes a config, starts DOSBox with the SDL
// dummy video and disk audio drivers, and guards the run with a time-out.
#include "tests/dos/dosbox_session.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#ifndef SCR_DOSBOX
#define SCR_DOSBOX "dosbox"
#endif
#ifndef SCR_DOS_SESSION_ROOT
#define SCR_DOS_SESSION_ROOT "dos-sessions"
#endif

extern char** environ;

namespace {

// 44,100 Hz in blocks of 4096 frames, which ride out more of a busy
// machine's scheduling delays than smaller ones. A fixed speed of about a 386 at
// 33 MHz leaves DOSBox room to keep up on a busy machine.
const char* const config_head =
    "[sdl]\noutput=surface\n"
    "[dosbox]\nmemsize=4\n"
    "[cpu]\ncycles=fixed 20000\n"
    "[mixer]\nrate=44100\nblocksize=4096\n"
    "[autoexec]\n";

constexpr double capture_bytes_per_second = 44100.0 * 4;

// Takes the sound from the FIFO at the capture rate of wall-clock time,
// counted from its first bytes, and writes it to `capture`; after `done`
// it drains what is left.
void pace_capture(int fifo, const std::filesystem::path& capture, const std::atomic<bool>& done) {
  std::ofstream out(capture, std::ios::binary);
  std::vector<char> buffer(1 << 16);
  bool started = false;
  auto start = std::chrono::steady_clock::now();
  size_t taken = 0;
  for (;;) {
    bool draining = done.load();
    size_t allowed = buffer.size();
    if (started && !draining) {
      double elapsed =
          std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
      size_t due = static_cast<size_t>(elapsed * capture_bytes_per_second) & ~size_t{3};
      allowed = due > taken ? std::min(due - taken, buffer.size()) : 0;
    }
    ssize_t got = allowed ? read(fifo, buffer.data(), allowed) : 0;
    if (got > 0) {
      if (!started) {
        started = true;
        start =
            std::chrono::steady_clock::now() -
            std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                std::chrono::duration<double>(static_cast<double>(got) / capture_bytes_per_second));
      }
      taken += static_cast<size_t>(got);
      out.write(buffer.data(), got);
      continue;
    }
    if (draining && allowed) break;  // the writer is gone and nothing is left
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

}  // namespace

std::filesystem::path fresh_folder(const std::string& name) {
  std::filesystem::path folder = std::filesystem::absolute(SCR_DOS_SESSION_ROOT) / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

std::vector<std::string> record_errorlevel(const std::string& file) {
  // "if errorlevel N echo N > F" would empty F even when false: append.
  return {"if errorlevel 255 echo 255 >> " + file, "if not errorlevel 1 echo 0 >> " + file};
}

DosboxOutcome run_dosbox(const DosboxSession& session) {
  DosboxOutcome outcome;
  std::filesystem::path config =
      session.drive_c.parent_path() / (session.drive_c.filename().string() + ".conf");
  {
    std::ofstream out(config);
    out << config_head << "mount c \"" << session.drive_c.string() << "\"\nc:\n";
    for (const std::string& line : session.commands) out << line << "\n";
    out << "exit\n";
  }
  std::filesystem::remove(session.capture);
  std::filesystem::path sound_path = session.capture;
  int fifo = -1;
  if (session.paced_capture) {
    sound_path += ".fifo";
    std::filesystem::remove(sound_path);
    if (mkfifo(sound_path.c_str(), 0600) != 0 ||
        (fifo = open(sound_path.c_str(), O_RDONLY | O_NONBLOCK)) < 0) {
      outcome.message = "cannot make the capture FIFO " + sound_path.string();
      return outcome;
    }
    fcntl(fifo, F_SETPIPE_SZ, 32768);
  }

  // DOSBox's sound library looks for a sound server first and, without a
  // runtime folder, leaves a folder of its own in the temp directory: give
  // it one in the build's session folder instead.
  const std::filesystem::path runtime = session.drive_c.parent_path() / "runtime";
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  std::vector<std::string> env_strings;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    if (entry.rfind("SDL_", 0) != 0 && entry.rfind("XDG_RUNTIME_DIR=", 0) != 0) {
      env_strings.push_back(entry);
    }
  }
  env_strings.push_back("XDG_RUNTIME_DIR=" + runtime.string());
  env_strings.push_back("SDL_VIDEODRIVER=dummy");
  env_strings.push_back("SDL_AUDIODRIVER=disk");
  env_strings.push_back("SDL_DISKAUDIOFILE=" + sound_path.string());
  // Paced by the FIFO's reader, or by the driver: one block every 46 ms.
  env_strings.push_back(session.paced_capture ? "SDL_DISKAUDIODELAY=0" : "SDL_DISKAUDIODELAY=46");
  std::vector<char*> env;
  for (std::string& s : env_strings) env.push_back(s.data());
  env.push_back(nullptr);

  // DOSBox must keep pace with real time, or the capture loses blocks: it
  // runs at a raised priority where that is allowed (nice runs it at the
  // normal one where it is not).
  std::string program = "nice";
  std::string nice_flag = "-n";
  std::string nice_level = "-10";
  std::string dosbox = SCR_DOSBOX;
  std::string conf_flag = "-conf";
  std::string conf_path = config.string();
  std::string no_console = "-noconsole";
  char* argv[] = {program.data(),   nice_flag.data(), nice_level.data(), dosbox.data(),
                  conf_flag.data(), conf_path.data(), no_console.data(), nullptr};

  // DOSBox's own chatter goes to a log beside the config.
  std::filesystem::path log = config;
  log.replace_extension(".log");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, env.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    if (fifo >= 0) close(fifo);
    outcome.message = "cannot start " + program;
    return outcome;
  }
  std::atomic<bool> dosbox_done = false;
  std::thread pacer;
  if (fifo >= 0) pacer = std::thread(pace_capture, fifo, session.capture, std::cref(dosbox_done));
  auto stop_pacer = [&] {
    dosbox_done = true;
    if (pacer.joinable()) pacer.join();
    if (fifo >= 0) close(fifo);
  };

  auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(session.timeout_seconds);
  int status = 0;
  for (;;) {
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) break;
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      stop_pacer();
      outcome.message =
          "DOSBox did not finish within " + std::to_string(session.timeout_seconds) + " s";
      return outcome;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  stop_pacer();
  outcome.finished = true;
  outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (outcome.exit_code != 0)
    outcome.message = "DOSBox ended with status " + std::to_string(outcome.exit_code);
  return outcome;
}

void retake_while_blocks_lost(const std::function<bool()>& take) {
  for (int attempt = 1; attempt <= CAPTURE_ATTEMPTS; ++attempt) {
    if (take()) return;
    std::fprintf(stderr, "capture lost blocks, attempt %d of %d\n", attempt, CAPTURE_ATTEMPTS);
  }
}
