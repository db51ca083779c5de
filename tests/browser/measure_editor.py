#!/usr/bin/env python3
"""Measures the editor's time from an edit to its sound in headless
Chromium and prints it for docs/editor.md (a measurement, not a test):
the canon (example score and bank) opened for editing and played; at each
position a note is written by a key on the grid and taken away again
(Ctrl+Z), ten times, and the page's figures read: the edit made and the
score converted (on the main thread), and the new song started in the
worklet and run to the position there (the reply's arrival).

usage: measure_editor.py WEB_DIR EXAMPLES_DIR
"""
import statistics
import sys
import time
from pathlib import Path

from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

from browser_session import PageSession

web, examples = (Path(p).resolve() for p in sys.argv[1:3])
page = PageSession(web)
try:
    page.open_page()
    d = page.driver
    d.find_element(By.ID, "file-input").send_keys(f"{examples / 'canon.rol'}\n{examples / 'example.bnk'}")
    page.wait_until(lambda: page.state()["song"] == "canon.scr")
    d.find_element(By.ID, "editor-edit").click()
    page.wait_until(lambda: page.script("return window.scrPage.editor.state().open"))
    if not page.state()["playing"]:  # an opened file plays at once
        d.find_element(By.ID, "play").click()
    page.wait_until(lambda: page.state()["playing"])
    rate = page.state()["audio"]["sampleRate"]
    grid = d.find_element(By.ID, "editor-grid")
    for seconds in [1, 5, 10, 20, 30]:
        page.wait_script("window.scrPage.timeSeek(args[0]).then(() => done())", int(seconds * rate))
        page.script("document.getElementById('editor-grid').focus()")
        figures = []
        for i in range(10):
            for key in ["z", None]:
                before = page.script("return window.scrPage.editor.state().lastEdit")
                chain = ActionChains(d)
                if key:
                    chain.send_keys(Keys.END, key)  # at the cursor, past the last note
                else:
                    chain.key_down(Keys.CONTROL).send_keys("z").key_up(Keys.CONTROL)
                chain.perform()
                edit = page.wait_until(lambda: (lambda e: e if e and e != before else None)(
                    page.script("return window.scrPage.editor.state().lastEdit")))
                figures.append(edit)
        converted = statistics.median(f["converted"] for f in figures)
        loaded = [f["loaded"] for f in figures]
        print(f"at {seconds} s: edit and conversion {converted:.1f} ms (median), "
              f"sound ready {statistics.median(loaded):.1f} ms median, {max(loaded):.1f} ms most")
finally:
    page.close()
