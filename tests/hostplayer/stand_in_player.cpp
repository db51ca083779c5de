// A stand-in for the background player, built as a program named scrplay
// so that the control files take it for one: it takes the lock as the
// player does (stopping a running one), writes the PID file, and waits to
// be ended. The control tests run it where a real player would need sound.
//   scrplay [starting] [stubborn]
// starting: it writes no PID file (a player whose sound has not started);
// stubborn: it ignores SIGTERM. Status 1, with the reason on standard
// error, when it cannot take the lock or write the PID file.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "hostplayer/player_control.h"

int main(int argc, char** argv) {
  bool starting = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "starting") starting = true;
    if (a == "stubborn") signal(SIGTERM, SIG_IGN);
  }
  hostplayer::player_control::Paths paths;
  std::string error;
  if (!hostplayer::player_control::control_paths(paths, error) ||
      hostplayer::player_control::take_lock(paths, error) < 0 ||
      (!starting &&
       !hostplayer::player_control::write_pid_file(paths, getpid(), "/songs", error))) {
    std::fprintf(stderr, "stand-in: %s\n", error.c_str());
    return 1;
  }
  for (;;) pause();
}
