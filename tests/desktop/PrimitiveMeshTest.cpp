// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>

#include <glm/glm.hpp>

#include "platform/desktop/GlMeshLibrary.h"

namespace salvo {
namespace {

// Culling keeps the faces whose corners run one way round; for the convex primitives (and the
// cross, two boxes through the centre) every triangle must face away from the centre, and every
// primitive must fill the unit box across.
TEST(PrimitiveMeshTest, ConvexPrimitivesFaceOutwardAndFitTheUnitBox) {
    const PrimitiveMesh convex[] = {PrimitiveMesh::Cube,     PrimitiveMesh::Sphere,
                                    PrimitiveMesh::Cylinder, PrimitiveMesh::Cone,
                                    PrimitiveMesh::Capsule,  PrimitiveMesh::Cross};
    for (PrimitiveMesh mesh : convex) {
        const MeshData data = BuildPrimitive(mesh);
        ASSERT_GE(data.indices.size(), 12u) << static_cast<int>(mesh);
        glm::vec3 lo(1e9f), hi(-1e9f);
        for (const MeshVertex& v : data.vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
        }
        // The cross's bars stop short of the corners, so it reads as an X inside a square.
        const float across = mesh == PrimitiveMesh::Cross ? 0.05f : 1e-4f;
        EXPECT_NEAR(hi.y - lo.y, 1.0f, across) << static_cast<int>(mesh);
        EXPECT_NEAR(hi.x - lo.x, 1.0f, across) << static_cast<int>(mesh);
        int inward = 0;
        for (std::size_t i = 0; i + 2 < data.indices.size(); i += 3) {
            const glm::vec3 a = data.vertices[data.indices[i]].position;
            const glm::vec3 b = data.vertices[data.indices[i + 1]].position;
            const glm::vec3 c = data.vertices[data.indices[i + 2]].position;
            const glm::vec3 centroid = (a + b + c) / 3.0f;
            if (glm::dot(glm::cross(b - a, c - a), centroid) <= 0.0f) ++inward;
        }
        EXPECT_EQ(inward, 0) << "primitive " << static_cast<int>(mesh);
    }
}

TEST(PrimitiveMeshTest, QuadFacesThePlayerAndPlaneFacesUp) {
    const struct {
        PrimitiveMesh mesh;
        glm::vec3 facing;
    } cases[] = {{PrimitiveMesh::Quad, {0, 0, -1}}, {PrimitiveMesh::Plane, {0, 1, 0}}};
    for (const auto& c : cases) {
        const MeshData data = BuildPrimitive(c.mesh);
        ASSERT_EQ(data.indices.size(), 6u);
        for (std::size_t i = 0; i < data.indices.size(); i += 3) {
            const glm::vec3 a = data.vertices[data.indices[i]].position;
            const glm::vec3 b = data.vertices[data.indices[i + 1]].position;
            const glm::vec3 d = data.vertices[data.indices[i + 2]].position;
            EXPECT_GT(glm::dot(glm::cross(b - a, d - a), c.facing), 0.0f);
        }
    }
}

}  // namespace
}  // namespace salvo
