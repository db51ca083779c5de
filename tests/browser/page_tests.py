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
import os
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
    @classmethod
    def setUpClass(cls):
        cls.page = PageSession(WEB)
        cls.page.open_page()
        cls.tmp = Path(tempfile.mkdtemp(prefix="scr-page-test-"))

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
                (self.page.reference / wav.name).write_bytes(host)
                self.open_files(EXAMPLES / song)
                frames = self.page.state()["passSamples"]
                self.assertEqual(frames * 2, len(host) - host.index(b"data") - 8)
                # The offline render compares itself against the host's
                # samples in the page and tells where the first one differs.
                result = self.page.wait_script("""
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
                """, wav.name, host.index(b"data") + 8, frames)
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
                self.assertEqual(self.page.driver.find_element(By.ID, "converter-output").text,
                                 "\n".join(lines))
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
                shown = self.page.driver.find_element(By.ID, "verdict").text
                self.assertIn(verdict[-1], shown)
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


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[4:], verbosity=2)
