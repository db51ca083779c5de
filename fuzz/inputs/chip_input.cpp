// The OPL2 emulator and its port adapter on an arbitrary stream of
// operations: register writes through the ports at advancing bus times,
// samples generated one by one, runs of the output queue, status and data
// port reads, resets. After every sample the output must stay within what
// the operators that can still be heard could produce; envelopes, stages
// and phases must stay within their widths; the status byte must keep its fixed bits and
// raise the interrupt request exactly while a timer flag is set; the queue
// must account for every sample it renders, keeps or drops.
#include <cstdlib>

#include "chip/opl2.h"
#include "fuzz/inputs/fuzz_inputs.h"
#include "opl2map/opl2_map.h"
#include "platform/host/opl2_port.h"
#include "platform/platform.h"

namespace fuzz {

namespace {

// Operation byte:
//   00xxxxxx register write: the next two bytes are register and value;
//            x * 14 master cycles pass between address and data
//   01xxxxxx generate (x + 1) * 16 samples, one at a time (the queue
//            emptied first)
//   10xxxxxx run the queue on by (x + 1) * 8 samples, then take up to
//            x * 4 of them
//   11---xxx 0, 1: read the status port; 2: read the data port;
//            3: reset; 4: a register write with no time between address
//            and data (two bytes follow); others: let x * 64 cycles pass
enum : uint8_t {
  OP_KIND = 0xC0,
  OP_WRITE = 0x00,
  OP_GENERATE = 0x40,
  OP_RUN = 0x80,
  OP_OTHER = 0xC0,
  OP_ARGUMENT = 0x3F,
};
enum : uint8_t {
  OTHER_STATUS_A = 0,
  OTHER_STATUS_B = 1,
  OTHER_DATA_READ = 2,
  OTHER_RESET = 3,
  OTHER_DIRECT_WRITE = 4,
};

// A small queue, so that runs overflow it and drop samples.
constexpr size_t QUEUE_CAPACITY = 256;
// Samples rendered per input, at most: keeps one input well under a
// millisecond of work per thousand samples.
constexpr uint64_t SAMPLE_BUDGET = 1 << 13;

// Largest output of one operator (the exponent stage at attenuation 0,
// negative: the one's complement of 4084) and the attenuation in envelope
// steps from which an operator's magnitude is 0 (it may still add -1).
constexpr int32_t OPERATOR_PEAK = 4085;
constexpr unsigned SILENT_STEPS = chip::SILENT_LEVEL;
// The most the deep tremolo attenuates, in envelope steps.
constexpr unsigned TREMOLO_DEPTH = 26;
// Rhythm mode's slots enter the mix at twice the weight of a melodic
// channel.
constexpr int32_t RHYTHM_WEIGHT = 2;
constexpr unsigned SLOTS = chip::SLOTS;

// The checks themselves carry no coverage instrumentation: their branches
// say nothing about the chip, and they run on every sample.
#if defined(__clang__)
#define FUZZ_CHECK_FUNCTION __attribute__((no_sanitize("coverage")))
#else
#define FUZZ_CHECK_FUNCTION
#endif

// The most each operator can add to the next sample: its peak if it is
// not silent at its envelope and levels, else 1. A sample sounds the state
// before it, and two carriers reach the sum a sample late, so a sample's
// bound takes the larger of the last two states' figures, each at the
// slot's weight in the sample's mix.
FUZZ_CHECK_FUNCTION void operator_bounds(const chip::Chip& chip, int32_t* bound) {
  // Test bit 0 holds every operator at attenuation 0, whatever its envelope.
  const bool held = chip.register_value(opl2map::REG_TEST) & opl2map::TEST_ZERO_ATTENUATION;
  for (unsigned s = 0; s < SLOTS; ++s) {
    if (held) {
      bound[s] = OPERATOR_PEAK;
      continue;
    }
    const unsigned attenuation = chip.op(s).attenuation;
    // A new tremolo position may take up to its depth off first.
    bound[s] = attenuation < SILENT_STEPS + TREMOLO_DEPTH ? OPERATOR_PEAK : 1;
  }
}

FUZZ_CHECK_FUNCTION int32_t mix_weight(const chip::Chip& chip, unsigned s) {
  const bool rhythm =
      opl2map::field(opl2map::RHYTHM_MODE, chip.register_value(opl2map::REG_RHYTHM));
  return rhythm && s >= chip::FIRST_RHYTHM_SLOT ? RHYTHM_WEIGHT : 1;
}

FUZZ_CHECK_FUNCTION const char* check_fields(const chip::Chip& chip) {
  for (unsigned s = 0; s < SLOTS; ++s) {
    const chip::OperatorView op = chip.op(s);
    if (op.envelope > chip::ENVELOPE_MAX || op.attenuation > chip::ENVELOPE_MAX) {
      return "an envelope beyond its 9 bits";
    }
    if (unsigned(op.stage) > unsigned(chip::EnvelopeStage::release))
      return "an envelope stage out of range";
    if (op.phase >> 19) return "a phase beyond its 19 bits";
  }
  return nullptr;
}

FUZZ_CHECK_FUNCTION const char* check_status(uint8_t status) {
  if ((status & ~(opl2map::STATUS_IRQ | opl2map::STATUS_TIMER1 | opl2map::STATUS_TIMER2)) !=
      opl2map::STATUS_FIXED_BITS) {
    return "the status byte lost its fixed bits";
  }
  const bool flags = status & (opl2map::STATUS_TIMER1 | opl2map::STATUS_TIMER2);
  const bool irq = status & opl2map::STATUS_IRQ;
  if (flags != irq) return "the interrupt request does not follow the timer flags";
  return nullptr;
}

}  // namespace

const char* run_chip(const uint8_t* data, size_t size) {
  host::Opl2Port port(true, QUEUE_CAPACITY);
  const chip::Chip& chip = port.chip();
  uint64_t now = 0;
  uint64_t rendered = 0;
  int16_t samples[QUEUE_CAPACITY];
  size_t at = 0;
  auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };

  while (at < size && rendered < SAMPLE_BUDGET) {
    const uint8_t op = next();
    const uint8_t arg = op & OP_ARGUMENT;
    switch (op & OP_KIND) {
      case OP_WRITE: {
        const uint8_t reg = next();
        const uint8_t value = next();
        port.write(OPL_ADDRESS_PORT, reg, now);
        now += uint64_t(arg) * host::PORT_ACCESS_CYCLES;
        port.write(OPL_DATA_PORT, value, now);
        if (chip.register_value(reg) != value)
          return "a register write did not reach the register file";
        break;
      }
      case OP_GENERATE: {
        const unsigned n = (arg + 1u) * 16;
        while (port.take(samples, QUEUE_CAPACITY) > 0) {
        }
        int32_t before[SLOTS], last[SLOTS];
        for (int32_t& b : last) b = OPERATOR_PEAK;
        for (unsigned i = 0; i < n; ++i) {
          operator_bounds(chip, before);
          int32_t bound = 0;
          for (unsigned s = 0; s < SLOTS; ++s) {
            bound += mix_weight(chip, s) * (before[s] > last[s] ? before[s] : last[s]);
          }
          int16_t s;
          port.run_until(port.next_sample_time() + host::OPL_SAMPLE_CYCLES);
          if (port.take(&s, 1) != 1) return "a generated sample did not reach the queue";
          if (std::abs(int32_t(s)) > bound)
            return "a sample louder than its audible operators can make";
          for (unsigned s = 0; s < SLOTS; ++s) last[s] = before[s];
        }
        rendered += n;
        if (const char* broken = check_fields(chip)) return broken;
        break;
      }
      case OP_RUN: {
        const size_t queued = port.queued();
        const uint64_t dropped = port.dropped();
        const uint64_t count = port.rendered();
        const uint64_t start = port.next_sample_time() > now ? port.next_sample_time() : now;
        now = start + (arg + 1u) * 8 * host::OPL_SAMPLE_CYCLES;
        port.run_until(now);
        const uint64_t made = port.rendered() - count;
        rendered += made;
        const uint64_t total = queued + made;
        const uint64_t kept = total < QUEUE_CAPACITY ? total : QUEUE_CAPACITY;
        if (port.queued() != kept) return "the queue kept other than its rendered samples";
        if (port.dropped() - dropped != total - kept)
          return "the queue dropped other than its overflow";
        const size_t want = size_t(arg) * 4;
        const size_t got = port.take(samples, want);
        if (got != (want < kept ? want : kept) || port.queued() != kept - got) {
          return "take handed out other than the queued samples";
        }
        if (const char* broken = check_fields(chip)) return broken;
        break;
      }
      default: {
        switch (arg & 7) {
          case OTHER_STATUS_A:
          case OTHER_STATUS_B:
            if (const char* broken = check_status(port.read(OPL_ADDRESS_PORT, now))) return broken;
            break;
          case OTHER_DATA_READ:
            if (port.read(OPL_DATA_PORT, now) != 0xFF) return "the write-only data port answered";
            break;
          case OTHER_RESET:
            port.reset();
            if (port.queued() != 0) return "reset kept queued samples";
            for (unsigned s = 0; s < SLOTS; ++s) {
              if (chip.op(s).envelope != chip::ENVELOPE_MAX) return "reset left an envelope open";
            }
            break;
          case OTHER_DIRECT_WRITE: {
            const uint8_t reg = next();
            const uint8_t value = next();
            port.write(OPL_ADDRESS_PORT, reg, now);
            port.write(OPL_DATA_PORT, value, now);
            if (port.registers()[reg] != value) return "the register file missed a write";
            break;
          }
          default: now += uint64_t(arg) * 64; break;
        }
        break;
      }
    }
    // Generated samples move the chip's clock on; the bus follows it.
    if (port.next_sample_time() > now) now = port.next_sample_time();
  }
  return check_status(chip.read_status());
}

}  // namespace fuzz
