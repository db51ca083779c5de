// How the host scrplay stays resident: as a background process of its
// own, the way a Linux user expects of a player that hands the terminal
// back. The program forks; the child starts a new session, closes every
// descriptor it inherited (its standard streams become /dev/null), stops
// the player already running for this user, if any, and takes the control
// lock (player_control.h), starts the sound, writes its PID file and tells
// the parent through a pipe that sound plays; then it leaves the working
// folder for / and plays until an ending signal (end_signals.h). On
// SIGTERM, SIGINT, SIGHUP or SIGQUIT it stops the sound (the device closed
// cleanly, a sound file complete), removes its files and ends by that same
// signal.
//
// The parent ends as soon as the child has answered: with the resident
// exit status and nothing printed when it has sound, else with one line
// "Couldn't start sound: REASON." and status 255; also when no answer
// has come within ANSWER_SECONDS (a device that never opens), after ending
// the child. No success is ever reported without sound.
//
// If the environment variable SCRPLAY_PID_FILE names a file (a relative
// name counts from the song's folder), the child writes its id there too
// (decimal, one line) once sound plays, and removes it when it ends. The
// name must be new or hold an id copy a killed player left; anything else
// there is refused before the running player is stopped
// (player_control.h).
#ifndef HOSTPLAYER_BACKGROUND_H
#define HOSTPLAYER_BACKGROUND_H

#include <cstdint>
#include <functional>
#include <string>

namespace hostplayer {

struct BackgroundSound {
  // Starts sound in the child; false with the reason in `error`.
  std::function<bool(std::string& error)> start;
  // Keeps it going; returns once an ending signal has come.
  std::function<void()> keep;
  // Stops it before the child ends.
  std::function<void()> stop;
};

inline constexpr const char* PID_FILE_VARIABLE = "SCRPLAY_PID_FILE";
// Exit status when the background player cannot be started.
inline constexpr uint8_t NO_SOUND_STATUS = 255;
inline constexpr int ANSWER_SECONDS = 10;

// Makes descriptors 0-2 open (on /dev/null) where they are closed, so
// that nothing the program opens later lands on a standard stream.
void open_standard_streams();

[[noreturn]] void stay_resident_in_background(uint8_t status, const BackgroundSound& sound);

}  // namespace hostplayer

#endif
