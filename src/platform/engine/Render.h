// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace salvo {

// Look of a surface. Shader names follow the engine's conventions: "Standard" (lit), "Unlit",
// "Sprites/Default" (unlit, vertex colours with transparency), "Water", "Caustics".
struct Material {
    std::string name;
    std::string shader = "Standard";
    glm::vec4 color{1.0f};
    glm::vec3 emission{0.0f};
    // Name of a render target drawn on this surface (the missile camera's screen), or empty.
    std::string texture;
    // A dark X over each face: a mark told apart by its shape, not only by its colour.
    bool crossMark = false;
};

// Cross: two crossed bars in the xy plane, an X one unit across.
enum class PrimitiveMesh { Cube, Sphere, Cylinder, Cone, Plane, Quad, Capsule, Torus, Cross };

class MeshRenderer : public Component {
public:
    PrimitiveMesh mesh = PrimitiveMesh::Cube;
    Material* material = nullptr;
    // A model file's name under the assets' models/ folder (without ".glb"), drawn instead of
    // the primitive; models fit the same unit box, so they take the same scale. The primitive
    // stands in when the file cannot be read.
    std::string model;
};

// A polyline with per-point colours, in world space.
class LineRenderer : public Component {
public:
    std::vector<glm::vec3> positions;
    std::vector<glm::vec4> colors;
    float width = 0.01f;
    Material* material = nullptr;
};

enum class TextAnchor { UpperLeft, UpperCenter, MiddleLeft, MiddleCenter };

// An in-world text panel; lines are separated by "\n".
class TextMesh : public Component {
public:
    std::string text;
    glm::vec4 color{1.0f};
    float characterSize = 0.1f;
    TextAnchor anchor = TextAnchor::MiddleCenter;
};

class Camera : public Component {
public:
    float fieldOfView = 60.0f;
    float nearClip = 0.05f;
    float farClip = 500.0f;
    glm::vec4 clearColor{0.02f, 0.12f, 0.22f, 1.0f};
    // Empty draws to the window; otherwise the name of the render target it fills.
    std::string renderTarget;
};

enum class ParticleKind { Explosion, Splash, Smoke, Bubbles, Trail, Sparks };

// A particle effect that plays from the moment its object is first seen active.
class ParticleEffect : public Component {
public:
    ParticleKind kind = ParticleKind::Explosion;
    glm::vec4 color{1.0f, 0.6f, 0.2f, 1.0f};
    float duration = 1.5f;
    float size = 0.5f;
    // How far the particles travel, as a share of the kind's own reach: a burst on a grid
    // square stays near the square.
    float spread = 1.0f;
    bool loop = false;
    // Game time the effect began; negative until it plays.
    double startTime = -1.0;

    void Play();
    void Update() override;
};

class Light : public Component {
public:
    glm::vec3 color{1.0f};
    float intensity = 1.0f;
    bool directional = true;
};

}  // namespace salvo
