#!/usr/bin/python3
"""Prints a MIDI file as an independent reader (mido) sees it, one line per
message with its absolute time in MIDI ticks:
  file TYPE DIVISION
  TRACK_NAME|note_on|CHANNEL|KEY|TIME     (likewise note_off, program_change)
  TRACK_NAME|META_TYPE|TEXT|TIME          (marker, instrument_name, set_tempo)

usage: midi_dump.py FILE
"""
import sys

import mido


def main():
    song = mido.MidiFile(sys.argv[1])
    print(f"file {song.type} {song.ticks_per_beat}")
    for track in song.tracks:
        now = 0
        for m in track:
            now += m.time
            if m.type in ("note_on", "note_off"):
                print(f"{track.name}|{m.type}|{m.channel}|{m.note}|{now}")
            elif m.type == "program_change":
                print(f"{track.name}|{m.type}|{m.channel}|{m.program}|{now}")
            elif m.type in ("marker", "text"):
                print(f"{track.name}|{m.type}|{m.text}|{now}")
            elif m.type == "instrument_name":
                print(f"{track.name}|{m.type}|{m.name}|{now}")
            elif m.type == "set_tempo":
                print(f"{track.name}|{m.type}|{m.tempo}|{now}")
            elif m.type == "end_of_track":
                print(f"{track.name}|{m.type}||{now}")


if __name__ == "__main__":
    main()
