#!/usr/bin/env python3
"""Measures the web page in headless Chromium and prints the figures for
docs/web.md (a measurement, not a test: nothing here passes or fails):

- the page's load: bytes of every file the page and its worklet fetch,
  and the time from navigation until the module is ready;
- the worklet's time per render quantum (128 samples at the chip's rate,
  a budget of 2.575 ms) while a song plays: rendered back to back on the
  audio thread, and the live mean while playing;
- underruns with the tab in the background: the song plays while another
  tab is in front; the sound server's count (with --pulse), the
  browser's own playback counts and the samples the worklet made are
  read before and after;
- how long a seek to the end of the pass takes (the worklet runs the
  song machine there a stretch a quantum, silent meanwhile);
- how long saving the song as WAV and as VGM takes (scrtool render's code
  in a worker of its own, the module loaded there included), and the
  files' sizes.

With --pulse the browser plays to a PulseAudio server of its own with a
null sink (which takes the sound in real time, as a device does) instead
of whatever output the machine has; the server ends with the measurement.

With --rate R the audio context is made at R Hz instead of the chip's,
so that the worklet's module converts the song to it (its cost shows in
the time per quantum).

usage: measure_page.py [--pulse] [--rate R] WEB_DIR SONG [BACKGROUND_SECONDS (default 60)]
"""
import json
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

from selenium.webdriver.common.by import By

from browser_session import PageSession

args = sys.argv[1:]
pulse = args[:1] == ["--pulse"]
args = args[1:] if pulse else args
rate = None
if args[:1] == ["--rate"]:
    rate, args = int(args[1]), args[2:]
web, song = Path(args[0]).resolve(), Path(args[1]).resolve()
background = float(args[2]) if len(args) > 2 else 60
QUANTUM_BUDGET_MS = 128 / 49716 * 1000


def start_pulse():
    """A private PulseAudio daemon with a null sink; its environment and id."""
    root = Path(tempfile.mkdtemp(prefix="scr-pulse-"))
    env = dict(os.environ, HOME=str(root), XDG_RUNTIME_DIR=str(root / "run"),
               PULSE_RUNTIME_PATH=str(root / "run" / "pulse"))
    (root / "run").mkdir(mode=0o700)
    subprocess.run(["pulseaudio", "-D", "-n", "--exit-idle-time=-1", "--log-level=debug",
                    f"--log-target=file:{root / 'pulse.log'}",
                    "--load=module-native-protocol-unix",
                    "--load=module-null-sink sink_name=web rate=48000 channels=2"],
                   env=env, check=True)
    return env, int((root / "run" / "pulse" / "pid").read_text()), root / "pulse.log", root


def pulse_underruns(log):
    """The server's count of underruns of the browser's stream so far."""
    return log.read_text(errors="replace").count("underrun of '") if log else 0


server = None
env = None
log = None
pulse_root = None
if pulse:
    env, server, log, pulse_root = start_pulse()
page = PageSession(web, env=env)
try:
    loads = [page.open_page() for _ in range(3)]  # the first fills the cache
    files = page.script("""
        return performance.getEntriesByType('navigation').concat(
            performance.getEntriesByType('resource')).map((e) => ({
          name: e.name.replace(location.origin + '/', ''), bytes: e.encodedBodySize }));""")
    ready = page.script("return window.scrPage.loadTimes")
    page.script("window.scrPage.playOnOpen = false; window.scrPage.contextRate = arguments[0]",
                rate)
    page.driver.find_element(By.ID, "file-input").send_keys(str(song))
    page.wait_until(lambda: page.script("return window.scrPage.opened"))
    # From the click until the file is handed over.
    saves = {kind: page.wait_script("""
        const started = performance.now();
        const before = window.scrPage.state().saved;
        document.getElementById(args[0]).click();
        while (window.scrPage.state().saved === before) await new Promise((r) => setTimeout(r, 5));
        done({ ms: performance.now() - started, bytes: window.scrPage.state().saved.size });""",
        "save-" + kind) for kind in ["wav", "vgm"]}
    page.driver.find_element(By.ID, "play").click()
    page.wait_until(lambda: page.state()["reports"] > 10)
    worklet_files = page.script("""
        return performance.getEntriesByType('resource').map((e) => e.name.replace(location.origin + '/', ''));""")

    # The live mean: the worklet's own clock (Date.now in a worklet, whose
    # millisecond steps average out over many quanta) over the minute.
    page.script("""
        window.measure = { busy: 0, quanta: 0, slowest: 0, hidden: [] };
        document.addEventListener('visibilitychange', () =>
          window.measure.hidden.push([document.visibilityState, performance.now()]));
        const node = window.scrPage.audioNode();
        node.port.addEventListener('message', (e) => {
          if (e.data.type !== 'position') return;
          window.measure.busy += e.data.busy;
          window.measure.quanta += e.data.quanta;
          window.measure.slowest = Math.max(window.measure.slowest, e.data.slowest);
        });""")
    time.sleep(3)  # the browser's playback counts lag a little
    before = page.state()
    server_before = pulse_underruns(log)
    started = time.monotonic()
    first = page.driver.current_window_handle
    page.driver.switch_to.new_window("tab")
    page.driver.get("about:blank")
    time.sleep(background)
    page.driver.switch_to.window(first)
    wall = time.monotonic() - started
    after = page.state()
    live = page.script("return window.measure")
    server_after = pulse_underruns(log)
    # Last, as it holds the audio thread: quanta rendered back to back.
    bench = [page.wait_script("done(await window.scrPage.benchWorklet(20000))")["perQuantumMs"]
             for _ in range(5)]
    # A seek to the end of the pass and one back to the start (which starts
    # the machine afresh): the song machine runs to the point.
    seeks = [page.wait_script("done(await window.scrPage.timeSeek(args[0]))", sample)["ms"]
             for sample in [after["passSamples"] - 1, 0]]
    time.sleep(2)
    server_after_bench = pulse_underruns(log)

    def stats(s):
        return s["audio"]["playbackStats"] or {}

    print(json.dumps({
        "output": "PulseAudio null sink" if pulse else "the machine's default",
        "context_rate": page.state()["audio"]["sampleRate"],
        "load_seconds_each": [round(t, 3) for t in loads],
        "module_ready_ms": round(ready["ready"], 1),
        "module_fetch_and_start_ms": round(ready["module"], 1),
        "files": files,
        "page_bytes": sum(f["bytes"] for f in files),
        "files_fetched_once_playing": worklet_files,
        "quantum_budget_ms": round(QUANTUM_BUDGET_MS, 3),
        "worklet_back_to_back_ms_per_quantum": [round(b, 4) for b in bench],
        "worklet_back_to_back_median_ms": round(statistics.median(bench), 4),
        "seek_to_end_of_pass_ms": seeks[0],
        "seek_to_start_ms": seeks[1],
        "saves": {kind: {"ms": round(v["ms"]), "bytes": v["bytes"]} for kind, v in saves.items()},
        "live_mean_ms_per_quantum": round(live["busy"] / max(live["quanta"], 1), 4),
        "live_quanta": live["quanta"],
        "live_slowest_ms": live["slowest"],
        "visibility_changes": live["hidden"],
        "background_wall_seconds": round(wall, 2),
        "worklet_seconds_made": round((after["samples"] - before["samples"]) / 49716, 2),
        "context_seconds": round(after["audio"]["currentTime"] - before["audio"]["currentTime"], 2),
        "underrun_events": stats(after).get("underrunEvents", 0) - stats(before).get("underrunEvents", 0),
        "underrun_seconds": round(stats(after).get("underrunDuration", 0)
                                  - stats(before).get("underrunDuration", 0), 4),
        "playback_stats_before": stats(before),
        "playback_stats_after": stats(after),
        "server_underruns_in_background": server_after - server_before if pulse else None,
        # The back-to-back renders hold the audio thread for a while: the
        # server must see that, or it would not see underruns at all.
        "server_underruns_by_the_bench": server_after_bench - server_after if pulse else None,
    }, indent=1))
finally:
    page.close()
    if server:
        os.kill(server, signal.SIGTERM)
        for _ in range(50):  # the daemon removes its files as it ends
            try:
                os.kill(server, 0)
            except ProcessLookupError:
                break
            time.sleep(0.1)
        shutil.rmtree(pulse_root, ignore_errors=True)
