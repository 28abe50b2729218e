// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Render.h"

namespace salvo {

// A vertex of the sprite program: lines, glyphs and particles.
struct SpriteVertex {
    glm::vec3 position;
    glm::vec2 uv;
    glm::vec4 color;
    // A SpriteMode, as a float for the vertex array.
    float mode = 0.0f;
};

// Glyphs of one TrueType font baked into a single-channel texture with stb_truetype; lays text
// out as quads in the text object's plane (x right, y up), a line being characterSize high.
class GlTextRenderer {
public:
    GlTextRenderer();
    ~GlTextRenderer();
    GlTextRenderer(const GlTextRenderer&) = delete;
    GlTextRenderer& operator=(const GlTextRenderer&) = delete;

    // False with a logged reason when the font file is missing or unreadable.
    [[nodiscard]] bool Load(const std::string& fontPath);
    [[nodiscard]] unsigned Texture() const { return texture_; }

    // Quads of the text in the object's local space, two triangles per visible glyph.
    void Layout(const std::string& text, float characterSize, TextAnchor anchor,
                const glm::vec4& color, std::vector<SpriteVertex>& out) const;

private:
    struct Baked;
    std::unique_ptr<Baked> baked_;
    unsigned texture_ = 0;
};

// Unicode code points of a UTF-8 string; malformed bytes become '?'.
[[nodiscard]] std::vector<unsigned> DecodeUtf8(const std::string& text);

}  // namespace salvo
