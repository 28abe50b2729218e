// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <array>
#include <cstddef>
#include <glm/glm.hpp>
#include <string>

namespace salvo {

// One compiled GL program.
struct GlProgram {
    unsigned id = 0;
};

// The uniform block both programs read, once per view: std140, every member a vec4 or a mat4.
// The arrays hold each eye's where both eyes are drawn in one pass; else only the first is read.
struct GlViewBlock {
    glm::mat4 viewProjection[2]{glm::mat4(1.0f), glm::mat4(1.0f)};
    glm::vec4 cameraPosition[2]{glm::vec4(0.0f), glm::vec4(0.0f)};
    glm::vec4 lightDirection{0.0f, -1.0f, 0.0f, 0.0f};
    glm::vec4 lightColor{1.0f};
    glm::vec4 ambient{0.0f};
    // rgb the fog's colour, a its density.
    glm::vec4 fog{0.0f};
    // x the scene's time in seconds.
    glm::vec4 time{0.0f};
};
inline constexpr unsigned kViewBlockBinding = 0;

// Surface modes of the mesh program, chosen from the material's shader name.
enum class SurfaceMode { Lit = 0, Unlit = 1, Water = 2, Caustics = 3 };
inline constexpr std::size_t kSurfaceModes = 4;
// Modes of the sprite program: vertex-coloured lines, text glyphs, soft particle dots.
enum class SpriteMode { Colour = 0, Glyph = 1, Particle = 2 };

// The renderer's programs: instanced meshes (position, normal, uv, colour; per instance a
// transform and a look), one for each surface mode, and sprites (world position, uv, colour,
// mode).
class GlShaderSet {
public:
    GlShaderSet() = default;
    ~GlShaderSet();
    GlShaderSet(const GlShaderSet&) = delete;
    GlShaderSet& operator=(const GlShaderSet&) = delete;

    // False with the compiler's message in error.
    [[nodiscard]] bool Build(std::string& error);
    // The same programs drawing both eyes in one pass, for a context with GL_OVR_multiview2.
    [[nodiscard]] bool BuildBothEyes(std::string& error);

    std::array<GlProgram, kSurfaceModes> mesh;
    GlProgram sprite;
    std::array<GlProgram, kSurfaceModes> meshBothEyes;
    GlProgram spriteBothEyes;
};

[[nodiscard]] SurfaceMode SurfaceModeOf(const std::string& shaderName);

}  // namespace salvo
