// How the host scrplay stays resident: as a background process of its
// own, the way a Linux user expects of a player that hands the terminal
// back. The program forks; the child starts a new session, starts the
// sound and tells the parent through a pipe whether that worked, then
// drops its standard streams (they become /dev/null), leaves the working
// folder for / and plays until it is ended by a signal. On SIGTERM, SIGINT,
// SIGHUP or SIGQUIT it first stops the sound (so the device is closed
// cleanly, and a sound file is complete), then ends by that same signal. The parent ends at
// once: with the resident exit status and nothing printed when the child
// has sound, else with one line saying why and status 255. No success is
// ever reported without sound.
//
// If the environment variable SCRPLAY_PID_FILE names a file, the parent
// writes the child's process id to it (decimal, one line) as soon as the
// child exists, so that tests and scripts can end it by its id.
#ifndef HOSTPLAYER_BACKGROUND_H
#define HOSTPLAYER_BACKGROUND_H

#include <cstdint>
#include <functional>
#include <string>

namespace audio {

// Starts sound in the child; returns false with the reason in `error`.
using SoundStarter = std::function<bool(std::string& error)>;
// Stops it again before the child ends.
using SoundStopper = std::function<void()>;

inline constexpr const char* PID_FILE_VARIABLE = "SCRPLAY_PID_FILE";
// Exit status when the background player cannot be started.
inline constexpr uint8_t NO_SOUND_STATUS = 255;

[[noreturn]] void stay_resident_in_background(uint8_t status, const SoundStarter& start_sound,
                                              const SoundStopper& stop_sound);

}  // namespace audio

#endif
