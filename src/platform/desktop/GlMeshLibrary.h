// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <array>
#include <glm/glm.hpp>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Render.h"

namespace salvo {

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
    // Multiplies the material's colour: a model's parts keep their own shades.
    glm::vec3 color{1.0f};
};

// Vertices and triangles of a primitive, wound so that each face's geometric normal points the
// way its vertex normals do.
struct MeshData {
    std::vector<MeshVertex> vertices;
    std::vector<unsigned> indices;
};

// The unit-sized primitives, each fitting a 1 x 1 x 1 box centred on the origin. The quad faces
// -z (towards the seated player); the plane faces +y.
[[nodiscard]] MeshData BuildPrimitive(PrimitiveMesh mesh);

// Reads a binary glTF model: every triangle primitive of every mesh of its default scene, with
// the nodes' transforms applied, normals, and colours (COLOR_0 times the primitive's base colour).
// Returns the reason it cannot, or nothing.
[[nodiscard]] std::optional<std::string> LoadModel(const std::string& path, MeshData& out);

// Vertex attributes 0 to 3 are a mesh's own (position, normal, uv, colour); these are per
// instance, read from the buffer the renderer points them at for each draw.
inline constexpr unsigned kFirstInstanceAttribute = 4;
inline constexpr unsigned kAfterInstanceAttributes = 11;

// The primitives uploaded once as vertex arrays, and the models as they are first drawn.
class GlMeshLibrary {
public:
    // Models are read from modelDir (the assets' models/ folder).
    explicit GlMeshLibrary(std::string modelDir = {});
    ~GlMeshLibrary();
    GlMeshLibrary(const GlMeshLibrary&) = delete;
    GlMeshLibrary& operator=(const GlMeshLibrary&) = delete;

    // What a draw of one mesh needs: its vertex array, its triangles' indices, and the radius
    // of a sphere about its origin that holds it (for culling).
    struct Buffers {
        unsigned vao = 0;
        unsigned vbo = 0;
        unsigned ebo = 0;
        int indexCount = 0;
        float radius = 0.0f;
    };
    // The named model's buffers, read when first asked for; the primitive's when there is no
    // model or it cannot be read (logged once).
    [[nodiscard]] const Buffers& Find(PrimitiveMesh mesh, const std::string& model);

private:
    static Buffers Upload(const MeshData& data);
    static void Release(Buffers& buffers);
    std::string modelDir_;
    // A model that could not be read is kept with no indices, so it is tried once.
    std::map<std::string, Buffers> models_;
    static constexpr std::size_t kPrimitiveCount = 9;
    std::array<Buffers, kPrimitiveCount> buffers_{};
};

}  // namespace salvo
