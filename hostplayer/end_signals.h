// The signals that end a player (SIGTERM, SIGINT, SIGHUP, SIGQUIT) and
// how it ends on them, without ever blocking them. While the player waits
// (in poll on wake_fd()), a signal only wakes it, and it ends in its own
// time: device closed, files removed. While it is inside a call that may
// never return (opening or closing a sound device, which may wait on a
// server or a FIFO for ever), a signal ends the process at once from the
// handler: the files registered are removed and the process ends by that
// signal. The handler may run on any thread, the sound library's too.
#ifndef HOSTPLAYER_END_SIGNALS_H
#define HOSTPLAYER_END_SIGNALS_H

#include <sys/types.h>

namespace hostplayer::end_signals {

// Installs the handlers (no SA_RESTART, so a blocking call returns EINTR
// on the thread that takes the signal) and ignores SIGPIPE. False if the
// wake-up pipe cannot be made.
bool install();

// Readable once an ending signal has come.
int wake_fd();
// The signal that came, or 0.
int received();

// Files to remove when the process ends, also from the handler (at most
// six): the file `name` (which must outlive the process) in the folder
// open as `dir`, removed only while that name still leads to the file
// made (device `dev`, inode `ino`), so that a file put in its place (the
// next player's, or the user's) is never removed. forget() drops one.
void remove_at_once(int slot, int dir, const char* name, dev_t dev, ino_t ino);
void forget(int slot);

// Removes the files registered, each once: by whichever of the program,
// the handler and the deadline of end_within comes to it first.
void remove_files();

// Ends the process by the signal that came, as if it had not been caught.
[[noreturn]] void end_by_signal();

// Sets a deadline for ending in good order: if the process still runs
// `ms` from now, the files registered are removed and it ends, by the
// signal that came (status < 0) or with `status`. Closing a device waits
// for the sound library's thread, and a sound server may keep that asleep
// for seconds (a sink that has just started takes its time); past the
// deadline the kernel closes the connection instead, which ends the
// stream as well.
void end_within(int ms, int status = -1);

// While one lives, a signal ends the process at once. A signal that came
// before it ends the process as it is made, unless it is made to end the
// process in good order after that signal (closing the device).
class AtOnce {
 public:
  enum Earlier { END_NOW, CARRY_ON };
  explicit AtOnce(Earlier earlier = END_NOW);
  ~AtOnce();
  AtOnce(const AtOnce&) = delete;
  AtOnce& operator=(const AtOnce&) = delete;
};

}  // namespace hostplayer::end_signals

#endif
