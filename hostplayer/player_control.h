// The control files of the host's background player, shared by scrplay
// (which holds them) and scrtool stop/status (which read them). They live
// in the per-user runtime folder: $XDG_RUNTIME_DIR, or when that is unset
// a private folder of the user's own under the temporary folder
// ($TMPDIR or /tmp, "scrplay-UID"). Either must be a folder of this user's
// alone: no symbolic link, owned by the user, no access for others.
//
//   scrplay.lock  a POSIX record lock on it is held by the background
//                 player for its whole life; the kernel drops it when the
//                 process ends however it ends, so a lock is never stale,
//                 and its holder's id comes from the kernel (F_GETLK), not
//                 from a file that may name a process reusing an old id
//   scrplay.pid   "ID\nFOLDER\n": the player's id and its song's folder,
//                 written once its sound has started (as
//                 scrplay.pid.newID first, then renamed)
//
// Both must be regular files; anything else there is refused at once,
// never waited on. The player removes them when it ends; after a SIGKILL
// they stay, and the next start or stop clears them. At most one player
// runs per user: a new one stops the running one (and waits for it to
// end) before it takes the lock.
//
// A holder is signalled only when it is proven to be a player: a
// positive id (a lock taken as an open file description lock shows none),
// a process of this user whose program is scrplay, holding the lock when
// looked at. It is signalled through a descriptor of that very process,
// so an id reused meanwhile is never hit. Any other holder is left alone
// and reported.
//
// A POSIX lock belongs to the process and goes with the first close() of
// any descriptor of the file in that process: the holder never opens the
// lock file a second time.
//
// The runtime folder is checked once and held open from then on: every
// control file is opened, written, renamed and removed within the folder
// that was checked, whatever its path names later (a link put in its
// place leads nowhere).
#ifndef HOSTPLAYER_PLAYER_CONTROL_H
#define HOSTPLAYER_PLAYER_CONTROL_H

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>

namespace hostplayer::player_control {

// The program a lock holder must be to be signalled.
inline constexpr const char* PLAYER_PROGRAM = "scrplay";

// A folder held open (O_PATH), closed with its holder.
class HeldFolder {
 public:
  HeldFolder() = default;
  explicit HeldFolder(int fd) : fd_(fd) {}
  ~HeldFolder();
  HeldFolder(HeldFolder&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  HeldFolder& operator=(HeldFolder&& other) noexcept;
  HeldFolder(const HeldFolder&) = delete;
  HeldFolder& operator=(const HeldFolder&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_ = -1;
};

// The runtime folder, held, and the paths of its files as messages name
// them.
struct Paths {
  std::string folder;
  std::string lock;
  std::string pid;
  HeldFolder held;
};

// The names of the control files within the runtime folder.
inline constexpr const char* LOCK_NAME = "scrplay.lock";
inline constexpr const char* PID_NAME = "scrplay.pid";

// Finds (and, under the temporary folder, makes) the runtime folder and
// holds it. False with the reason when it cannot be made or is not the
// user's alone.
bool control_paths(Paths& paths, std::string& error);

// A file as it was made: removed later only if its name still leads to it.
struct FileId {
  dev_t dev = 0;
  ino_t ino = 0;
};
// The file open as `fd`.
FileId file_id(int fd);
// Told the file's identity as soon as a file is made, before it is
// written or renamed into place.
using Made = std::function<void(const FileId&)>;

enum class Holder {
  none,      // no player runs
  player,    // a player, proven as above
  unknown,   // the lock is held, but not provably by a player
  unusable,  // a control file cannot be used (not a regular file, ...)
};

struct Player {
  Holder holder = Holder::none;
  pid_t pid = 0;          // the player's id (Holder::player only)
  bool sounding = false;  // its sound has started (its PID file is written)
  std::string song_folder;
  std::string error;  // why, for Holder::unknown and Holder::unusable
};

Player find_player(const Paths& paths);

// The longest PID file a player writes: an id, a folder, two newlines.
inline constexpr size_t PID_FILE_LIMIT = 32 + 4096;

enum class PidFile {
  absent,    // there is none
  names,     // it is "ID\nFOLDER\n" for the id asked about: `folder` holds FOLDER
             // (which may hold newlines of its own)
  other,     // anything else (another id, a file no player wrote)
  unusable,  // not a regular file, or it cannot be opened: `error` says why
};

// Reads the PID file (at most PID_FILE_LIMIT bytes and one more) for the
// player `pid`, without following a link or waiting.
PidFile read_pid_file(const Paths& paths, pid_t pid, std::string& folder, std::string& error);

// How long a player gets to end after SIGTERM before it gets SIGKILL, and
// then to go, in milliseconds.
inline constexpr int STOP_GRACE_MS = 3000;
inline constexpr int KILL_GRACE_MS = 2000;

enum class Stop {
  none,      // no player was running
  stopped,   // it ended
  stuck,     // it still holds the lock after SIGKILL
  unknown,   // the holder is not provably a player: nothing was signalled
  unusable,  // the lock file cannot be used: nothing was signalled
};

// Ends the running player and waits until it has ended; `who` gets its id,
// `error` the reason for Stop::unknown and Stop::unusable. Clears the files
// a killed player left.
Stop stop_player(const Paths& paths, pid_t& who, std::string& error);

// For the player itself: stops any running player and takes the lock for
// this process. Returns the lock's descriptor, to be kept open for the
// process's life, or -1 with the reason.
int take_lock(const Paths& paths, std::string& error);

// Where write_pid_file puts the new content of the PID file at `path`
// before it is renamed over it, so that a player ended on the way can
// remove it.
std::string temporary_path(const std::string& path);

// Writes "ID\nFOLDER\n" as the PID file, as a whole (a new file renamed
// over it); `made` (if any) is told the new file.
bool write_pid_file(const Paths& paths, pid_t pid, const std::string& song_folder,
                    std::string& error, const Made& made = nullptr);

// The copy of the id the user asked for (SCRPLAY_PID_FILE), in the folder
// of its path, held. Its name must be new, or hold what a player writes
// there ("ID\n", a regular file of this user's that a player killed before
// it could remove it left): anything else is the user's, and refused.
struct IdCopy {
  std::string path;
  std::string name;  // within `held`
  HeldFolder held;
};

// Takes `path` for the id copy; false with the reason when its folder
// cannot be opened or the name holds anything but a player's id copy.
bool open_id_copy(const std::string& path, IdCopy& copy, std::string& error);

// Writes "ID\n" there as a new file (a player's id copy left there is
// removed first), telling `made`. False, touching nothing that is not a
// player's, when the name has meanwhile come to hold anything else.
bool write_id_copy(const IdCopy& copy, pid_t pid, const Made& made, std::string& error);

// Called by take_lock after it has stopped a player and before it tries
// for the lock again: the moment another start may take the lock first.
// Tests set it to make that happen on cue; null otherwise.
void set_retry_hook(void (*hook)());

}  // namespace hostplayer::player_control

#endif
