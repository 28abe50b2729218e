#pragma once

#include <array>
#include <glm/glm.hpp>
#include <vector>

#include "platform/engine/Render.h"

namespace salvo {

struct MeshVertex {
    glm::vec3 position;
    glm::vec3 normal;
    glm::vec2 uv;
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

// The primitives uploaded once as vertex arrays.
class GlMeshLibrary {
public:
    GlMeshLibrary();
    ~GlMeshLibrary();
    GlMeshLibrary(const GlMeshLibrary&) = delete;
    GlMeshLibrary& operator=(const GlMeshLibrary&) = delete;

    void Draw(PrimitiveMesh mesh) const;

private:
    struct Buffers {
        unsigned vao = 0;
        unsigned vbo = 0;
        unsigned ebo = 0;
        int indexCount = 0;
    };
    static constexpr std::size_t kPrimitiveCount = 9;
    std::array<Buffers, kPrimitiveCount> buffers_{};
};

}  // namespace salvo
