# SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
# SPDX-License-Identifier: Apache-2.0
"""Headless Chromium driven through the DevTools protocol, for the browser build's tests.

Serves a folder on 127.0.0.1, opens pages in Debian's chromium (WebGL 2 on SwiftShader) and
lets a test evaluate script in the page, read its console and take screenshots.
"""

import base64
import functools
import http.server
import importlib.machinery
import importlib.util
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket


# The page is served as scripts/serve-web serves it, compressed copies and all.
serve_web = importlib.util.module_from_spec(importlib.util.spec_from_loader(
    "serve_web", importlib.machinery.SourceFileLoader(
        "serve_web", os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                  "scripts", "serve-web"))))
serve_web.__loader__.exec_module(serve_web)


class CountingHandler(serve_web.Handler):
    def copyfile(self, source, outputfile):
        data = source.read()
        outputfile.write(data)
        with self.server.lock:
            self.server.sent += len(data)


class Server:
    """The page's server on a free port of 127.0.0.1, on a thread of its own; `sent()` is the
    bytes of the files it has sent so far (compressed where they went so)."""

    def __init__(self, folder):
        handler = functools.partial(CountingHandler, directory=folder)
        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.httpd.sent = 0
        self.httpd.lock = threading.Lock()
        self.port = self.httpd.server_address[1]
        self.thread = threading.Thread(target=self.httpd.serve_forever, daemon=True)
        self.thread.start()

    def sent(self):
        with self.httpd.lock:
            return self.httpd.sent

    def url(self, path=""):
        return f"http://127.0.0.1:{self.port}/{path}"

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def chromium_path():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        found = shutil.which(name)
        if found:
            return found
    return None


class Browser:
    """One headless Chromium with one page; every call has a deadline. `size` is the game's
    canvas (the page's bar below it is 44 pixels high)."""

    def __init__(self, profile=None, size=(960, 540), flags=()):
        self.own_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix="salvo-chromium-")
        self.console = []
        # What the page fetched, once enable_network() is called: url -> the response's
        # encoding and the bytes that came over the wire.
        self.responses = {}
        self.next_id = 0
        arguments = [
            chromium_path(), "--headless=new", "--no-sandbox", "--use-angle=swiftshader",
            "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist", "--no-first-run",
            "--no-default-browser-check", "--disable-extensions", "--mute-audio",
            "--autoplay-policy=no-user-gesture-required", f"--window-size={size[0]},{size[1] + 44}",
            f"--user-data-dir={self.profile}", "--remote-debugging-port=0", *flags,
            "about:blank"]
        # A profile used before keeps the last browser's port.
        port_file = os.path.join(self.profile, "DevToolsActivePort")
        if os.path.exists(port_file):
            os.remove(port_file)
        self.socket = None
        # Chromium's own temporary files (its singleton socket) go with the profile, not in /tmp.
        self.process = subprocess.Popen(arguments, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL,
                                        env={**os.environ, "TMPDIR": self.profile})
        # A browser that never answers is not left running behind the failed test.
        try:
            self._attach(port_file)
        except BaseException:
            self.close()
            raise

    def _attach(self, port_file):
        deadline = time.time() + 30
        while not os.path.exists(port_file) or os.path.getsize(port_file) == 0:
            if time.time() > deadline or self.process.poll() is not None:
                raise RuntimeError("chromium did not start")
            time.sleep(0.1)
        with open(port_file) as lines:
            port = int(lines.read().split()[0])
        targets = []
        while not targets:
            listing = urllib.request.urlopen(f"http://127.0.0.1:{port}/json/list", timeout=10)
            targets = [t for t in json.load(listing) if t["type"] == "page"]
            if not targets:
                time.sleep(0.1)
        self.socket = websocket.create_connection(targets[0]["webSocketDebuggerUrl"], timeout=60,
                                                  suppress_origin=True)
        self.call("Runtime.enable")
        self.call("Page.enable")

    def enable_network(self):
        self.call("Network.enable")
        self._requests = {}

    def _handle(self, message):
        method = message.get("method")
        if method == "Network.responseReceived":
            response = message["params"]["response"]
            headers = {k.lower(): v for k, v in response.get("headers", {}).items()}
            self._requests[message["params"]["requestId"]] = {
                "url": response["url"], "encoding": headers.get("content-encoding", ""),
                "status": response["status"], "worker": response.get("fromServiceWorker", False)}
        elif method == "Network.loadingFinished":
            request = self._requests.pop(message["params"]["requestId"], None)
            if request:
                request["bytes"] = message["params"]["encodedDataLength"]
                self.responses[request["url"]] = request
        elif message.get("method") == "Runtime.consoleAPICalled":
            parts = [a.get("value", a.get("description", "")) for a in message["params"]["args"]]
            self.console.append(" ".join(str(p) for p in parts))
        elif message.get("method") == "Runtime.exceptionThrown":
            details = message["params"]["exceptionDetails"]
            self.console.append("exception: " + details.get("exception", {}).get(
                "description", details.get("text", "")))

    def call(self, method, **params):
        self.next_id += 1
        ident = self.next_id
        self.socket.send(json.dumps({"id": ident, "method": method, "params": params}))
        while True:
            message = json.loads(self.socket.recv())
            if message.get("id") == ident:
                if "error" in message:
                    raise RuntimeError(f"{method}: {message['error']}")
                return message.get("result", {})
            self._handle(message)

    def pump(self, seconds):
        """Takes the page's events (its console) for a while."""
        self.socket.settimeout(seconds)
        try:
            while True:
                self._handle(json.loads(self.socket.recv()))
        except websocket.WebSocketTimeoutException:
            pass
        finally:
            self.socket.settimeout(60)

    def open(self, url, before_scripts=()):
        for script in before_scripts:
            self.call("Page.addScriptToEvaluateOnNewDocument", source=script)
        self.call("Page.navigate", url=url)

    def evaluate(self, expression, await_promise=False):
        result = self.call("Runtime.evaluate", expression=expression, returnByValue=True,
                           awaitPromise=await_promise, userGesture=True)
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def state(self):
        """The game's own account of where it is, or None before it runs."""
        # The exports' wrappers are there before the program is: calledRun says it runs.
        text = self.evaluate("typeof Module !== 'undefined' && Module.calledRun && "
                             "Module._salvo_web_state ? UTF8ToString(Module._salvo_web_state()) "
                             ": ''")
        # Before main has made the game, its state is empty.
        return (json.loads(text) or None) if text else None

    def wait_for(self, predicate, timeout, what, poll=0.25):
        deadline = time.time() + timeout
        while time.time() < deadline:
            state = self.state()
            if state is not None and predicate(state):
                return state
            self.pump(poll)
        raise AssertionError(f"timed out waiting for {what}; last state {self.state()}; "
                             f"console tail {self.console[-15:]}")

    def screenshot(self, path):
        data = self.call("Page.captureScreenshot", format="png")["data"]
        with open(path, "wb") as out:
            out.write(base64.b64decode(data))

    def close(self):
        if self.socket:
            try:
                self.socket.close()
            except Exception:
                pass
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
        if self.own_profile:
            shutil.rmtree(self.profile, ignore_errors=True)
