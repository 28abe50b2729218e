#pragma once

#include <string>

namespace salvo {

// One compiled GL program and the locations of its uniforms.
struct GlProgram {
    unsigned id = 0;
    int model = -1;
    int viewProjection = -1;
    int mode = -1;
    int color = -1;
    int emission = -1;
    int crossMark = -1;
    int texture = -1;
    int useTexture = -1;
    int time = -1;
    int lightDirection = -1;
    int lightColor = -1;
    int ambient = -1;
    int cameraPosition = -1;
    int fogColor = -1;
    int fogDensity = -1;
};

// Surface modes of the mesh program, chosen from the material's shader name.
enum class SurfaceMode { Lit = 0, Unlit = 1, Water = 2, Caustics = 3 };
// Modes of the sprite program: vertex-coloured lines, text glyphs, soft particle dots.
enum class SpriteMode { Colour = 0, Glyph = 1, Particle = 2 };

// The renderer's two programs: meshes (position, normal, uv) and sprites (position, uv, colour).
class GlShaderSet {
public:
    GlShaderSet() = default;
    ~GlShaderSet();
    GlShaderSet(const GlShaderSet&) = delete;
    GlShaderSet& operator=(const GlShaderSet&) = delete;

    // False with the compiler's message in error.
    [[nodiscard]] bool Build(std::string& error);

    GlProgram mesh;
    GlProgram sprite;
};

[[nodiscard]] SurfaceMode SurfaceModeOf(const std::string& shaderName);

}  // namespace salvo
