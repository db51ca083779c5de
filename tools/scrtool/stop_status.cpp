// scrtool stop and scrtool status: end this user's background scrplay,
// or say whether one plays, through its control files (player_control.h).
#include <cstdio>
#include <string>

#include "hostplayer/player_control.h"
#include "tools/scrtool/subcommand.h"

namespace scrtool {

namespace {

int stop_run(const Arguments& a);
int status_run(const Arguments& a);

}  // namespace

const Subcommand stop_command{
    "stop", "end this user's background scrplay, waiting until it has ended",
    "",     "Status 1 when no scrplay was running (or it would not end).\n",
    {},     0,
    0,      stop_run,
};

const Subcommand status_command{
    "status", "say whether this user's background scrplay plays, its id and song folder",
    "",       "Status 0 while one plays or is starting, 1 when none runs.\n",
    {},       0,
    0,        status_run,
};

namespace {

bool control_paths(const Subcommand& c, hostplayer::player_control::Paths& paths, int& status) {
  std::string error;
  if (hostplayer::player_control::control_paths(paths, error)) return true;
  status = fail(c, EXIT_USAGE, error);
  return false;
}

int stop_run(const Arguments&) {
  const Subcommand& c = stop_command;
  hostplayer::player_control::Paths paths;
  int status = 0;
  if (!control_paths(c, paths, status)) return status;
  pid_t who = 0;
  switch (hostplayer::player_control::stop_player(paths, who)) {
    case hostplayer::player_control::Stop::none:
      return fail(c, EXIT_INVALID, "no scrplay is running");
    case hostplayer::player_control::Stop::stuck:
      return fail(c, EXIT_INVALID, "scrplay (process " + std::to_string(who) + ") does not end");
    case hostplayer::player_control::Stop::stopped: break;
  }
  return EXIT_DONE;
}

int status_run(const Arguments&) {
  hostplayer::player_control::Paths paths;
  int status = 0;
  if (!control_paths(status_command, paths, status)) return status;
  const hostplayer::player_control::Player player = hostplayer::player_control::find_player(paths);
  if (player.pid == 0) {
    std::puts("scrplay is not running");
    return EXIT_INVALID;
  }
  if (player.sounding) {
    std::printf("scrplay is playing (process %ld), song folder %s\n", long(player.pid),
                player.song_folder.c_str());
  } else {
    std::printf("scrplay is starting (process %ld)\n", long(player.pid));
  }
  return EXIT_DONE;
}

}  // namespace

}  // namespace scrtool
