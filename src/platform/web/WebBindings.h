// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

// What the page's script library (WebLibrary.js) does for the game: the immersive session's
// settings and motors, sound through Web Audio, and keeping the data folder in the browser's
// storage.
extern "C" {
// Enables the page's "Enter VR" button when the browser has an immersive session to give.
void salvo_web_xr_offer();
// 1 when the session took the rate (it offers updateTargetFrameRate and the rate), else 0.
int salvo_web_xr_set_frame_rate(float hertz);
// 1 when the session's layer has fixed foveation (0 none to 1 most), else 0.
int salvo_web_xr_set_foveation(float amount);
// A pulse on the pointer hand's motor, where the controller has one.
void salvo_web_xr_pulse(float strength, float milliseconds);

// Plays a clip file of the virtual file system. `channel` >= 0 is a source's own, which a new
// play on it cuts; -1 layers a one-shot. `spread` 1 sounds from (x, y, z) of the listener's
// space (right-handed, metres) through an HRTF panner; 0 from the middle of the head; 2 from
// all round it (one side a moment behind the other).
void salvo_web_audio_play(const char* path, float volume, int channel, int loop, int spread,
                          float x, float y, float z);
void salvo_web_audio_stop(int channel);
// Moves a source's own voice (a missile in flight), and the listener with the head.
void salvo_web_audio_place(int channel, float x, float y, float z);
void salvo_web_audio_listener(float x, float y, float z, float aheadX, float aheadY,
                              float aheadZ, float upX, float upY, float upZ);

// Writes the data folder to the browser's storage soon (after a burst of writes, once).
void salvo_web_persist();

// The game has ended: the page offers to start it again.
void salvo_web_ended(int failed);
}
