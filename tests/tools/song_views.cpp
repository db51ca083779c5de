// Running scrtool and the shared songs.
#include "tests/tools/song_views.h"

#include <gtest/gtest.h>

test_support::RunResult scrtool(const std::vector<std::string>& args) {
  const test_support::RunResult r = test_support::run_program(SCRTOOL_PATH, args);
  EXPECT_TRUE(r.started) << r.error;
  return r;
}

Bytes example_song(bool with_instrument) {
  std::vector<Bytes> events = {ev_note(0, 60, 4), ev_wait(2),        ev_note(1, 67, 6),
                               ev_wait(2),        ev_note(0, 62, 4), ev_end()};
  if (!with_instrument) return song_image(0, {}, events);
  events.insert(events.begin(), ev_instrument(0, 0));
  return song_image(0, {numbered_record(1)}, events);
}

Bytes song_of_size(size_t size) {
  Bytes song = song_header(0, {});
  auto add = [&song](const Bytes& event) { song.insert(song.end(), event.begin(), event.end()); };
  // Notes and waits until 8 to 15 bytes are left before the end, then a
  // mix of both that fills them exactly (any 8 or more is 5a + 3b).
  for (int i = 0; size - song.size() - EV_END_SIZE > 15; ++i) {
    add(ev_note(uint8_t(i % 9), uint8_t(24 + (i % 9) * 9 + i / 9 % 8), uint16_t(1 + i % 3)));
    if (i % 3 == 2) add(ev_wait(1));
  }
  size_t left = size - song.size() - EV_END_SIZE;
  while (left % EV_WAIT_SIZE != 0) {
    add(ev_note(0, 30, 1));
    left -= EV_NOTE_SIZE;
  }
  for (; left > 0; left -= EV_WAIT_SIZE) add(ev_wait(1));
  add(ev_end());
  return song;
}
