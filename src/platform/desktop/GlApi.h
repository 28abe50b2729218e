// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

// The renderer's OpenGL: 3.3 core through libepoxy on the desktop, WebGL 2 (OpenGL ES 3.0) in
// the browser. The shaders' first lines name the language each one takes; the precision comes
// after any #extension line, which must stand before every other statement.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
inline constexpr const char* kGlslVersion = "#version 300 es\n";
inline constexpr const char* kGlslPrecision = "precision highp float;\n";
#else
#include <epoxy/gl.h>
inline constexpr const char* kGlslVersion = "#version 330 core\n";
inline constexpr const char* kGlslPrecision = "";
#endif
