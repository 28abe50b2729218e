// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

// The renderer's OpenGL: 3.3 core through libepoxy on the desktop, WebGL 2 (OpenGL ES 3.0) in
// the browser. The shaders' first lines name the language each one takes.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
inline constexpr const char* kGlslHeader = "#version 300 es\nprecision highp float;\n";
#else
#include <epoxy/gl.h>
inline constexpr const char* kGlslHeader = "#version 330 core\n";
#endif
