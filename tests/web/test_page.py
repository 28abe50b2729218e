# SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
# SPDX-License-Identifier: Apache-2.0
"""The browser build played in headless Chromium: on the flat page with the mouse, and in an
immersive session of an emulated headset (iwer) with its controller.

Needs SALVO_WEB (the built page's folder) and SALVO_IWER (the emulator's iwer.min.js); run by
scripts/test-web.
"""

import json
import math
import os
import re
import shutil
import socket
import tempfile
import time
import unittest

import browser

PAGE = os.environ.get("SALVO_WEB", "")
IWER = os.environ.get("SALVO_IWER", "")

# The emulated headset, installed before the page's own script runs. The local reference space
# starts where the headset is when the session asks for it: the aiming below relies on that.
INSTALL_HEADSET = """
window.salvoDevice = new IWER.XRDevice(IWER.metaQuest3, {stereoEnabled: true});
salvoDevice.installRuntime({forceInstall: true});
window.salvoLocalOrigin = salvoDevice.position.clone();
// Points the right controller, held below and before the head, at a point of the local space
// ([x, y, z]) and pulls or lets go of its trigger.
window.salvoAim = function(target) {
  var o = salvoLocalOrigin, c = salvoDevice.controllers.right;
  var from = {x: o.x + 0.15, y: o.y - 0.25, z: o.z - 0.2};
  c.position.set(from.x, from.y, from.z);
  var d = {x: target[0] + o.x - from.x, y: target[1] + o.y - from.y, z: target[2] + o.z - from.z};
  var n = Math.hypot(d.x, d.y, d.z);
  d = {x: d.x / n, y: d.y / n, z: d.z / n};
  // The rotation taking the controller's forward (-z) onto d.
  var q = {x: d.y, y: -d.x, z: 0, w: 1 - d.z};
  var m = Math.hypot(q.x, q.y, q.z, q.w);
  c.quaternion.set(q.x / m, q.y / m, q.z / m, q.w / m);
};
window.salvoTrigger = function(value) {
  salvoDevice.controllers.right.updateButtonValue('trigger', value);
};
"""

# A headset's layer hands out a framebuffer object of its own where the emulator draws straight
# to the canvas (a null framebuffer): this gives the emulated layer a real one, with depth.
FRAMEBUFFER_LAYER = """
(function() {
  var Layer = window.XRWebGLLayer;
  class FramebufferLayer extends Layer {
    constructor(session, gl, options) {
      super(session, gl, options);
      var w = this.framebufferWidth, h = this.framebufferHeight;
      var fb = gl.createFramebuffer(), color = gl.createRenderbuffer();
      var depth = gl.createRenderbuffer();
      gl.bindRenderbuffer(gl.RENDERBUFFER, color);
      gl.renderbufferStorage(gl.RENDERBUFFER, gl.RGBA8, w, h);
      gl.bindRenderbuffer(gl.RENDERBUFFER, depth);
      gl.renderbufferStorage(gl.RENDERBUFFER, gl.DEPTH_COMPONENT24, w, h);
      gl.bindFramebuffer(gl.FRAMEBUFFER, fb);
      gl.framebufferRenderbuffer(gl.FRAMEBUFFER, gl.COLOR_ATTACHMENT0, gl.RENDERBUFFER, color);
      gl.framebufferRenderbuffer(gl.FRAMEBUFFER, gl.DEPTH_ATTACHMENT, gl.RENDERBUFFER, depth);
      gl.bindFramebuffer(gl.FRAMEBUFFER, null);
      this.salvoFramebuffer = fb;
      window.salvoOwnFramebuffer = true;
    }
    get framebuffer() { return this.salvoFramebuffer; }
  }
  window.XRWebGLLayer = FramebufferLayer;
})();
"""

# WebXR layers as a headset's browser offers them: the emulator's layers polyfill. iwer 2.5
# installs the polyfill's XRWebGLBinding and then its own (which has no layers) over it; the
# first one is kept.
LAYERS = """
(function() {
  var kept;
  Object.defineProperty(window, 'XRWebGLBinding', {configurable: true,
    get: function() { return kept; },
    set: function(binding) { if (!kept || !kept.prototype.createProjectionLayer) kept = binding; }});
})();
"""

# Faster than the wall clock, within what the game takes.
FAST = "&time-scale=8"
# Long enough for a whole game under SwiftShader on two slow cores.
GAME_SECONDS = 600
# The whole games' canvas: small, for SwiftShader draws it on the CPU.
SMALL = (480, 270)


def emulator_scripts(own_framebuffer=False, layers=False):
    with open(IWER) as script:
        scripts = [script.read()]
    if layers:
        scripts += [LAYERS, INSTALL_HEADSET.replace("forceInstall: true",
                                                    "forceInstall: true, polyfillLayers: true")]
    else:
        scripts.append(INSTALL_HEADSET)
    if own_framebuffer:
        scripts.append(FRAMEBUFFER_LAYER)
    return scripts


@unittest.skipUnless(PAGE and IWER and browser.chromium_path(),
                     "needs the built page (SALVO_WEB), iwer (SALVO_IWER) and chromium")
class PageTest(unittest.TestCase):
    def setUp(self):
        self.server = browser.Server(PAGE)
        self.profile = None
        self.page = None

    def tearDown(self):
        if self.page:
            self.page.close()
        self.server.close()

    def open(self, query="", scripts=(), profile=None, size=(960, 540)):
        if self.page:
            self.page.close()
        self.page = browser.Browser(profile=profile, size=size)
        self.page.open(self.server.url("index.html" + query), scripts)
        return self.page.wait_for(lambda s: s["frames"] > 5, 120, "the game's first frames")

    def call(self, function, *arguments):
        types = json.dumps(["string"] * len(arguments))
        text = self.page.evaluate(
            f"Module.ccall({json.dumps(function)}, 'string', {types}, {json.dumps(arguments)})")
        return json.loads(text)

    def drawn(self):
        """Each picture's share of drawn pixels in the next frame: the page, or both eyes."""
        self.page.evaluate("Module._salvo_web_probe()")
        return self.page.wait_for(lambda s: s["drawn"], 30, "a probed frame")["drawn"]

    def click(self, name):
        """Moves the mouse onto a scene object and clicks it, as a player would: the press
        waits until the pointer is on it (a slow page's frame may not have seen the move)."""
        x, y = self.call("salvo_web_project", name)
        for kind in ("mouseMoved", "mousePressed", "mouseReleased"):
            self.page.call("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left",
                           clickCount=1)
            self.page.pump(0.2)
            if kind == "mouseMoved":
                deadline = time.time() + 10
                while self.page.state()["hovered"] != name and time.time() < deadline:
                    self.page.pump(0.1)

    def enter_vr(self):
        self.page.wait_for(lambda s: True, 10, "the game")
        self.page.pump(0.5)
        self.assertFalse(self.page.evaluate("document.getElementById('enter-vr').disabled"),
                         "the page offers no VR with an emulated headset")
        self.page.evaluate("document.getElementById('enter-vr').click()")
        return self.page.wait_for(lambda s: s["immersive"] and s["eyes"] == 2, 60,
                                  "an immersive session drawing both eyes")

    def test_a_first_start_asks_for_a_name_then_the_mouse_starts_a_game(self):
        state = self.open()
        # A browser has no login name of the player's own: the page asks for one.
        self.assertIn("NameScreen", state["screens"])
        self.assertNotIn("MenuScreen", state["screens"])
        self.page.screenshot(os.path.join(PAGE, "name.png"))
        for key in ("NameKeyw", "NameKeye", "NameCaseKey", "NameKeyb", "NameSpaceKey",
                    "NameKey7"):
            self.click(key)
        self.assertEqual(self.call("salvo_web_text", "NameText"), "weB 7_")
        self.click("NameDoneButton")
        state = self.page.wait_for(lambda s: "MenuScreen" in s["screens"], 30, "the menu")
        self.assertNotIn("NameScreen", state["screens"])
        self.assertEqual(self.call("salvo_web_text", "PlayerNameText"), "Playing as weB 7")
        self.assertGreater(self.drawn()[0], 0.5, "the page shows little but the clear colour")
        self.page.screenshot(os.path.join(PAGE, "menu.png"))
        self.click("EasyButton")
        # Patient: a page drawn by SwiftShader on two busy cores makes a few frames a second.
        self.page.wait_for(lambda s: "PlacementScreen" in s["screens"], 120,
                           "the placement screen after a click on Easy")
        voices = self.page.evaluate("Module.salvoVoices || 0")
        self.click("RandomFleetButton")
        self.click("ReadyButton")
        self.page.wait_for(lambda s: "EnemyScreen" in s["screens"], 120, "the battle")
        # The first shot's sounds are decoded and started in Web Audio, after the sea's loop.
        self.assertGreater(voices, 0)
        self.click("EnemySquare")
        deadline = time.time() + 20
        while self.page.evaluate("Module.salvoVoices || 0") <= voices:
            self.assertLess(time.time(), deadline, "the shot made no sound")
            self.page.pump(0.25)

    def test_exit_stops_the_game_and_the_page_offers_it_again(self):
        self.open("?player=quitter")
        self.click("ExitButton")
        state = self.page.wait_for(lambda s: s["ended"], 30, "the game's end after Exit")
        self.assertEqual(state["result"], 0)
        self.page.wait_for(lambda s: not self.page.evaluate(
            "document.getElementById('ended').hidden"), 10, "the page's Play again")
        self.assertEqual(self.page.evaluate("document.getElementById('ended-text').textContent"),
                         "Salvo has stopped.")
        self.page.evaluate("document.getElementById('play-again').click()")
        # A fresh game, on its menu.
        state = self.page.wait_for(lambda s: s["frames"] > 5 and not s["ended"], 120,
                                   "the game started again")
        self.assertIn("MenuScreen", state["screens"])
        self.assertTrue(self.page.evaluate("document.getElementById('ended').hidden"))

    def test_a_server_that_never_answers_is_called_unreachable_not_lost(self):
        with socket.socket() as closed:
            closed.bind(("127.0.0.1", 0))
            port = closed.getsockname()[1]
        self.open(f"?server=127.0.0.1:{port}&player=lonely")
        self.click("MultiplayerButton")
        deadline = time.time() + 60
        while self.call("salvo_web_text", "MultiplayerFeedbackText") != \
                "Could not reach the game server":
            self.assertLess(time.time(), deadline, self.call("salvo_web_text",
                                                             "MultiplayerFeedbackText"))
            self.page.pump(0.25)
        self.assertEqual(self.call("salvo_web_text", "LostConnectionScreenText"),
                         "Could not reach the game server")

    def test_a_browser_without_webgl2_is_told_so_before_the_game_is_downloaded(self):
        self.page = browser.Browser(flags=["--disable-webgl"])
        self.page.open(self.server.url("index.html"))
        status = ""
        deadline = time.time() + 60
        while status != "salvo: this browser has no WebGL 2":
            self.assertLess(time.time(), deadline, status)
            self.page.pump(0.25)
            status = self.page.evaluate("document.getElementById('status').textContent")
        self.page.pump(1.0)
        # The page itself and its icon, not the game's megabyte.
        self.assertLess(self.server.sent(), 64 * 1024)

    def test_a_page_loaded_once_is_installable_and_plays_a_game_offline(self):
        profile = tempfile.mkdtemp(prefix="salvo-profile-")
        try:
            self.open(profile=profile, size=SMALL)
            manifest = self.page.evaluate(
                "fetch(document.querySelector('link[rel=manifest]').href).then(r => r.json())",
                await_promise=True)
            self.assertEqual(manifest["name"], "Salvo")
            self.assertEqual(manifest["display"], "fullscreen")
            for icon in manifest["icons"] + [{"src": self.page.evaluate(
                    "document.querySelector('link[rel=icon]').href")}]:
                self.assertEqual(self.page.evaluate(
                    f"fetch({json.dumps(icon['src'])}).then(r => r.status + ' ' + "
                    "r.headers.get('content-type'))", await_promise=True), "200 image/png", icon)
            # The worker is active once it holds every file of the page.
            self.assertTrue(self.page.evaluate(
                "Promise.race([navigator.serviceWorker.ready.then(r => !!r.active), "
                "new Promise(done => setTimeout(() => done(false), 30000))])", await_promise=True),
                "no service worker took the page within 30 s")
            # What the browser's "install" needs is all there.
            self.assertEqual(self.page.call("Page.getInstallabilityErrors")["installabilityErrors"],
                             [])

            # No server, no network: the page comes from the worker, and a game is played.
            self.server.close()
            self.open("?autoplay=1&games=1&difficulty=1&seed=2" + FAST, profile=profile,
                      size=SMALL)
            self.page.call("Network.enable")
            self.page.call("Network.emulateNetworkConditions", offline=True, latency=0,
                           downloadThroughput=-1, uploadThroughput=-1)
            state = self.page.wait_for(lambda s: s["ended"], GAME_SECONDS, "the offline game")
            self.assertEqual(state["result"], 0, self.page.console[-15:])
            self.assertTrue({"WonScreen", "LostScreen"} & set(state["screens"]), state["screens"])
        finally:
            if self.page:
                self.page.close()
                self.page = None
            shutil.rmtree(profile, ignore_errors=True)

    def test_the_controller_selects_easy_and_the_headset_turns_the_camera(self):
        # The layer's framebuffer as the emulator gives it (the canvas), one of its own, and a
        # projection layer both eyes fill in one pass.
        two_passes = None
        for own_framebuffer, layers in ((False, False), (True, False), (False, True)):
            with self.subTest(own_framebuffer=own_framebuffer, layers=layers):
                self.open("?player=headset", scripts=emulator_scripts(own_framebuffer, layers))
                state = self.enter_vr()
                self.assertEqual(self.page.evaluate("!!window.salvoOwnFramebuffer"),
                                 own_framebuffer)
                self.assertEqual(state["onePass"], layers)
                console = "\n".join(self.page.console)
                if layers:
                    self.assertIn("salvo: both eyes in one pass (OVR_multiview2)", console)
                    # One pass costs the draws of one eye (the scene's animals move, so a
                    # frame's runs may differ by a few).
                    self.assertLessEqual(state["stereoDraws"], two_passes / 2 + 3)
                else:
                    self.assertIn("salvo: an eye at a time: the browser offers no WebXR layers",
                                  console)
                    two_passes = two_passes or state["stereoDraws"]
                # The emulated headset offers 72 to 120 Hz, and foveation only on a projection
                # layer: the game takes the highest rate and its foveation where offered, and
                # says why every level draws the whole view where not.
                self.page.pump(0.5)
                console = "\n".join(self.page.console)
                self.assertIn("WebHeadset: display refresh rate 120", console)
                self.assertIn("WebHeadset: foveation level 3" if layers else
                              "offers no foveated rendering (fixedFoveation)", console)
                shares = self.drawn()
                self.assertEqual(len(shares), 2)
                for eye, share in zip(("left", "right"), shares):
                    self.assertGreater(share, 0.5, f"the {eye} eye shows little of the scene")

                # Turned 30 degrees to the left, the game's camera looks that way too.
                before = self.page.state()["headForward"]
                self.assertAlmostEqual(before[0], 0.0, delta=0.02)
                turn = math.radians(30)
                self.page.evaluate(f"salvoDevice.quaternion.set(0, {math.sin(turn / 2)}, 0, "
                                   f"{math.cos(turn / 2)})")
                after = self.page.wait_for(lambda s: s["headForward"][0] < -0.45, 10,
                                           "the camera to follow the headset")["headForward"]
                self.assertAlmostEqual(after[0], -math.sin(turn), delta=0.03)
                self.assertAlmostEqual(after[2], math.cos(turn), delta=0.03)
                # The sound's listener turns with it (Web Audio's axes: -z ahead).
                listener = self.page.evaluate("Module.salvoListener")
                self.assertAlmostEqual(listener[3], -math.sin(turn), delta=0.03)
                self.assertAlmostEqual(listener[5], -math.cos(turn), delta=0.03)

                target = self.call("salvo_web_locate", "EasyButton")
                self.page.evaluate(f"salvoAim({json.dumps(target)})")
                self.page.wait_for(lambda s: s["hovered"] == "EasyButton", 10,
                                   "the controller's ray on Easy")
                self.page.evaluate("salvoTrigger(1)")
                self.page.pump(0.3)
                self.page.evaluate("salvoTrigger(0)")
                self.page.wait_for(lambda s: "PlacementScreen" in s["screens"], 20,
                                   "the placement screen after the trigger on Easy")

                # Leaving the session goes back to the page, where the game goes on.
                self.page.evaluate("salvoDevice.activeSession.end()")
                frames = self.page.wait_for(lambda s: not s["immersive"], 10,
                                            "the end of the session")["frames"]
                self.page.wait_for(lambda s: s["frames"] > frames + 10, 10, "the page's frames")
                self.assertGreater(self.drawn()[0], 0.5)
                self.assertIn("PlacementScreen", self.page.state()["screens"])

    def test_an_immersive_autoplay_game_ends_won_or_lost_and_a_won_score_and_replay_survive_a_reload(self):
        profile = tempfile.mkdtemp(prefix="salvo-profile-")
        try:
            # Played with both eyes in one pass (the controller's test has the other way).
            self.open("?autoplay=1&games=1&difficulty=1&seed=2" + FAST,
                      emulator_scripts(layers=True), profile=profile, size=SMALL)
            self.assertTrue(self.enter_vr()["onePass"])
            state = self.page.wait_for(lambda s: s["ended"], GAME_SECONDS, "the end of the game")
            self.assertEqual(state["result"], 0, "the autoplay bot got stuck")
            self.assertTrue({"WonScreen", "LostScreen"} & set(state["screens"]), state["screens"])
            # The whole game, but for its first frames, was played in the session.
            self.assertGreater(state["immersiveFrames"], 0.9 * state["frames"])
            self.assertTrue(any(re.match(r"Autoplay game 1: (won|lost)", line)
                                for line in self.page.console))
            # The launches, impacts and explosions sounded from where they happened.
            self.assertGreater(self.page.evaluate("Module.salvoPlaced || 0"), 10)

            # The computer at Easy seldom wins; when it does, games on the page follow.
            for seed in (3, 4):
                if "WonScreen" in state["screens"]:
                    break
                self.open(f"?autoplay=1&games=1&difficulty=1&seed={seed}" + FAST,
                          profile=profile, size=SMALL)
                state = self.page.wait_for(lambda s: s["ended"], GAME_SECONDS, "the game's end")
            self.assertIn("WonScreen", state["screens"], "three games at Easy and no win")
            score = re.search(r"\d+", self.call("salvo_web_text", "FinalScoreText")).group(0)
            # The write reaches the browser's storage a moment after the game.
            self.page.pump(1.0)

            self.open(profile=profile)
            # The bot's name was asked for once and is kept with the scores.
            self.assertEqual(self.call("salvo_web_text", "PlayerNameText"), "Playing as bot2")
            self.click("LeaderboardButton")
            self.page.wait_for(lambda s: "LeaderboardScreen" in s["screens"], 20,
                               "the leaderboards")
            self.click("EasyBoardButton")
            self.page.pump(1.0)
            self.assertIn(score, self.call("salvo_web_text", "FirstPlaceText"))

            # The won game is the newest replay; it plays again in the page, at four times (to
            # its end the desktop's tests play it; here its shots fly in the page's scene).
            self.click("LeaderboardBackButton")
            self.click("ReplaysButton")
            self.page.wait_for(lambda s: "ReplayScreen" in s["screens"], 20, "the replays")
            row = self.call("salvo_web_text", "ReplayRow0")
            self.assertIn(f"Easy  Won  {score}", row)
            self.click("ReplayPlayButton0")
            self.page.wait_for(lambda s: s["replay"] == "playing", 20, "the replay's start")
            self.click("ReplaySpeed4Button")
            self.assertEqual(self.page.state()["timeScale"], 4.0)
            state = self.page.wait_for(lambda s: s["replayShots"] >= 4, 120,
                                       "four of the replay's shots")
            self.assertTrue({"EnemyScreen", "PlayerScreen"} & set(state["screens"]),
                            state["screens"])
            self.click("ReplayPauseButton")
            self.assertEqual(self.page.state()["timeScale"], 0.0)
        finally:
            if self.page:
                self.page.close()
                self.page = None
            shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    unittest.main()
