#!/usr/bin/env python3
"""The page's score editor in a real browser: a tune written with the
mouse and keyboard, undone and redone, saved; the saved score is the one
the score model's own edits make (editor_reference), rolconv makes the
page's song of it byte for byte, and the page's sound is scrtool render's.
An instrument edited in the page saves the bank the bank model's edit makes.

usage: editor_tests.py WEB_DIR BIN_DIR EXAMPLES_DIR EDITOR_REFERENCE [unittest arguments]

With SCR_EDITOR_PICTURE set, the tune's case saves the editor with the
tune written there as PNG (docs/images/editor.png, remade by the build's
`pictures` target).
"""
import base64
import os
import sys
import unittest
from pathlib import Path

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select

from page_tests import BIN, EXAMPLES, PageTest, run

REFERENCE = Path(sys.argv[4]).resolve()


class EditorTest(PageTest):
    def setUp(self):
        self.d = self.page.driver
        # The example bank opened alone, then a new melodic score with it.
        self.open_files(EXAMPLES / "example.bnk")
        self.d.find_element(By.ID, "editor-new").click()
        self.page.wait_until(lambda: self.editor()["open"])

    def editor(self):
        return self.page.script("return window.scrPage.editor.state()")

    def notes(self, voice):
        return sorted((n["start"], n["note"], n["length"]) for n in self.editor()["notes"]
                      if n["voice"] == voice)

    def grid_offset(self, tick, note, dx=0):
        """The pointer offset from the grid's centre to a tick and note."""
        grid = self.d.find_element(By.ID, "editor-grid")
        # Wholly in view: the pointer's origin is the centre of the part in view.
        self.page.script("arguments[0].scrollIntoView({block: 'center'})", grid)
        p = self.page.script("return window.scrPage.editor.pointOf(arguments[0], arguments[1])",
                             tick, note)
        return grid, int(p["x"] + dx - grid.rect["width"] / 2), int(p["y"] - grid.rect["height"] / 2)

    def click(self, tick, note, button="left"):
        grid, x, y = self.grid_offset(tick, note)
        chain = ActionChains(self.d).move_to_element_with_offset(grid, x, y)
        (chain.context_click() if button == "right" else chain.click()).perform()

    def drag(self, tick, note, to_tick, to_note, dx=0, to_dx=0):
        grid, x0, y0 = self.grid_offset(tick, note, dx)
        _, x1, y1 = self.grid_offset(to_tick, to_note, to_dx)
        (ActionChains(self.d).move_to_element_with_offset(grid, x0, y0).click_and_hold()
         .move_to_element_with_offset(grid, (x0 + x1) // 2, (y0 + y1) // 2)
         .move_to_element_with_offset(grid, x1, y1).release().perform())

    def keys(self, *keys):
        ActionChains(self.d).send_keys(*keys).perform()

    def type_into(self, box, text):
        """Replaces a box's text as a person does: all of it chosen, typed over."""
        box.send_keys(Keys.CONTROL, "a")  # the modifier is held to the end of the call
        box.send_keys(text, Keys.TAB)

    def saved_as_reference(self, kind, ext):
        """Saves the editor's file of `ext`; it must be editor_reference's of
        `kind` (made with the example bank). Returns its bytes."""
        self.d.find_element(By.ID, "editor-save-" + ext).click()
        saved = self.page.downloaded("untitled." + ext)
        reference = self.tmp / ("reference." + ext)
        r = run(REFERENCE, kind, EXAMPLES / "example.bnk", reference)
        self.assertEqual(r.returncode, 0, r.stderr)
        self.assertEqual(saved, reference.read_bytes())
        return saved

    def picture(self, path):
        """The editor's section as PNG, the part below the window too."""
        r = self.page.script("const r = document.getElementById('editor').getBoundingClientRect();"
                             "return [r.left + scrollX, r.top + scrollY, r.width, r.height];")
        shot = self.d.execute_cdp_cmd("Page.captureScreenshot", {
            "format": "png", "captureBeyondViewport": True,
            "clip": {"x": r[0], "y": r[1], "width": r[2], "height": r[3], "scale": 1}})
        Path(path).write_bytes(base64.b64decode(shot["data"]))

    def edits(self):
        last = self.editor()["lastEdit"]
        return last["count"] if last else 0

    def next_edit(self, edits):
        """The figures of the first edit after `edits` edits, once its song plays."""
        return self.page.wait_until(lambda: (lambda e: e if e and e["count"] > edits else None)(
            self.editor()["lastEdit"]))

    def control(self, key):
        ActionChains(self.d).key_down(Keys.CONTROL).send_keys(key).key_up(Keys.CONTROL).perform()

    def test_tune_written_undone_redone_and_saved(self):
        Select(self.d.find_element(By.ID, "editor-voice")).select_by_value("0")
        self.click(0, 72)                  # a click: a note of the chosen length (2)
        self.drag(2, 74, 5, 74)            # a drag: ticks 2-5
        # The computer's keys write at the cursor, which follows the last note.
        self.keys("c", "v", "b")
        self.assertEqual(self.notes(0), [(0, 72, 2), (2, 74, 4), (6, 64, 2), (8, 65, 2),
                                         (10, 67, 2)])
        self.drag(10, 67, 12, 69)          # moved
        # Lengthened from its end (the last pixels of the bar) to tick 16.
        self.drag(13, 69, 16, 69, dx=8, to_dx=-2)
        self.assertEqual(self.notes(0)[-1], (12, 69, 4))
        # A note over another is refused with the model's reason.
        self.click(3, 60)
        self.assertIn("one note at a time", self.editor()["message"])

        Select(self.d.find_element(By.ID, "editor-voice")).select_by_value("1")
        self.page.script("document.getElementById('editor-grid').focus()")
        self.keys(Keys.HOME)               # the cursor to tick 0, where the instrument starts
        Select(self.d.find_element(By.ID, "editor-instrument")).select_by_visible_text("STRINGS")
        Select(self.d.find_element(By.ID, "editor-length")).select_by_value("8")
        self.click(0, 48)
        self.click(8, 43)
        self.assertEqual(self.notes(1), [(0, 48, 8), (8, 43, 8)])
        written = self.editor()["notes"]

        # Deleted by a right click, back by Ctrl+Z, gone by Ctrl+Y, back by
        # the Undo button.
        self.click(8, 65, button="right")
        self.assertNotIn((8, 65, 2), self.notes(0))
        self.control("z")
        self.assertIn((8, 65, 2), self.notes(0))
        self.control("y")
        self.assertNotIn((8, 65, 2), self.notes(0))
        self.d.find_element(By.ID, "editor-undo").click()
        self.assertEqual(self.editor()["notes"], written)
        self.assertTrue(self.editor()["canRedo"])

        # Saved: the score the model's edits make; its song rolconv's.
        rol = self.saved_as_reference("tune", "rol")
        self.d.find_element(By.ID, "editor-save-scr").click()
        scr = self.page.downloaded("untitled.scr")
        saved = self.tmp / "untitled.rol"
        saved.write_bytes(rol)
        host = self.tmp / "host.scr"
        r = run(BIN / "rolconv", saved, host, EXAMPLES / "example.bnk")
        self.assertEqual(r.returncode, 0, r.stdout)
        self.assertEqual(scr, host.read_bytes())
        self.d.find_element(By.ID, "editor-save-bnk").click()
        self.assertEqual(self.page.downloaded("untitled.bnk"), (EXAMPLES / "example.bnk").read_bytes())

        if os.environ.get("SCR_EDITOR_PICTURE"):
            self.picture(os.environ["SCR_EDITOR_PICTURE"])

        # What the page plays is scrtool render's sound of that song.
        wav = self.page.reference / "tune.wav"
        r = run(BIN / "scrtool", "render", "--rate", "native", host, wav)
        self.assertEqual(r.returncode, 0, r.stderr)
        data = wav.read_bytes().index(b"data") + 8
        frames = self.page.state()["passSamples"]
        self.assertEqual(frames * 2, len(wav.read_bytes()) - data)
        first = self.page.wait_script("""
            const host = new Int16Array(await (await fetch('reference/tune.wav'))
                .arrayBuffer().then((b) => b.slice(args[0])));
            const page = await window.scrPage.renderOffline(args[1]);
            let first = page.length === host.length ? -1 : 0;
            for (let i = 0; i < page.length; ++i) if (page[i] !== host[i]) { first = i; break; }
            done(first);""", data, frames)
        self.assertEqual(first, -1)

    def test_edit_heard_while_playing(self):
        self.click(0, 60)
        self.d.find_element(By.ID, "editor-play").click()
        self.page.wait_until(lambda: self.page.state()["playing"] and self.page.state()["samples"] > 0)
        before = self.page.state()
        edits = self.edits()
        self.click(4, 64)
        self.assertFalse(self.next_edit(edits)["caughtUp"])  # run there at once
        s = self.page.state()
        # The new song plays on from where the old one was, without a stop.
        self.assertTrue(s["playing"])
        self.assertGreaterEqual(s["samples"], before["samples"])
        self.assertEqual(s["passTicks"], before["passTicks"] + 4)
        self.d.find_element(By.ID, "play").click()
        self.page.wait_until(lambda: not self.page.state()["playing"])

    def test_edit_far_into_a_song_plays_on(self):
        # 10 s into the canon the second instance runs the edited song there
        # while the old one plays, then takes over at the same sample.
        self.open_files(EXAMPLES / "canon.rol", EXAMPLES / "example.bnk")
        self.d.find_element(By.ID, "editor-edit").click()
        self.page.wait_until(lambda: self.editor()["name"] == "canon")
        self.d.find_element(By.ID, "play").click()
        rate = self.page.wait_until(lambda: (self.page.state()["audio"] or {}).get("sampleRate"))
        self.page.wait_script("window.scrPage.timeSeek(args[0]).then(() => done())", 10 * rate)
        # A voice muted in the legend stays muted in the edited song that
        # the second instance takes over.
        self.d.find_element(By.CSS_SELECTOR, "#legend li[data-voice='1'] .voice-mute").click()
        self.page.wait_until(lambda: self.page.state()["worklet"]["muted"] == 1 << 1)
        before = self.page.state()
        edits = self.edits()
        self.page.script("document.getElementById('editor-grid').focus()")
        self.keys(Keys.END, "z")  # a note past the last one: the song grows a tick
        self.assertTrue(self.next_edit(edits)["caughtUp"])
        s = self.page.wait_until(lambda: (lambda s: s if s["samples"] > before["samples"] else None)(
            self.page.state()))
        self.assertTrue(s["playing"])
        self.assertEqual(s["worklet"]["muted"], 1 << 1)
        self.assertEqual(self.d.find_element(
            By.CSS_SELECTOR, "#legend li[data-voice='1'] .voice-mute").get_attribute("aria-pressed"),
            "true")
        self.assertLess(s["samples"], before["samples"] + 2 * rate)  # not started again
        self.assertGreater(s["passTicks"], before["passTicks"])
        self.d.find_element(By.ID, "play").click()
        self.page.wait_until(lambda: not self.page.state()["playing"])

    def test_midi_import_equals_scrtool_import(self):
        midi = self.tmp / "rhythm.mid"
        self.assertEqual(run(BIN / "scrtool", "export", EXAMPLES / "rhythm.scr", midi).returncode, 0)
        for options in [[], ["--melodic"], ["--real-time"]]:
            with self.subTest(options=options):
                host = self.tmp / "host.rol"
                r = run(BIN / "scrtool", "import", midi, host, "--bank", EXAMPLES / "example.bnk",
                        *options)
                self.assertEqual(r.returncode, 0, r.stderr)
                report = [l.removeprefix("scrtool import: ") for l in r.stderr.decode().splitlines()]
                for box, option in [("editor-melodic", "--melodic"), ("editor-real-time", "--real-time")]:
                    if self.d.find_element(By.ID, box).is_selected() != (option in options):
                        self.d.find_element(By.ID, box).click()
                imports = self.editor()["imports"]
                self.open_files(midi)
                self.page.wait_until(lambda: self.editor()["imports"] > imports)
                self.assertEqual(self.editor()["imported"], report)
                self.assertEqual(self.editor()["message"].splitlines(), report)
                self.d.find_element(By.ID, "editor-save-rol").click()
                self.assertEqual(self.page.downloaded("rhythm.rol"), host.read_bytes())

    def test_instrument_edit_saves_the_models_bank(self):
        Select(self.d.find_element(By.ID, "instrument-list")).select_by_visible_text("FLUTE")
        for field, value in [("car_attack", "9"), ("feedback", "2")]:
            self.type_into(self.d.find_element(By.ID, "field-" + field), value)
        fields = self.page.script("return window.scrPage.editor.instruments().fields")
        self.assertEqual((fields["car_attack"], fields["feedback"]), (9, 2))
        # Out of range: refused, the value kept.
        box = self.d.find_element(By.ID, "field-car_multiple")
        was = box.get_attribute("value")
        self.type_into(box, "16")
        self.assertIn("0-15", self.editor()["message"])
        self.assertEqual(box.get_attribute("value"), was)
        name = self.d.find_element(By.ID, "instrument-name")
        for new, button in [("FLUTE2", "instrument-rename"), ("FLUTE3", "instrument-copy")]:
            name.clear()
            name.send_keys(new)
            self.d.find_element(By.ID, button).click()
        self.assertEqual(self.page.script("return window.scrPage.editor.instruments().name"),
                         "FLUTE3")
        # Heard on the keyboard: by a computer key, on a song of its own.
        self.d.find_element(By.ID, "keyboard").click()
        self.keys("z")
        self.page.wait_until(lambda: self.page.state()["previewSamples"] > 0)
        self.assertEqual(self.editor()["message"], "")
        self.saved_as_reference("bank", "bnk")


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]] + sys.argv[5:], verbosity=2)
