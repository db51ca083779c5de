// The control files of the host's background player, shared by scrplay
// (which holds them) and scrtool stop/status (which read them). They live
// in the per-user runtime folder: $XDG_RUNTIME_DIR, or when that is unset
// a private folder of the user's own under the temporary folder
// ($TMPDIR or /tmp, "scrplay-UID", mode 0700).
//
//   scrplay.lock  a POSIX record lock on it is held by the background
//                 player for its whole life; the kernel drops it when the
//                 process ends however it ends, so a lock is never stale,
//                 and its holder's id comes from the kernel (F_GETLK), not
//                 from a file that may name a process reusing an old id
//   scrplay.pid   "ID\nFOLDER\n": the player's id and its song's folder,
//                 written once its sound has started
//
// The player removes both when it ends; after a SIGKILL they stay, and
// the next start or stop clears them. At most one player runs per user: a
// new one stops the running one (and waits for it to end) before it takes
// the lock.
//
// A POSIX lock belongs to the process and goes with the first close() of
// any descriptor of the file in that process: the holder never opens the
// lock file a second time.
#ifndef HOSTPLAYER_PLAYER_CONTROL_H
#define HOSTPLAYER_PLAYER_CONTROL_H

#include <sys/types.h>

#include <string>

namespace hostplayer::player_control {

struct Paths {
  std::string folder;
  std::string lock;
  std::string pid;
};

// Finds (and, under the temporary folder, makes) the runtime folder. False
// with the reason when it cannot be made or is not the user's alone.
bool control_paths(Paths& paths, std::string& error);

struct Player {
  pid_t pid = 0;          // 0: no player runs
  bool sounding = false;  // its sound has started (its PID file is written)
  std::string song_folder;
};

Player find_player(const Paths& paths);

// How long a player gets to end after SIGTERM before it gets SIGKILL, and
// then to go, in milliseconds.
inline constexpr int STOP_GRACE_MS = 3000;
inline constexpr int KILL_GRACE_MS = 2000;

enum class Stop {
  none,     // no player was running
  stopped,  // it ended
  stuck,    // it still holds the lock after SIGKILL
};

// Ends the running player and waits until it has ended; `who` gets its id.
// Clears the files a killed player left.
Stop stop_player(const Paths& paths, pid_t& who);

// For the player itself: stops any running player and takes the lock for
// this process. Returns the lock's descriptor, to be kept open for the
// process's life, or -1 with the reason.
int take_lock(const Paths& paths, std::string& error);

// Writes "ID\nFOLDER\n" to `path` as a whole (a new file renamed over it).
bool write_pid_file(const std::string& path, pid_t pid, const std::string& song_folder,
                    std::string& error);

// The single-line form, for the copy of the id the user asked for.
bool write_id_file(const std::string& path, pid_t pid, std::string& error);

}  // namespace hostplayer::player_control

#endif
