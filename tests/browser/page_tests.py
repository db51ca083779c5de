#!/usr/bin/env python3
"""The web page in a real browser against the host programs: the same
samples, bytes and printed lines as scrtool and rolconv, and the controls
doing what they say.

usage: page_tests.py WEB_DIR BIN_DIR EXAMPLES_DIR [unittest arguments, e.g. -k render]

With SCR_PAGE_PICTURE set, the controls' case saves the page playing the
canon there as PNG (the README's picture, remade by the build's
`pictures` target).
"""
import gzip
import json
import os
import re
import subprocess
import sys
import tempfile
import time
import unittest
import zlib
from pathlib import Path

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from browser_session import PageSession

WEB, BIN, EXAMPLES = (Path(p).resolve() for p in sys.argv[1:4])
VERDICT_PREFIXES = ("warning:", "valid:", "invalid")


def run(*args, cwd=None):
    return subprocess.run([str(a) for a in args], capture_output=True, check=False, cwd=cwd)


class PageTest(unittest.TestCase):
    # Whether a file opened plays at once, as it does for a visitor; the
    # tests of positions open files still.
    PLAY_ON_OPEN = False

    @classmethod
    def setUpClass(cls):
        cls.page = PageSession(WEB)
        cls.prepare(cls.page)
        cls.page.open_page()
        cls.page.script("window.scrPage.playOnOpen = arguments[0]", cls.PLAY_ON_OPEN)
        cls.tmp = Path(tempfile.mkdtemp(prefix="scr-page-test-"))

    @classmethod
    def prepare(cls, page):
        """What a class sets up in the browser before the page opens."""

    @classmethod
    def tearDownClass(cls):
        cls.page.close()
        subprocess.run(["rm", "-rf", str(cls.tmp)], check=False)

    def open_files(self, *paths):
        self.page.script("window.scrPage.opened = 0;"
                         "document.getElementById('file-input').value = '';")
        self.page.driver.find_element(By.ID, "file-input").send_keys(
            "\n".join(str(p) for p in paths))
        self.page.wait_until(lambda: self.page.script("return window.scrPage.opened"))

    def offline_against(self, name, host, frames):
        """The worklet's offline render of `frames` samples of the song
        open against the host's WAV `host` (served as reference/NAME): the
        length, the first sample that differs (-1 for none) and the
        loudest."""
        (self.page.reference / name).write_bytes(host)
        # The offline render compares itself against the host's samples in
        # the page and tells where the first one differs.
        return self.page.wait_script("""
            const host = new Int16Array(await (await fetch('reference/' + args[0]))
                .arrayBuffer().then((b) => b.slice(args[1])));
            const page = await window.scrPage.renderOffline(args[2]);
            let first = -1;
            for (let i = 0; i < page.length; ++i) {
              if (page[i] !== host[i]) { first = i; break; }
            }
            let loud = 0;
            for (const s of page) loud = Math.max(loud, Math.abs(s));
            done({ length: page.length, first, loud,
                   page: first < 0 ? 0 : page[first], host: first < 0 ? 0 : host[first] });
        """, name, host.index(b"data") + 8, frames)

    def song_file(self, name, data):
        path = self.tmp / name
        path.write_bytes(data)
        return path


class RenderTest(PageTest):
    """The page's renderings are the host's: sample for sample through the
    worklet, byte for byte in the saved WAV and VGM."""

    def test_worklet_wav_and_vgm_equal_scrtool_render(self):
        for song in ["canon2.scr", "rhythm.scr"]:
            with self.subTest(song=song):
                wav = self.tmp / (Path(song).stem + ".wav")
                r = run(BIN / "scrtool", "render", "--rate", "native", EXAMPLES / song, wav)
                self.assertEqual(r.returncode, 0, r.stderr)
                host = wav.read_bytes()
                self.open_files(EXAMPLES / song)
                frames = self.page.state()["passSamples"]
                self.assertEqual(frames * 2, len(host) - host.index(b"data") - 8)
                result = self.offline_against(wav.name, host, frames)
                self.assertNotIn("error", result)
                self.assertEqual(result["length"], frames)
                self.assertEqual(result["first"], -1,
                                 f"sample {result['first']}: page {result['page']}, "
                                 f"host {result['host']}")
                self.assertGreater(result["loud"], 1000)  # the song, not silence
                self.page.driver.find_element(By.ID, "save-wav").click()
                self.assertEqual(self.page.downloaded(wav.name), host)
                # The song's register writes, as scrtool render writes them
                # without --rate: two passes and the loop.
                vgm = self.tmp / (Path(song).stem + ".vgm")
                r = run(BIN / "scrtool", "render", EXAMPLES / song, vgm)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.page.driver.find_element(By.ID, "save-vgm").click()
                self.assertEqual(self.page.downloaded(vgm.name), vgm.read_bytes())


class VoicesTest(PageTest):
    """Mute and solo from the legend, as scrtool render --mute and --solo
    leave voices out: sample for sample through the worklet, byte for
    byte in the saved WAV, at once while playing; a level meter per voice
    from the module; what the rhythm voices share, said."""

    def legend_button(self, voice, what):
        return self.page.driver.find_element(
            By.CSS_SELECTOR, f"#legend li[data-voice='{voice}'] .voice-{what}")

    def host_wav(self, name, *options):
        wav = self.tmp / name
        r = run(BIN / "scrtool", "render", "--rate", "native", *options,
                EXAMPLES / "rhythm.scr", wav)
        self.assertEqual(r.returncode, 0, r.stderr)
        return wav.read_bytes()

    def test_legend_names_each_voice_by_its_instruments(self):
        # As scrtool draw's legend: each voice's instruments in the order
        # it takes them, here worked out from scrtool info's events.
        info = json.loads(run(BIN / "scrtool", "info", "--json", EXAMPLES / "canon2.scr").stdout)
        taken = {}
        for e in info["events"]:
            if e["event"] == "instrument" and taken.get(e["voice"], [None])[-1] != e["index"]:
                taken.setdefault(e["voice"], []).append(e["index"])
        self.open_files(EXAMPLES / "canon2.scr")
        labels = self.page.script(
            "return [...document.querySelectorAll('#legend li')].map((li) =>"
            " [li.dataset.voice, li.querySelector('.voice-name').textContent])")
        self.assertEqual(len(labels), len(info["voices_used"]))
        for voice, label in labels:
            used = " → ".join(str(i) for i in taken[int(voice)])
            self.assertEqual(label, f"voice {voice}: instrument {used}")
        self.assertTrue(any("→" in label for _, label in labels), labels)

    def test_mute_and_solo_leave_voices_out_as_scrtool_does(self):
        self.open_files(EXAMPLES / "rhythm.scr")
        voices = self.page.script(
            "return [...document.querySelectorAll('#legend li')].map((li) => li.dataset.voice)")
        self.assertIn("8", voices)
        note = self.page.driver.find_element(By.ID, "voice-note").text
        self.assertIn("the tom-tom (8) and the cymbal (9) those of channel 8", note)
        frames = self.page.state()["passSamples"]
        # (options of scrtool render, the buttons pressed to get there)
        for options, presses in [(["--solo", "8"], [(8, "solo")]),
                                 (["--mute", "8"], [(8, "solo"), (8, "mute")]),
                                 (["--solo", "0,8", "--mute", "8"], [(0, "solo"), (8, "solo")])]:
            with self.subTest(options=options):
                for voice, what in presses:
                    self.legend_button(voice, what).click()
                name = "rhythm" + "".join(options).replace("-", "_").replace(",", "_") + ".wav"
                host = self.host_wav(name, *options)
                result = self.offline_against(name, host, frames)
                self.assertEqual(result["length"], frames)
                self.assertEqual(result["first"], -1,
                                 f"sample {result['first']}: page {result['page']}, "
                                 f"host {result['host']}")
                self.assertGreater(result["loud"], 100)
        # The saved WAV leaves out what is muted now (voice 8), as heard.
        self.page.driver.find_element(By.ID, "save-wav").click()
        self.assertEqual(self.page.downloaded("rhythm.wav"),
                         self.host_wav("muted.wav", "--solo", "0"))

    def test_while_playing_the_worklet_takes_them_and_meters_each_voice(self):
        self.open_files(EXAMPLES / "rhythm.scr")
        self.page.script("document.getElementById('play').click()")
        self.page.wait_until(lambda: self.page.state()["seconds"] > 1)
        self.page.wait_until(lambda: any(self.page.script(
            "return [...document.querySelectorAll('#legend meter')].map((m) => m.value)")))
        self.legend_button(6, "solo").click()
        muted = 0x7FF & ~(1 << 6)
        self.page.wait_until(lambda: self.page.state()["worklet"]["muted"] == muted)
        # A muted voice's meter still moves: it shows what the voice plays.
        self.page.wait_until(lambda: max(self.page.state()["worklet"]["peaks"][:6]) > 0)
        classes = self.page.script(
            "return [...document.querySelectorAll('#legend li')].map((li) => li.className)")
        self.assertEqual(sum(c == "voice-silent" for c in classes), len(classes) - 1)
        self.legend_button(6, "mute").click()
        self.page.wait_until(lambda: self.page.state()["worklet"]["muted"] == 0x7FF)
        # Another song starts with every voice.
        self.page.script("document.getElementById('play').click()")
        self.open_files(EXAMPLES / "canon2.scr")
        self.assertEqual(self.page.script("return window.scrPage.voicesMuted()"), 0)
        self.assertEqual(self.page.script(
            "return document.querySelectorAll('#legend [aria-pressed=true]').length"), 0)
        self.page.script("document.getElementById('play').click()")
        self.page.wait_until(lambda: self.page.state()["song"] == "canon2.scr"
                             and self.page.state()["playing"]
                             and self.page.state()["worklet"]["muted"] == 0)
        self.page.script("document.getElementById('play').click()")


class VgmTest(PageTest):
    """A VGM file plays and saves as scrtool render renders it; a gzipped
    one (.vgz) the same; a broken one gets scrtool info's verdict."""

    def offline_first_difference(self, reference, frames):
        return self.page.wait_script("""
            const bytes = await (await fetch('reference/' + args[0])).arrayBuffer();
            const host = new Int16Array(bytes.slice(args[1]));
            const page = await window.scrPage.renderOffline(args[2]);
            let first = page.length === host.length ? -1 : Math.min(page.length, host.length);
            for (let i = 0; i < Math.min(page.length, host.length); ++i) {
              if (page[i] !== host[i]) { first = i; break; }
            }
            done(first);""", reference.name, reference.read_bytes().index(b"data") + 8, frames)

    def test_vgm_plays_and_saves_as_scrtool_renders_it(self):
        vgm = self.tmp / "canon.vgm"
        self.assertEqual(run(BIN / "scrtool", "render", EXAMPLES / "canon2.scr", vgm).returncode, 0)
        wav = self.page.reference / "canon.wav"
        r = run(BIN / "scrtool", "render", "--rate", "native", vgm, wav)
        self.assertEqual(r.returncode, 0, r.stderr)
        host = wav.read_bytes()
        vgz = self.song_file("canon.vgz", gzip.compress(vgm.read_bytes()))
        for path in [vgm, vgz]:
            with self.subTest(file=path.name):
                self.open_files(path)
                s = self.page.state()
                self.assertTrue(s["valid"])
                self.assertEqual(s["passSamples"] * 2, len(host) - host.index(b"data") - 8)
                self.assertEqual(self.offline_first_difference(wav, s["passSamples"]), -1)
                self.page.driver.find_element(By.ID, "save-wav").click()
                self.assertEqual(self.page.downloaded("canon.wav"), host)
                self.assertFalse(self.page.driver.find_element(By.ID, "save-vgm").is_displayed())

    def test_vgm_position_and_loop(self):
        vgm = self.tmp / "rhythm.vgm"
        self.assertEqual(run(BIN / "scrtool", "render", EXAMPLES / "rhythm.scr", vgm).returncode, 0)
        self.open_files(vgm)
        d = self.page.driver
        seek = d.find_element(By.ID, "seek")
        end = self.page.state()["passSamples"]
        # The slider's End key goes to the last sample: without the loop the
        # file ends there, with it the file starts again.
        for loop in [False, True]:
            with self.subTest(loop=loop):
                if self.page.state()["loop"] != loop:
                    d.find_element(By.ID, "loop").click()
                seek.send_keys(Keys.HOME)
                self.page.wait_until(lambda: self.page.state()["samples"] == 0)
                seek.send_keys(Keys.END)
                self.page.wait_until(lambda: self.page.state()["samples"] == end - 1)
                d.find_element(By.ID, "play").click()
                if loop:
                    s = self.page.wait_until(
                        lambda: (lambda s: s if s["playing"] and 0 < s["samples"] < end // 2
                                 else None)(self.page.state()))
                    d.find_element(By.ID, "play").click()
                else:
                    s = self.page.wait_until(
                        lambda: (lambda s: s if not s["playing"] and s["samples"] == end
                                 else None)(self.page.state()))

    def test_broken_vgm_gets_info_verdict(self):
        vgm = self.tmp / "whole.vgm"
        self.assertEqual(run(BIN / "scrtool", "render", EXAMPLES / "rhythm.scr", vgm).returncode, 0)
        cut = self.song_file("cut.vgm", vgm.read_bytes()[:300])
        r = run(BIN / "scrtool", "info", "cut.vgm", cwd=self.tmp)  # named as in the page
        self.assertEqual(r.returncode, 1)
        verdict = [l for l in r.stdout.decode().splitlines() if l.startswith("render:")]
        self.assertTrue(verdict)
        self.open_files(cut)
        s = self.page.state()
        self.assertFalse(s["valid"])
        self.assertEqual(s["verdict"].splitlines(), verdict)
        self.assertFalse(self.page.driver.find_element(By.ID, "play").is_enabled())


class InputTest(PageTest):
    """The page reads every input by the host's rules and bounds, in the
    host's words: what scrtool info prints of a file is what the page lists,
    and the page plays a file exactly when the host plays it."""

    def listing(self):
        return self.page.script(
            "return document.getElementById('listing').textContent").splitlines()

    def test_inputs_are_read_as_the_host_reads_them(self):
        whole = self.tmp / "whole.vgm"
        self.assertEqual(run(BIN / "scrtool", "render", EXAMPLES / "rhythm.scr", whole).returncode, 0)
        vgm = whole.read_bytes()
        packed = gzip.compress(vgm)
        bad_check = bytearray(packed)
        bad_check[-8] ^= 0xFF  # the CRC-32 of the trailer
        bomb = zlib.compressobj(9, zlib.DEFLATED, 31)
        zeros = bytes(1 << 20)
        bomb_bytes = bomb.compress(vgm) + b"".join(bomb.compress(zeros) for _ in range(80))
        bomb_bytes += bomb.flush()
        cases = [  # name, bytes, whether the host plays it
            ("cut.vgz", packed[: len(packed) // 2], False),
            ("check.vgz", bytes(bad_check), False),
            ("members.vgz", gzip.compress(vgm[:1000]) + gzip.compress(vgm[1000:]), True),
            ("bomb.vgz", bomb_bytes, False),  # 80 MiB of zeros after the stream
            ("huge.vgm", vgm + bytes(70 << 20), False),
        ]
        for name, data, plays in cases:
            with self.subTest(file=name):
                path = self.song_file(name, data)
                r = run(BIN / "scrtool", "info", name, cwd=self.tmp)  # named as in the page
                self.assertEqual(r.returncode == 0, plays)
                self.open_files(path)
                self.assertEqual(self.listing(), r.stdout.decode().splitlines())
                self.assertEqual(self.page.state()["valid"], plays)
                path.unlink()


class ConvertTest(PageTest):
    """The converter in the page prints rolconv's lines and writes its bytes."""

    def rolconv(self, score, bank):
        out = self.tmp / "host.scr"
        out.unlink(missing_ok=True)
        r = run(BIN / "rolconv", score, out, bank)
        return r.returncode, r.stdout.decode().splitlines(), out.read_bytes() if out.exists() else None

    def test_conversion_equals_rolconv(self):
        bank = (EXAMPLES / "example.bnk").read_bytes()
        cut_bank = self.song_file("cut.bnk", bank[:60])
        no_bank = self.tmp / "absent.bnk"
        broken_score = self.song_file("broken.rol", (EXAMPLES / "rhythm.rol").read_bytes()[:200])
        # Longer than any score loads: the length alone decides the message.
        long_score = self.song_file("long.rol", bytes(70000))
        wrapped_score = self.song_file("wrapped.rol", bytes(0x20000))
        # The same bank with its data records beyond 16 MiB.
        data_at = int.from_bytes(bank[16:20], "little")
        far = 17 << 20
        far_bank = self.song_file("far.bnk", bank[:16] + far.to_bytes(4, "little") +
                                  bank[20:data_at] + bytes(far - data_at) + bank[data_at:])
        cases = [  # score, bank, the page is given the bank
            (EXAMPLES / "canon.rol", EXAMPLES / "example.bnk", True),
            (EXAMPLES / "rhythm.rol", EXAMPLES / "example.bnk", True),
            (EXAMPLES / "rhythm.rol", no_bank, False),
            (EXAMPLES / "canon.rol", cut_bank, True),
            (broken_score, EXAMPLES / "example.bnk", True),
            (long_score, EXAMPLES / "example.bnk", True),
            (wrapped_score, EXAMPLES / "example.bnk", True),
            (EXAMPLES / "canon.rol", far_bank, True),
        ]
        for score, bank_path, given in cases:
            with self.subTest(score=score.name, bank=bank_path.name):
                status, lines, song = self.rolconv(score, bank_path)
                self.open_files(*([score, bank_path] if given else [score]))
                c = self.page.state()["conversion"]
                self.assertEqual(c["lines"], lines)
                self.assertEqual(c["status"], status)
                save = self.page.driver.find_element(By.ID, "save-scr")
                if status != 0:
                    self.assertFalse(save.is_enabled())
                    continue
                self.assertEqual(self.page.driver.find_element(By.ID, "converter-output")
                                 .get_attribute("textContent"), "\n".join(lines))
                save.click()
                self.assertEqual(self.page.downloaded(score.stem + ".scr"), song)
                self.assertEqual(self.page.state()["song"], score.stem + ".scr")


    def test_dropped_files_convert(self):
        names = ["canon.rol", "example.bnk"]
        for name in names:
            (self.page.reference / name).write_bytes((EXAMPLES / name).read_bytes())
        status, lines, _ = self.rolconv(EXAMPLES / names[0], EXAMPLES / names[1])
        self.page.script("window.scrPage.opened = 0")
        self.page.wait_script("""
            const files = new DataTransfer();
            for (const name of args) {
              const bytes = await (await fetch('reference/' + name)).arrayBuffer();
              files.items.add(new File([bytes], name));
            }
            document.body.dispatchEvent(new DragEvent('drop',
                { dataTransfer: files, bubbles: true, cancelable: true }));
            done();""", *names)
        self.page.wait_until(lambda: self.page.script("return window.scrPage.opened"))
        c = self.page.state()["conversion"]
        self.assertEqual((c["status"], c["lines"]), (status, lines))


class MidiTest(PageTest):
    def test_saved_midi_equals_scrtool_export(self):
        for song in ["canon2.scr", "rhythm.scr"]:
            with self.subTest(song=song):
                out = self.tmp / "host.mid"
                r = run(BIN / "scrtool", "export", EXAMPLES / song, out)
                self.assertEqual(r.returncode, 0, r.stderr)
                self.open_files(EXAMPLES / song)
                self.page.driver.find_element(By.ID, "save-midi").click()
                self.assertEqual(self.page.downloaded(Path(song).stem + ".mid"), out.read_bytes())


class VerdictTest(PageTest):
    """A damaged song gets scrtool info's verdict in its words."""

    def test_damaged_songs_show_info_verdict(self):
        canon = (EXAMPLES / "canon2.scr").read_bytes()
        long_wait = bytearray(canon)
        long_wait[-3:] = bytes([3, 0x40, 0x9C])  # a wait of 40000 for EV_END
        cases = [  # name, bytes, whether the player loads it, scrtool info's status
            ("flag.scr", bytes([2]) + canon[1:], True, 1),
            ("cut.scr", canon[: len(canon) // 2], True, 1),
            ("wait.scr", bytes(long_wait) + bytes([4]), True, 1),
            ("empty.scr", b"", False, 1),
            # more than any player loads: refused unread, as a file that cannot be read
            ("long.scr", canon * 30, False, 2),
        ]
        for name, data, loads, status in cases:
            with self.subTest(song=name):
                path = self.song_file(name, data)
                r = run(BIN / "scrtool", "info", name, cwd=self.tmp)  # named as in the page
                self.assertEqual(r.returncode, status)
                verdict = [l for l in r.stdout.decode().splitlines()
                           if l.startswith(VERDICT_PREFIXES)]
                self.open_files(path)
                s = self.page.state()
                self.assertFalse(s["valid"])
                self.assertEqual(s["verdict"].splitlines(), verdict)
                # The verdict's deciding line, on one line above the transport.
                shown = self.page.driver.find_element(By.ID, "verdict-line").text
                self.assertIn(verdict[-1], shown)
                self.assertNotIn("\n", shown)
                play = self.page.driver.find_element(By.ID, "play")
                self.assertEqual(play.is_enabled(), loads)


class ControlsTest(PageTest):
    """Play, pause, seek and loop by keyboard and click move the position
    the page reports, and the worklet follows."""

    def wait_state(self, test, timeout=10):
        return self.page.wait_until(lambda: (lambda s: s if test(s) else None)(self.page.state()),
                                    timeout)

    def moving(self):
        before = self.page.state()["samples"]
        time.sleep(0.6)
        return self.page.state()["samples"] > before

    def test_keyboard_and_click_control_the_position(self):
        self.open_files(EXAMPLES / "canon2.scr")
        d = self.page.driver
        body = d.find_element(By.TAG_NAME, "body")
        roll = d.find_element(By.ID, "roll")
        keys = ActionChains(d)

        body.click()
        keys.send_keys(Keys.SPACE).perform()
        self.wait_state(lambda s: s["playing"] and s["samples"] > 0)
        self.assertTrue(self.moving())
        ActionChains(d).send_keys(Keys.SPACE).perform()
        paused = self.wait_state(lambda s: not s["playing"])
        time.sleep(0.3)
        self.assertFalse(self.moving())

        # A click on the roll seeks to the tick under it, paused or playing.
        for tick in [100, 40]:
            x = self.page.script("return window.scrPage.timelineX(arguments[0] + 0.5)", tick)
            left = roll.rect["width"] / 2
            ActionChains(d).move_to_element_with_offset(roll, int(x - left), 0).click().perform()
            s = self.wait_state(lambda s, t=tick: s["tick"] == t)
            self.assertFalse(s["playing"])
        # Keys on the focused roll move by ticks.
        for key, tick in [(Keys.ARROW_RIGHT, 41), (Keys.ARROW_LEFT, 40), (Keys.HOME, 0)]:
            roll.send_keys(key)
            self.wait_state(lambda s, t=tick: s["tick"] == t)
        roll.send_keys(Keys.SHIFT + Keys.ARROW_RIGHT)
        self.wait_state(lambda s: s["tick"] == 10)
        # Anywhere else the arrow keys move 5 s, and stop at the start.
        five = 5 * self.page.script("return window.scrPage.nativeRate()")
        at = self.page.state()["samples"]
        self.page.script("document.activeElement.blur()")
        for key, to in [(Keys.ARROW_RIGHT, at + five), (Keys.ARROW_LEFT, at), (Keys.ARROW_LEFT, 0)]:
            ActionChains(d).send_keys(key).perform()
            self.wait_state(lambda s, t=to: abs(s["samples"] - t) <= 1)
        roll.send_keys(Keys.SHIFT + Keys.ARROW_RIGHT)
        self.wait_state(lambda s: s["tick"] == 10)

        d.find_element(By.ID, "play").click()
        s = self.wait_state(lambda s: s["playing"] and s["tick"] >= 11)
        self.assertLess(s["tick"], 40)
        if os.environ.get("SCR_PAGE_PICTURE"):
            self.page.screenshot(os.environ["SCR_PAGE_PICTURE"])
        d.find_element(By.ID, "play").click()
        self.wait_state(lambda s: not s["playing"])

        d.find_element(By.ID, "stop").click()
        s = self.wait_state(lambda s: s["samples"] == 0 and not s["playing"])
        self.assertEqual(s["tick"], 0)

        # Without the loop the song ends where one pass does.
        d.find_element(By.ID, "loop").click()
        last = self.page.state()["passTicks"] - 2
        roll.send_keys(Keys.END)
        self.wait_state(lambda s: s["tick"] == last + 1)
        d.find_element(By.ID, "play").click()
        s = self.wait_state(lambda s: not s["playing"] and s["samples"] == s["passSamples"])
        self.assertEqual(s["pass"], 1)
        d.find_element(By.ID, "loop").click()



def long_canon(ticks):
    """The canon with a last wait of `ticks` before its end: one pass that
    lasts as long as asked, within the song format's rules."""
    canon = (EXAMPLES / "canon2.scr").read_bytes()
    return canon[:-1] + bytes([3, ticks & 0xFF, ticks >> 8, 4])


class OpenTest(PageTest):
    """Each new file starts at 0, paused or playing, whatever came before;
    quick clicks make one audio context; a roll that goes away takes its
    playhead with it."""

    @classmethod
    def prepare(cls, page):
        page.before_each_page("""
            window.pageErrors = [];
            addEventListener('error', (e) => window.pageErrors.push(String(e.message)));
            window.contextsMade = 0;
            const Made = window.AudioContext;
            window.AudioContext = class extends Made {
              constructor(...a) { super(...a); window.contextsMade += 1; } };""")

    def wait_state(self, test, timeout=10):
        return self.page.wait_until(lambda: (lambda s: s if test(s) else None)(self.page.state()),
                                    timeout)

    def test_quick_clicks_make_one_context_that_stops(self):
        self.open_files(EXAMPLES / "canon2.scr")
        # Three clicks before the audio is ready: play, pause, play.
        self.page.script("for (let i = 0; i < 3; ++i) document.getElementById('play').click();")
        self.wait_state(lambda s: s["playing"] and s["samples"] > 0)
        self.assertEqual(self.page.script("return window.contextsMade"), 1)
        self.page.driver.find_element(By.ID, "stop").click()
        s = self.wait_state(lambda s: not s["playing"] and s["samples"] == 0)
        time.sleep(0.5)
        self.assertEqual(self.page.state()["samples"], 0)
        self.assertEqual(self.page.driver.find_element(By.ID, "play").text, "Play")

    def test_each_file_starts_at_zero(self):
        vgm = self.tmp / "canon.vgm"
        self.assertEqual(run(BIN / "scrtool", "render", EXAMPLES / "canon2.scr", vgm).returncode, 0)
        empty = self.song_file("empty.scr", b"")
        sequences = [  # what plays first, then what opens
            (EXAMPLES / "canon2.scr", EXAMPLES / "rhythm.scr"),
            (EXAMPLES / "canon2.scr", EXAMPLES / "canon2.scr"),
            (EXAMPLES / "rhythm.scr", vgm),
            (vgm, EXAMPLES / "canon2.scr"),
            (EXAMPLES / "canon2.scr", empty),
        ]
        for playing in [False, True]:
            for first, then in sequences:
                with self.subTest(first=first.name, then=then.name, playing=playing):
                    self.page.script("window.scrPage.playOnOpen = false")
                    self.open_files(first)
                    self.page.driver.find_element(By.ID, "play").click()
                    self.wait_state(lambda s: s["playing"] and s["seconds"] > 1.0)
                    if not playing:
                        self.page.driver.find_element(By.ID, "play").click()
                        self.wait_state(lambda s: not s["playing"])
                    self.page.script("window.scrPage.playOnOpen = arguments[0]", playing)
                    opened = time.monotonic()
                    self.open_files(then)
                    time.sleep(0.6)  # the old song's last reports have come by now
                    s = self.page.state()
                    since = time.monotonic() - opened
                    self.assertEqual(s["song"], then.name)
                    # Playing, no further than the time since it opened; the
                    # old position (over a second) would show more.
                    self.assertLess(s["seconds"], since + 0.25 if playing and s["passSamples"]
                                    else 0.01)
                    shown = self.page.driver.find_element(By.ID, "time").text
                    self.assertTrue(shown.startswith("0:00"), shown)
                    if not playing and s["passSamples"]:
                        self.page.driver.find_element(By.ID, "play").click()
                        started = time.monotonic()
                        s = self.wait_state(lambda s: s["playing"] and s["samples"] > 0)
                        self.assertLess(s["seconds"], time.monotonic() - started + 0.25)
                    self.page.script("window.scrPage.playOnOpen = false")
                    if s["playing"]:
                        self.page.driver.find_element(By.ID, "play").click()
        self.assertEqual(self.page.script("return window.pageErrors"), [])


class TextsTest(PageTest):
    """What the page says stays true of what is open."""

    def text(self, id):
        return self.page.driver.find_element(By.ID, id).text

    def test_texts_follow_the_file_open(self):
        d = self.page.driver
        # A save's message goes with its file.
        self.open_files(EXAMPLES / "canon2.scr")
        d.find_element(By.ID, "save-midi").click()
        self.page.wait_until(lambda: self.text("save-message").startswith("Saved"))
        self.open_files(EXAMPLES / "rhythm.scr")
        self.assertEqual(self.text("save-message"), "")
        # While looping the time stays within the pass; the pass counts on.
        roll = d.find_element(By.ID, "roll")
        roll.send_keys(Keys.END)
        self.page.wait_until(lambda: self.page.state()["tick"] > 0)
        d.find_element(By.ID, "play").click()
        self.page.wait_until(lambda: self.page.state()["pass"] == 2, 15)
        d.find_element(By.ID, "play").click()
        self.assertLessEqual(self.text("time"), self.text("length"))
        # A VGM file longer than the page plays: one line, no contradiction.
        vgm = self.tmp / "long.vgm"
        r = run(BIN / "scrtool", "render", "--seconds", "660", EXAMPLES / "canon2.scr", vgm)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.open_files(vgm)
        line = self.text("verdict-line")
        self.assertIn("up to 600 s", line)
        self.assertNotIn("render: plays it", line)
        self.assertFalse(d.find_element(By.ID, "play").is_enabled())
        # A gzipped file's size as it came, beside its size unpacked.
        vgz = self.song_file("canon.vgz", gzip.compress(vgm.read_bytes()))
        self.open_files(vgz)
        self.assertIn(f"{vgz.stat().st_size} bytes (gzip, {vgm.stat().st_size} bytes unpacked)",
                      d.find_element(By.ID, "summary").get_attribute("textContent"))
        # A bank alone: the message names every kind there is to open.
        self.open_files(EXAMPLES / "example.bnk")
        message = self.text("open-message")
        for kind in [".scr", ".rol", ".vgm", ".vgz"]:
            self.assertIn(kind, message)

class LayoutTest(unittest.TestCase):
    """Music first at a desktop's and a phone's width: the transport and
    the roll above the fold, nothing wider than the screen, controls a
    finger can hit, hints for the screen and the file, the system's dark
    mode; and the screenshots."""

    SCREENS = [  # name, width, height, touch
        ("1280", 1280, 800, False),
        ("390", 390, 844, True),
        ("360", 360, 740, True),
    ]

    def setUp(self):
        self.page = PageSession(WEB)

    def tearDown(self):
        self.page.close()

    def test_music_first_at_every_width(self):
        for name, width, height, touch in self.SCREENS:
            for dark in [False, True]:
                with self.subTest(screen=name, dark=dark):
                    self.page.emulate(width, height, touch, dark)
                    self.page.driver.get("about:blank")
                    self.page.open_page("index.html#canon")
                    self.page.script("document.getElementById('play').click()")
                    self.page.wait_until(lambda: self.page.state()["seconds"] > 1.5)
                    box = self.page.script("""
                        const r = (id) => document.getElementById(id).getBoundingClientRect();
                        const small = [...document.querySelectorAll(
                            'button, summary, input, label.check, #examples a')]
                          .filter((e) => e.offsetParent && !e.closest('details:not([open]) > :not(summary)'))
                          .filter((e) => (e.closest('label') || e).getBoundingClientRect().height < 44)
                          .map((e) => e.id || e.textContent.trim() || e.type);
                        return { transport: r('transport').bottom, roll: r('roll').top,
                          wide: document.documentElement.scrollWidth, inner: innerWidth,
                          small, hint: document.getElementById('hint').textContent,
                          back: getComputedStyle(document.body).backgroundColor };""")
                    self.assertLess(box["transport"], height)
                    self.assertLess(box["roll"], height - 60)  # the roll shows, not its edge
                    self.assertLessEqual(box["wide"], box["inner"])
                    if touch:
                        self.assertEqual(box["small"], [])
                        self.assertNotIn("arrow", box["hint"])
                        self.assertNotIn("Shift", box["hint"])
                    else:
                        self.assertIn("arrow keys", box["hint"])
                    self.assertEqual(box["back"] == "rgb(255, 255, 255)", not dark)
                    if not dark and name != "360":
                        self.page.driver.save_screenshot(str(WEB / f"screenshot-{name}.png"))

    def test_hints_follow_the_kind_of_file(self):
        vgm = Path(tempfile.mkdtemp(prefix="scr-page-test-")) / "canon.vgm"
        try:
            self.assertEqual(run(BIN / "scrtool", "render", EXAMPLES / "canon2.scr", vgm).returncode, 0)
            self.page.open_page()
            self.page.driver.find_element(By.ID, "file-input").send_keys(str(vgm))
            self.page.wait_until(lambda: self.page.state()["song"] == "canon.vgm")
            hint = self.page.driver.find_element(By.ID, "hint").text
            self.assertNotIn("roll", hint)
            self.assertIn("position", hint)
        finally:
            subprocess.run(["rm", "-rf", str(vgm.parent)], check=False)


class ExamplesTest(PageTest):
    """The bundled examples are the host build's, each opens by its link,
    and one click plays it."""

    PLAY_ON_OPEN = True

    def test_links_open_and_show_each_example(self):
        host = {name: (EXAMPLES / name).read_bytes()
                for name in ["canon2.scr", "rhythm.scr", "canon.rol", "rhythm.rol", "example.bnk"]}
        for name, data in host.items():
            with self.subTest(file=name):
                served = self.page.wait_script(
                    "done(Array.from(new Uint8Array(await (await fetch('examples/' + args[0]))"
                    ".arrayBuffer())))", name)
                self.assertEqual(bytes(served), data)
        cases = [  # link, the song it shows, the conversion's status
            ("canon", "canon2.scr", None),
            ("rhythm", "rhythm.scr", None),
            ("canon-score", "canon.scr", 0),
            ("rhythm-score", "rhythm.scr", 0),
        ]
        for link, song, status in cases:
            with self.subTest(link=link):
                # Opened by its address it shows, and waits for Play.
                self.page.driver.get(self.page.url + "index.html#" + link)
                self.page.wait_script("window.scrPage.ready.then(() => done())")
                s = self.page.state()
                self.assertEqual(s["song"], song)
                self.assertTrue(s["valid"])
                self.assertFalse(s["playing"])
                if status is not None:
                    self.assertEqual(s["conversion"]["status"], status)
                # A click on its link plays it.
                self.page.driver.find_element(By.ID, "play").click()
                self.page.wait_until(lambda: self.page.state()["samples"] > 0)
                self.page.driver.find_element(By.ID, "play").click()
        # An address that names no example opens nothing.
        for other in ["nothing", "constructor"]:
            self.page.driver.get("about:blank")
            self.page.driver.get(self.page.url + "index.html#" + other)
            self.page.wait_script("window.scrPage.ready.then(() => done())")
            self.assertIsNone(self.page.state()["song"])
        self.page.driver.find_element(By.CSS_SELECTOR, "a[href='#rhythm']").click()
        self.page.wait_until(lambda: (lambda s: s["song"] == "rhythm.scr" and s["playing"]
                                      and s["samples"] > 0)(self.page.state()))


class PlaylistTest(PageTest):
    """Several files make a playlist: scores with the bank of their name or
    the one bank given, next and previous, playing on to the next without
    the loop, each with its own verdict."""

    def open_many(self, *paths):
        self.open_files(*paths)
        return self.page.state()["playlist"]

    def test_scores_pair_with_banks(self):
        bank = EXAMPLES / "example.bnk"
        named = self.song_file("canon.bnk", bank.read_bytes())
        cases = [  # files, what the list shows
            ([EXAMPLES / "canon.rol", EXAMPLES / "rhythm.rol", bank],
             ["canon.rol with example.bnk", "rhythm.rol with example.bnk"]),
            ([EXAMPLES / "canon.rol", EXAMPLES / "rhythm.rol", bank, named],
             ["canon.rol with canon.bnk", "rhythm.rol, no bank"]),
            ([EXAMPLES / "canon2.scr", EXAMPLES / "rhythm.rol"],
             ["canon2.scr", "rhythm.rol, no bank"]),
        ]
        for files, shown in cases:
            with self.subTest(files=[f.name for f in files]):
                self.open_many(*files)
                items = [e.find_element(By.TAG_NAME, "button").text for e in
                         self.page.driver.find_elements(By.CSS_SELECTOR, "#playlist li")]
                self.assertEqual(items, shown)

    def test_next_previous_play_on_and_verdicts(self):
        d = self.page.driver
        vgm = self.tmp / "canon.vgm"
        self.assertEqual(run(BIN / "scrtool", "render", EXAMPLES / "canon2.scr", vgm).returncode, 0)
        broken = self.song_file("broken.scr", b"\x02" + (EXAMPLES / "canon2.scr").read_bytes()[1:])
        files = [EXAMPLES / "rhythm.scr", broken, vgm, EXAMPLES / "canon2.scr"]
        self.assertEqual(self.open_many(*files), [f.name for f in files])
        verdicts = {}
        for i, f in enumerate(files):
            s = self.page.state()
            self.assertEqual((s["at"], s["song"]), (i, f.name))
            verdicts[f.name] = s["verdictLine"]
            if i + 1 < len(files):
                d.find_element(By.ID, "next").click()
                self.page.wait_until(lambda i=i: self.page.state()["at"] == i + 1)
        self.assertFalse(d.find_element(By.ID, "next").is_enabled())
        d.find_element(By.ID, "previous").click()
        self.page.wait_until(lambda: self.page.state()["at"] == 2)
        # Each entry shows its own verdict, as it was when it opened.
        shown = [e.text for e in d.find_elements(By.CSS_SELECTOR, "#playlist .verdict")]
        self.assertEqual(shown, [verdicts[f.name] for f in files])
        self.assertIn("invalid", verdicts["broken.scr"])
        self.assertTrue(verdicts["rhythm.scr"].startswith("valid"))
        self.assertNotEqual(verdicts["canon.vgm"], verdicts["rhythm.scr"])
        # Without the loop, the end of one plays on into the next.
        d.find_element(By.ID, "previous").click()
        self.page.wait_until(lambda: self.page.state()["at"] == 1)
        d.find_element(By.ID, "previous").click()
        self.page.wait_until(lambda: self.page.state()["at"] == 0)
        d.find_element(By.ID, "loop").click()
        roll = d.find_element(By.ID, "roll")
        roll.send_keys(Keys.END)
        self.page.wait_until(lambda: self.page.state()["tick"] > 0)
        d.find_element(By.ID, "play").click()
        s = self.page.wait_until(lambda: (lambda s: s if s["at"] == 1 else None)(self.page.state()))
        self.assertEqual(s["song"], "broken.scr")
        d.find_element(By.ID, "loop").click()


class RateTest(PageTest):
    """A context that does not run at the chip's rate: the module converts
    the song to the context's rate, which keeps its length and its pitch."""

    def test_song_keeps_length_and_pitch_at_other_rates(self):
        import numpy
        native_wav = self.tmp / "canon.wav"
        r = run(BIN / "scrtool", "render", "--rate", "native", EXAMPLES / "canon2.scr", native_wav)
        self.assertEqual(r.returncode, 0, r.stderr)
        native = numpy.frombuffer(native_wav.read_bytes()[native_wav.read_bytes().index(b"data") + 8:],
                                  dtype="<i2").astype(float)
        self.open_files(EXAMPLES / "canon2.scr")
        pass_samples = self.page.state()["passSamples"]
        chip_rate = self.page.script("return window.scrPage.nativeRate()")

        def peak(x, rate):
            spectrum = numpy.abs(numpy.fft.rfft(x * numpy.hanning(len(x)), 16 * len(x)))
            return numpy.argmax(spectrum) * rate / (16 * len(x))

        for rate in [44100, 48000]:
            with self.subTest(rate=rate):
                frames = int(pass_samples * rate / chip_rate) + 4 * 128
                result = self.page.wait_script("""
                    const out = await window.scrPage.renderOffline(args[0], args[1], false);
                    done({ ended: out.ended, head: Array.from(out.subarray(0, args[1] * 3)) });""",
                    frames, rate)
                self.assertNotIn("error", result)
                # The song's length: one pass, to within a render quantum.
                self.assertLessEqual(abs(result["ended"] - pass_samples * rate / chip_rate), 128)
                # Its pitch: the strongest line of its first 3 s as at the chip's rate.
                page = numpy.array(result["head"], dtype=float)
                want = peak(native[: int(3 * chip_rate)], chip_rate)
                got = peak(page, rate)
                self.assertLess(abs(1200 * numpy.log2(got / want)), 1.0)
        # Played live in a context forced to another rate, the page says so.
        self.page.script("window.scrPage.contextRate = 44100")
        self.page.driver.find_element(By.ID, "play").click()
        s = self.page.wait_until(lambda: (lambda s: s if s["playing"] and s["samples"] > 0
                                          else None)(self.page.state()))
        self.assertEqual(s["audio"]["sampleRate"], 44100)
        self.assertIn("44100 Hz", self.page.driver.find_element(By.ID, "rate-note").text)
        self.page.driver.find_element(By.ID, "play").click()


class SiteTest(unittest.TestCase):
    """`cmake --install` writes the site alone; it works offline once
    loaded, can be installed, and from file:// says it must be served."""

    def setUp(self):
        self.site = Path(tempfile.mkdtemp(prefix="scr-site-"))
        r = run("cmake", "--install", WEB, "--prefix", self.site)
        self.assertEqual(r.returncode, 0, r.stderr)

    def tearDown(self):
        subprocess.run(["rm", "-rf", str(self.site)], check=False)

    def test_site_offline_installable_and_served_only(self):
        import json
        import struct
        files = sorted(str(p.relative_to(self.site)) for p in self.site.rglob("*") if p.is_file())
        for built in ["CMakeCache.txt", "build.ninja", "compile_commands.json"]:
            self.assertNotIn(built, files)
        self.assertTrue(all(not f.endswith((".a", ".o", ".cmake", ".log")) for f in files), files)
        manifest = json.loads((self.site / "manifest.webmanifest").read_text())
        for key in ["name", "short_name", "start_url", "display", "icons"]:
            self.assertIn(key, manifest)
        sizes = set()
        for icon in manifest["icons"]:
            data = (self.site / icon["src"]).read_bytes()
            if icon["type"] == "image/png":
                width, height = struct.unpack(">II", data[16:24])
                self.assertEqual(f"{width}x{height}", icon["sizes"])
                sizes.add(width)
        self.assertTrue({192, 512} <= sizes)
        # Every file the service worker keeps is in the site.
        worker = (self.site / "service_worker.js").read_text()
        kept = re.findall(r"'([^']+)'", worker[worker.index("FILES"):worker.index("];")])
        for name in kept:
            self.assertTrue(name == "./" or (self.site / name).is_file(), name)

        page = PageSession(self.site)
        try:
            page.open_page()
            page.wait_script("""
                await navigator.serviceWorker.ready;
                while (!navigator.serviceWorker.controller) await new Promise((r) => setTimeout(r, 50));
                done();""")
            page.script("return 1")
            # The network cut: the server is gone, and the page still loads
            # and plays an example.
            page.server.shutdown()
            page.server.server_close()
            page.driver.get(page.url + "index.html#canon")
            page.wait_script("window.scrPage.ready.then(() => done())")
            s = page.state()
            self.assertEqual(s["song"], "canon2.scr")
            self.assertTrue(s["valid"])
            self.assertEqual(page.script("return document.querySelector('link[rel=manifest]')"
                                         ".getAttribute('href')"), "manifest.webmanifest")
            # Opened as a file, it says in one line how to serve it.
            page.driver.get((self.site / "index.html").as_uri())
            served = page.driver.find_element(By.ID, "served")
            self.assertTrue(served.is_displayed())
            self.assertIn("python3 -m http.server", served.text)
        finally:
            page.driver.quit()
            subprocess.run(["rm", "-rf", str(page.work)], check=False)


class MediaSessionTest(PageTest):
    """The system's media controls: the page gives the browser play,
    pause, next and previous, and the title of what is open."""

    PLAY_ON_OPEN = True

    @classmethod
    def prepare(cls, page):
        page.before_each_page("""
            window.mediaHandlers = {};
            if (navigator.mediaSession) {
              const set = navigator.mediaSession.setActionHandler.bind(navigator.mediaSession);
              navigator.mediaSession.setActionHandler = (action, handler) => {
                window.mediaHandlers[action] = handler; set(action, handler); };
            }""")

    def media(self):
        return self.page.script("""return { actions: Object.keys(window.mediaHandlers).sort(),
            title: navigator.mediaSession.metadata && navigator.mediaSession.metadata.title,
            state: navigator.mediaSession.playbackState }""")

    def test_handlers_and_title(self):
        self.open_files(EXAMPLES / "canon2.scr", EXAMPLES / "rhythm.scr")
        m = self.media()
        for action in ["play", "pause", "nexttrack", "previoustrack"]:
            self.assertIn(action, m["actions"])
        self.assertEqual(m["title"], "canon2.scr")
        self.page.script("window.mediaHandlers.play()")
        self.page.wait_until(lambda: self.media()["state"] == "playing")
        self.page.script("window.mediaHandlers.nexttrack()")
        self.page.wait_until(lambda: self.media()["title"] == "rhythm.scr")
        self.page.wait_until(lambda: self.page.state()["playing"])
        self.page.script("window.mediaHandlers.pause()")
        self.page.wait_until(lambda: self.media()["state"] == "paused")
        self.page.script("window.mediaHandlers.previoustrack()")
        self.page.wait_until(lambda: self.media()["title"] == "canon2.scr")
        self.page.script("window.mediaHandlers.pause()")


class SaveTest(PageTest):
    """Saving runs beside the page, with a bar and a cancel, within the
    page's bound on length."""

    def test_long_saves_are_bounded_and_cancellable(self):
        d = self.page.driver
        # 90 minutes a pass: over the bound, refused at once.
        self.open_files(self.song_file("long.scr", long_canon(32767)))
        started = time.monotonic()
        d.find_element(By.ID, "save-wav").click()
        message = self.page.wait_until(
            lambda: d.find_element(By.ID, "save-message").text or None)
        self.assertLess(time.monotonic() - started, 2)
        self.assertIn("at most 30 minutes", message)
        # 22 minutes: the bar moves, the page answers meanwhile, Cancel ends it.
        self.open_files(self.song_file("longish.scr", long_canon(8000)))
        d.find_element(By.ID, "save-wav").click()
        self.page.wait_until(lambda: float(d.find_element(By.ID, "save-bar")
                                           .get_attribute("value")) > 0, 30)
        answered = time.monotonic()
        self.page.script("return 1")
        self.assertLess(time.monotonic() - answered, 0.5)
        d.find_element(By.ID, "save-cancel").click()
        self.page.wait_until(lambda: "cancelled" in d.find_element(By.ID, "save-message").text)
        self.assertFalse(d.find_element(By.ID, "save-progress").is_displayed())
        self.assertEqual(list(self.page.downloads.iterdir()), [])

if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:], verbosity=2)
