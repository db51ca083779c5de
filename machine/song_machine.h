// The simulated PC that plays a song on the host: the host platform put
// back to power-on, the OPL2 on the port bus through its adapter (which
// also keeps the register file and, when asked, a log of the register
// writes), and simulated time moved on by the chip's sample clock. Asking
// for the next n samples moves bus time to the end of those samples; the
// simulated timer delivers its interrupts on the way, each at its exact
// cycle, so INT 1Ch runs the song and the chip applies every register
// write at the sample where it falls. The song's time is therefore the
// number of samples made, and it never drifts from them.
//
// One live per process: the host platform is one machine, and the
// player's modules keep their state at file scope, so a machine is a
// handle on that state (its constructor puts the platform back to
// power-on). A second SongMachine made while one lives is a program's
// fault, not a state to run in: its constructor says so on standard error
// and ends the process, before it could reset the platform under the
// first. Machines one after the other are fine.
#ifndef MACHINE_SONG_MACHINE_H
#define MACHINE_SONG_MACHINE_H

#include <array>
#include <cstddef>
#include <cstdint>

#include "fmdriver/fm_driver.h"
#include "platform/host/opl2_port.h"
#include "player/sequencer.h"
#include "player/timer_hook.h"

namespace machine {

// What decides the register writes still to come: the sequencer's, the FM
// driver's and the timer hook's state whole, and the chip's register file
// as written. Two equal states make the same writes from there on. The
// comparison is the members' own, so a field added to any of them is
// compared too. Compare states of one machine only: the sequencer's
// pointers point into the one buffer that machine loaded its song into,
// where equal pointers are the same place in the song on every pass.
struct MachineState {
  SongState song{};
  FmState fm{};
  TimerState timer{};
  std::array<uint8_t, 256> registers{};
  bool operator==(const MachineState&) const = default;
};

class SongMachine {
 public:
  // `with_chip` false leaves the chip out: the adapter keeps the register
  // file and log alone (reads see an empty bus), for when only the
  // register stream matters.
  explicit SongMachine(bool with_chip = true);
  ~SongMachine();
  SongMachine(const SongMachine&) = delete;
  SongMachine& operator=(const SongMachine&) = delete;

  // Starts the song image `song` (`size` bytes) exactly as scrplay starts
  // the song it has loaded: the image in one buffer of the player's heap,
  // where scrplay reads its file, the timer hook at speed 1, song_start
  // with divisor 3 and gap 30. False if scrplay could not load it (empty,
  // or larger than the heap); then nothing is hooked or started.
  bool start_song(const uint8_t* song, size_t size);
  // The same with the song file at `path`, loaded by the player's own
  // loader; false too if it cannot be read (missing, not a regular file,
  // unreadable).
  bool start_song(const char* path);
  const uint8_t* song() const { return song_; }
  uint16_t song_size() const { return song_size_; }

  // The next `n` samples at the chip's rate (zeros without a chip).
  void render(int16_t* out, size_t n);
  // Moves time on to the end of sample `samples` without keeping output.
  void skip_to_sample(uint64_t samples);
  // Without a chip: moves bus time straight to `cycles`, delivering the
  // interrupts due up to and including it.
  void run_to_cycle(uint64_t cycles);
  // Samples made so far; bus time is at least samples() * 288 cycles.
  uint64_t samples() const { return samples_; }

  // The chip's adapter on the bus, with its register file and log.
  host::Opl2Port& port() { return port_; }
  MachineState state() const;

 private:
  // Hooks the timer and starts the song in its heap buffer, as scrplay's
  // start-up does.
  void start_loaded(const uint8_t* song, uint16_t size);

  // Made first and gone last: the process's one machine, taken or refused
  // before anything of the platform is touched.
  class OnlyOne {
   public:
    OnlyOne();
    ~OnlyOne();
    OnlyOne(const OnlyOne&) = delete;
    OnlyOne& operator=(const OnlyOne&) = delete;
  };

  OnlyOne only_one_;
  host::Opl2Port port_;
  uint64_t samples_ = 0;
  const uint8_t* song_ = nullptr;
  uint16_t song_size_ = 0;
};

}  // namespace machine

#endif
