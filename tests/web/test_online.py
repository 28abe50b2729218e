# SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
# SPDX-License-Identifier: Apache-2.0
"""A player in the browser and a player on the desktop meet in one room of salvo-server: the
browser through the server's WebSocket door, the desktop over ENet. Both are the autoplay bot.
And the page served to a headset on the network, over HTTPS with TLS before the door.

Needs SALVO_WEB (the built page), SALVO_SERVER and SALVO_DESKTOP (salvo-server and salvo);
run by scripts/test-web.
"""

import http.server
import os
import re
import shutil
import socket
import ssl
import subprocess
import tempfile
import threading
import time
import unittest

import browser

PAGE = os.environ.get("SALVO_WEB", "")
SERVER = os.environ.get("SALVO_SERVER", "")
DESKTOP = os.environ.get("SALVO_DESKTOP", "")
# A whole match on the wall clock, with room for two slow cores.
MATCH_SECONDS = 420
PACE = "8"


def free_port():
    """A port free for both UDP (ENet) and TCP (the WebSocket door) a moment ago."""
    for _ in range(50):
        with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as udp:
            udp.bind(("127.0.0.1", 0))
            port = udp.getsockname()[1]
            with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as tcp:
                try:
                    tcp.bind(("127.0.0.1", port))
                except OSError:
                    continue
                return port
    raise RuntimeError("no port free for both UDP and TCP")


class ProbeServer:
    """The desktop's connectivity probe answered over HTTPS on loopback, with its own CA."""

    def __init__(self, folder):
        self.cert = os.path.join(folder, "probe.pem")
        key = os.path.join(folder, "probe.key")
        subprocess.run(["openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                        "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                        "-keyout", key, "-out", self.cert], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)

        class Answer(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                self.send_response(200)
                self.end_headers()
                self.wfile.write(b"online\n")

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Answer)
        context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        context.load_cert_chain(self.cert, key)
        self.httpd.socket = context.wrap_socket(self.httpd.socket, server_side=True)
        self.url = f"https://127.0.0.1:{self.httpd.server_address[1]}/"
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def wait_for_line(path, text, seconds, process):
    deadline = time.time() + seconds
    while time.time() < deadline:
        with open(path) as log:
            if text in log.read():
                return True
        if process.poll() is not None:
            return False
        time.sleep(0.1)
    return False


class ProcessTest(unittest.TestCase):
    """A folder of its own, the page served, the desktop's probe, and children that end with
    the test."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="salvo-online-")
        self.processes = []
        self.page = None
        self.web = browser.Server(PAGE)
        self.probe = ProbeServer(self.dir)

    def tearDown(self):
        if self.page:
            self.page.close()
        for process in self.processes:
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()
        self.probe.close()
        self.web.close()
        shutil.rmtree(self.dir, ignore_errors=True)

    def start(self, arguments, log, env=None):
        out = open(os.path.join(self.dir, log), "w")
        process = subprocess.Popen(arguments, stdout=out, stderr=subprocess.STDOUT, env=env)
        out.close()
        self.processes.append(process)
        return process

    def log(self, name):
        with open(os.path.join(self.dir, name)) as log:
            return log.read()


@unittest.skipUnless(PAGE and SERVER and DESKTOP and browser.chromium_path(),
                     "needs the page (SALVO_WEB), salvo-server (SALVO_SERVER), salvo "
                     "(SALVO_DESKTOP) and chromium")
class OnlineTest(ProcessTest):
    def test_a_browser_player_and_a_desktop_player_finish_two_matches_in_a_row(self):
        port = free_port()
        server = self.start([SERVER, "--bind", "127.0.0.1", "--port", str(port),
                             "--websocket-port", str(port), "--workers", "2",
                             "--data-dir", os.path.join(self.dir, "server")], "server.log")
        self.assertTrue(wait_for_line(os.path.join(self.dir, "server.log"),
                                      "salvo-server listening", 30, server),
                        self.log("server.log"))

        # A small canvas: SwiftShader draws it on the CPU the server and the desktop share.
        self.page = browser.Browser(size=(480, 270))
        # Both players at one pace, faster than the wall clock: a match in a fraction of the time.
        self.page.open(self.web.url(f"index.html?autoplay=1&pin=4321&seed=5&games=2"
                                    f"&time-scale={PACE}&server=127.0.0.1:{port}"))
        self.page.wait_for(lambda s: s["frames"] > 5, 120, "the page's first frames")

        home = os.path.join(self.dir, "desktop")
        os.makedirs(home)
        config = os.path.join(home, "salvo.toml")
        with open(config, "w") as out:
            out.write(f'probe_url = "{self.probe.url}"\nca_file = "{self.probe.cert}"\n')
        env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home, XDG_DATA_HOME=home)
        # --realtime keeps the desktop at the page's pace: unpaced, it spent its two minutes' wait
        # for a match (game time) in seconds while a busy machine's page was still joining.
        # --verbose: the quick-chat lines it hears are diagnostic lines.
        desktop = self.start([DESKTOP, "--headless", "--verbose", "--realtime", "--autoplay",
                              "--pin", "4321",
                              "--seed", "6", "--games", "2",
                              "--time-scale", PACE, "--server", f"127.0.0.1:{port}",
                              "--config", config],
                             "desktop.log", env)

        # The second match is the rematch both ask for in the room the first one ended in.
        state = self.page.wait_for(lambda s: s["ended"], 2 * MATCH_SECONDS,
                                   "the browser's two matches")
        self.assertEqual(desktop.wait(60), 0, self.log("desktop.log")[-3000:])
        console = "\n".join(self.page.console)
        self.assertEqual(state["result"], 0, console[-3000:])
        # The page made the player's key in the browser's storage and played with it.
        self.assertNotIn("LoadCredentials", console)
        desktop_log = self.log("desktop.log")
        for match in (1, 2):
            browser_won = f"Online match {match}: won" in console
            self.assertNotEqual(browser_won, f"Online match {match}: lost" in console,
                                console[-3000:])
            self.assertEqual(f"Online match {match}: won" in desktop_log, not browser_won,
                             desktop_log[-3000:])
            self.assertEqual(f"Online match {match}: lost" in desktop_log, browser_won,
                             desktop_log[-3000:])
        # Each greeted the other through its quick-chat panel as their battles began.
        self.assertRegex(console, r'QuickChat: \S+ said "Good luck!"')
        self.assertIn('QuickChat: bot5 said "Good luck!"', desktop_log)
        # The browser came through the door, the desktop over UDP, to one room.
        self.assertTrue(re.search(r"WebSocket", self.log("server.log")), self.log("server.log"))
        # The page asked its bot for a name on its first start, and the server took it as the
        # name its key proves.
        self.assertIn("PlayerNameEntry: the player is bot5", console)
        self.assertRegex(self.log("server.log"),
                         r"\('bot5'\) joined room '4321' as actor \d+, verified by its key")
        self.assertNotIn("web_user", self.log("server.log"))


    def test_the_page_watches_a_match_of_two_desktop_players_to_its_end(self):
        port = free_port()
        server = self.start([SERVER, "--bind", "127.0.0.1", "--port", str(port),
                             "--websocket-port", str(port), "--workers", "1",
                             "--data-dir", os.path.join(self.dir, "server")], "server.log")
        self.assertTrue(wait_for_line(os.path.join(self.dir, "server.log"),
                                      "salvo-server listening", 30, server),
                        self.log("server.log"))
        players = {}
        for name, seed in (("alice", "7"), ("bob", "8")):
            home = os.path.join(self.dir, name)
            os.makedirs(home)
            config = os.path.join(home, "salvo.toml")
            with open(config, "w") as out:
                out.write(f'probe_url = "{self.probe.url}"\nca_file = "{self.probe.cert}"\n')
            env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=home, XDG_DATA_HOME=home)
            players[name] = self.start(
                [DESKTOP, "--headless", "--verbose", "--realtime", "--autoplay", "--pin",
                 "9753", "--seed", seed, "--time-scale", PACE, "--player", name,
                 "--server", f"127.0.0.1:{port}", "--config", config], f"{name}.log", env)
            if name == "alice":
                self.assertTrue(wait_for_line(os.path.join(self.dir, "alice.log"),
                                              "Created room with code 9753", 60,
                                              players[name]), self.log("alice.log")[-3000:])
        # The page comes in as a watcher, through the server's WebSocket door.
        self.page = browser.Browser(size=(480, 270))
        self.page.open(self.web.url(f"index.html?spectate=9753&player=wendy&time-scale={PACE}"
                                    f"&server=127.0.0.1:{port}"))
        self.page.wait_for(lambda s: s["watching"], 120, "the page watching the room")
        state = self.page.wait_for(lambda s: s["watchOver"], MATCH_SECONDS,
                                   "the end of the watched match")
        for name, process in players.items():
            self.assertEqual(process.wait(60), 0, self.log(f"{name}.log")[-3000:])
        winner = "alice" if "Online match 1: won" in self.log("alice.log") else "bob"
        console = "\n".join(self.page.console)
        self.assertIn(f"MatchWatcher: the match is over; {winner} won", console)
        self.assertGreaterEqual(state["watchedShots"], 17)
        self.assertIn("wendy", self.log("server.log"))
        self.assertIn("watches room '9753'", self.log("server.log"))


SERVE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                     "serve-web")


@unittest.skipUnless(PAGE and SERVER and browser.chromium_path(),
                     "needs the page (SALVO_WEB), salvo-server (SALVO_SERVER) and chromium")
class LanTest(ProcessTest):
    """The headset owner's way in: scripts/serve-web --lan, HTTPS for the page and TLS in front
    of the server's door."""

    def test_the_page_over_https_reaches_the_server_through_the_secure_door(self):
        udp = free_port()
        door = free_port()
        game = free_port()
        page = free_port()
        server = self.start([SERVER, "--bind", "127.0.0.1", "--port", str(udp),
                             "--websocket-port", str(door), "--workers", "1",
                             "--data-dir", os.path.join(self.dir, "server")], "server.log")
        self.assertTrue(wait_for_line(os.path.join(self.dir, "server.log"),
                                      "salvo-server listening", 30, server),
                        self.log("server.log"))
        env = dict(os.environ, HOME=self.dir)
        serve = self.start(["/usr/bin/python3", SERVE, "--lan", "--port", str(page),
                            "--door-port", str(door), "--game-port", str(game)], "serve.log",
                           env)
        self.assertTrue(wait_for_line(os.path.join(self.dir, "serve.log"), "open https://", 60,
                                      serve), self.log("serve.log"))
        # The certificate is the owner's own, which the headset's browser is told to trust.
        self.page = browser.Browser(size=(480, 270), flags=["--ignore-certificate-errors"])
        self.page.open(f"https://127.0.0.1:{page}/index.html?autoplay=1&pin=2468"
                       f"&server=127.0.0.1:{game}")
        self.page.wait_for(lambda s: s["frames"] > 5, 120, "the page's first frames")
        self.assertTrue(self.page.evaluate("window.isSecureContext"))
        self.page.wait_for(lambda s: any("Created room with code 2468" in line
                                         for line in self.page.console), 60,
                           "the room, made through the secure door")
        self.assertIn("WebSocket", self.log("server.log"))
        self.assertNotIn("the browser made no request", "\n".join(self.page.console))


if __name__ == "__main__":
    unittest.main()
