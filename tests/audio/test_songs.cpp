// The audio tests' instrument.
#include "test_songs.h"

namespace audio_test {

// The leading :: reaches the global function; without it the lookup would stop at this one, which
// takes no arguments.
InstrumentRecord sine_instrument() { return ::sine_instrument(0, 12); }

}  // namespace audio_test
