"""The page in headless Chromium for the browser tests and measurements:
a static server of the web build (and of a folder of reference files
under /reference/) on the loopback address, a fresh browser profile, a
download folder, and the processes ended by their ids when done.

Chromium is found on PATH (chromium, chromium-browser, google-chrome) or
in CHROMIUM; chromedriver likewise, or in CHROMEDRIVER.
"""
import base64
import functools
import http.server
import os
import shutil
import tempfile
import threading
import time
from pathlib import Path

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service


def find_program(setting, names):
    if os.environ.get(setting):
        return os.environ[setting]
    for name in names:
        found = shutil.which(name)
        if found:
            return found
    raise RuntimeError(f"none of {', '.join(names)} on PATH; set {setting}")


class Handler(http.server.SimpleHTTPRequestHandler):
    """The web build at /, the reference folder at /reference/."""

    def __init__(self, *args, web, reference, **kwargs):
        self.web, self.reference = web, reference
        super().__init__(*args, directory=web, **kwargs)

    def translate_path(self, path):
        if path.startswith("/reference/"):
            return str(Path(self.reference) / Path(path).name)
        return super().translate_path(path)

    def log_message(self, *args):
        pass


class PageSession:
    def __init__(self, web_dir, width=1300, height=1000, env=None):
        self.web_dir = str(web_dir)
        self.work = Path(tempfile.mkdtemp(prefix="scr-browser-"))
        self.reference = self.work / "reference"
        self.downloads = self.work / "downloads"
        self.reference.mkdir()
        self.downloads.mkdir()
        handler = functools.partial(Handler, web=self.web_dir, reference=str(self.reference))
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=self.server.serve_forever, daemon=True).start()
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/"
        options = Options()
        options.binary_location = find_program("CHROMIUM",
                                               ["chromium", "chromium-browser", "google-chrome"])
        for arg in ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                    "--disable-background-networking", "--disable-component-update",
                    "--disable-sync", "--autoplay-policy=no-user-gesture-required",
                    f"--user-data-dir={self.work / 'profile'}", f"--window-size={width},{height}"]:
            options.add_argument(arg)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        service = Service(find_program("CHROMEDRIVER", ["chromedriver"]), env=env)
        self.driver = webdriver.Chrome(service=service, options=options)
        self.driver.set_script_timeout(120)
        self.driver.execute_cdp_cmd("Browser.setDownloadBehavior",
                                    {"behavior": "allow", "downloadPath": str(self.downloads)})

    def before_each_page(self, code):
        """Runs `code` in every page this session opens, before its own scripts."""
        self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": code})

    def emulate(self, width, height, touch=False, dark=False):
        """A screen of `width` x `height` CSS pixels, a phone's (touch) or
        not, in the system's dark mode or not."""
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride", {
            "width": width, "height": height, "deviceScaleFactor": 1, "mobile": touch})
        self.driver.execute_cdp_cmd("Emulation.setTouchEmulationEnabled",
                                    {"enabled": touch, "maxTouchPoints": 1})
        self.driver.execute_cdp_cmd("Emulation.setEmulatedMedia", {"features": [
            {"name": "prefers-color-scheme", "value": "dark" if dark else "light"}]})

    def open_page(self, where="index.html"):
        started = time.monotonic()
        self.driver.get(self.url + where)
        self.wait_script("window.scrPage.ready.then(() => done())")
        return time.monotonic() - started

    def script(self, code, *args):
        return self.driver.execute_script(code, *args)

    def wait_script(self, body, *args):
        """Runs `body` with `done(value)` to call when it has finished."""
        return self.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "const args = Array.from(arguments).slice(0, -1);"
            f"Promise.resolve().then(async () => {{ {body} }})"
            ".catch((e) => done({error: String(e && e.stack || e)}));", *args)

    def state(self):
        return self.script("return window.scrPage.state()")

    def wait_until(self, what, timeout=20):
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            value = what()
            if value:
                return value
            time.sleep(0.05)
        raise AssertionError("timed out waiting")

    def downloaded(self, name, timeout=20):
        path = self.downloads / name
        self.wait_until(lambda: path.exists() and not (self.downloads / (name + ".crdownload")).exists(),
                        timeout)
        data = path.read_bytes()
        path.unlink()
        return data

    def screenshot(self, path):
        """The whole page, not only the window's part of it, as PNG."""
        size = self.driver.execute_cdp_cmd("Page.getLayoutMetrics", {})["cssContentSize"]
        shot = self.driver.execute_cdp_cmd("Page.captureScreenshot", {
            "format": "png", "captureBeyondViewport": True,
            "clip": {"x": 0, "y": 0, "width": size["width"], "height": size["height"], "scale": 1}})
        Path(path).write_bytes(base64.b64decode(shot["data"]))

    def close(self):
        try:
            self.driver.quit()
        finally:
            self.server.shutdown()
            self.server.server_close()
            shutil.rmtree(self.work, ignore_errors=True)
