// scrtool stop and scrtool status: end this user's background scrplay,
// or say whether one plays, through its control files (player_control.h).
#include <cstdio>
#include <string>

#include "hostio/visible_text.h"
#include "hostplayer/player_control.h"
#include "tools/scrtool/subcommand.h"

namespace scrtool {

namespace {

// Declared ahead because the commands below point to these functions, while the functions name the
// commands in their messages.
int stop_run(const NoSettings&, const std::vector<std::string>&);
int status_run(const NoSettings&, const std::vector<std::string>&);

}  // namespace

const Subcommand stop_command = Command<NoSettings>{
    .name = "stop",
    .summary = "end this user's background scrplay, waiting until it has ended",
    .details =
        "Status 1 when no scrplay was running, it would not end, or the lock's holder\n"
        "is not provably a scrplay of this user (it is then left alone); 2 when the\n"
        "control files cannot be used.\n",
    .run = stop_run,
};

const Subcommand status_command = Command<NoSettings>{
    .name = "status",
    .summary = "say whether this user's background scrplay plays, its id and song folder",
    .details =
        "Status 0 while one plays or is starting, 1 when none runs or the lock's\n"
        "holder is not provably a scrplay of this user, 2 when the control files\n"
        "cannot be used.\n",
    .run = status_run,
};

namespace {

// Shared first step of both commands: on false the message has been given and status is
// EXIT_USAGE, so the caller just returns it; on true status is unchanged.
bool control_paths(const Subcommand& c, hostplayer::player_control::Paths& paths, int& status) {
  std::string error;
  if (hostplayer::player_control::control_paths(paths, error)) return true;
  status = fail(c, EXIT_USAGE, error);
  return false;
}

// Turns the outcome of stop_player into a message and an exit status. Finding nothing to stop
// counts as a failure, so a script can tell it from a player that was ended.
int stop_run(const NoSettings&, const std::vector<std::string>&) {
  const Subcommand& c = stop_command;
  hostplayer::player_control::Paths paths;
  int status = 0;
  if (!control_paths(c, paths, status)) return status;
  // Filled by stop_player and used only to name the process that does not end.
  pid_t who = 0;
  std::string error;
  switch (hostplayer::player_control::stop_player(paths, who, error)) {
    case hostplayer::player_control::Stop::none:
      return fail(c, EXIT_INVALID, "no scrplay is running");
    case hostplayer::player_control::Stop::stuck:
      return fail(c, EXIT_INVALID, "scrplay (process " + std::to_string(who) + ") does not end");
    // For this outcome and the next, the reason is the text stop_player left in error; the two
    // differ only in exit status.
    case hostplayer::player_control::Stop::unknown: return fail(c, EXIT_INVALID, error);
    case hostplayer::player_control::Stop::unusable: return fail(c, EXIT_USAGE, error);
    // The one outcome that prints nothing and reaches EXIT_DONE.
    case hostplayer::player_control::Stop::stopped: break;
  }
  return EXIT_DONE;
}

// Only asks find_player and reports, so it leaves a running player as it is. The exit status
// carries the same answer as the text, for scripts.
int status_run(const NoSettings&, const std::vector<std::string>&) {
  hostplayer::player_control::Paths paths;
  int status = 0;
  if (!control_paths(status_command, paths, status)) return status;
  const hostplayer::player_control::Player player = hostplayer::player_control::find_player(paths);
  switch (player.holder) {
    case hostplayer::player_control::Holder::none:
      // That nothing runs is an answer to the question asked, so it goes to standard output like
      // the other states, though the status is not EXIT_DONE.
      std::puts("scrplay is not running");
      return EXIT_INVALID;
    case hostplayer::player_control::Holder::unknown:
      return fail(status_command, EXIT_INVALID, player.error);
    case hostplayer::player_control::Holder::unusable:
      return fail(status_command, EXIT_USAGE, player.error);
    case hostplayer::player_control::Holder::player: break;
  }
  // A player holds the lock in both branches; one that is not yet sounding is reported as
  // starting, without a song folder, and still gives EXIT_DONE.
  if (player.sounding) {
    // The pid is cast to long to match %ld whatever the width of pid_t. The folder name goes
    // through visible_text instead of being printed raw, since a path may hold control characters.
    std::printf("scrplay is playing (process %ld), song folder %s\n", long(player.pid),
                hostio::visible_text(player.song_folder).c_str());
  } else {
    std::printf("scrplay is starting (process %ld)\n", long(player.pid));
  }
  return EXIT_DONE;
}

}  // namespace

}  // namespace scrtool
