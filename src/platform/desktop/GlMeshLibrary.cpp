// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/desktop/GlMeshLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <glm/gtc/constants.hpp>
#include <utility>

#include "platform/desktop/GlApi.h"
#include "platform/engine/Log.h"

namespace salvo {
namespace {

// Generates the built-in primitives as triangle data, uploads them to OpenGL and hands out the
// buffers a draw needs. The shape functions pass positions, normals and texture coordinates to
// Builder, which settles the winding of each triangle, so they need not care about corner order.
// The constructor uploads the primitives and the destructor deletes them, so both need a current
// GL context. Find returns a primitive, or a model that is read from disk on its first request and
// then kept by name.
constexpr int kSlices = 32;
// Even, because AppendCap halves it: a cap gets 8 steps and so 9 rows.
constexpr int kStacks = 16;

// Collects one mesh. Corners are added first and then named by the index Vertex returns; faces
// that need different normals at the same place must add a vertex each.
class Builder {
public:
    // The normal may have any length except zero, which would normalise to NaN. The colour keeps
    // MeshVertex's default of white.
    unsigned Vertex(glm::vec3 position, glm::vec3 normal, glm::vec2 uv) {
        data.vertices.push_back({position, glm::normalize(normal), uv});
        return static_cast<unsigned>(data.vertices.size() - 1);
    }
    // Orders the corners so that the face's geometric normal agrees with its vertex normals;
    // the renderer's culling relies on that one rule for every primitive.
    void Triangle(unsigned a, unsigned b, unsigned c) {
        const auto& v = data.vertices;
        const glm::vec3 face =
            glm::cross(v[b].position - v[a].position, v[c].position - v[a].position);
        // A triangle without area has no direction to compare and would draw nothing, so it is
        // dropped. Lathe produces such triangles where a row shrinks to a point. The limit applies
        // to the squared length of the cross product, so it means a length of about 1e-7.
        if (glm::dot(face, face) < 1e-14f) return;
        const glm::vec3 wanted = v[a].normal + v[b].normal + v[c].normal;
        // For corners (0,0,0), (1,0,0), (0,1,0) the cross product points to +z. With vertex
        // normals of -z the dot product is -3, so b and c change places and the face turns over.
        if (glm::dot(face, wanted) < 0.0f) std::swap(b, c);
        data.indices.insert(data.indices.end(), {a, b, c});
    }
    // The corners must follow the outline, as the split runs from a to c. Each half is oriented
    // and checked for area by itself, so a quad with one edge shrunk to a point still gives one
    // triangle.
    void Quad(unsigned a, unsigned b, unsigned c, unsigned d) {
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
    MeshData data;
};

// One side of the unit cube. The normal must be a unit axis because it also sets the face's
// distance from the origin; u and v are whole edges. With normal (0,0,-1), u (1,0,0) and v (0,1,0)
// the first corner is (-0.5,-0.5,-0.5).
void Face(Builder& b, glm::vec3 normal, glm::vec3 u, glm::vec3 v) {
    const glm::vec3 centre = normal * 0.5f;
    const unsigned i0 = b.Vertex(centre - u * 0.5f - v * 0.5f, normal, {0, 0});
    const unsigned i1 = b.Vertex(centre + u * 0.5f - v * 0.5f, normal, {1, 0});
    const unsigned i2 = b.Vertex(centre + u * 0.5f + v * 0.5f, normal, {1, 1});
    const unsigned i3 = b.Vertex(centre - u * 0.5f + v * 0.5f, normal, {0, 1});
    b.Quad(i0, i1, i2, i3);
}

// A box of the given size, turned about z by the angle, centred on the origin.
void Bar(Builder& b, glm::vec3 size, float angle) {
    const glm::vec3 x(std::cos(angle), std::sin(angle), 0.0f);
    const glm::vec3 y(-std::sin(angle), std::cos(angle), 0.0f);
    const glm::vec3 z(0.0f, 0.0f, 1.0f);
    const glm::vec3 axes[3] = {x * size.x, y * size.y, z * size.z};
    const glm::vec3 normals[3] = {x, y, z};
    for (int axis = 0; axis < 3; ++axis) {
        // The other two axes in cyclic order: for axis 1 they are z and x. They carry the box's
        // lengths, while the normals stay unit vectors. Both sides use the same corner order, and
        // Triangle flips whichever needs it.
        const glm::vec3 u = axes[(axis + 1) % 3];
        const glm::vec3 v = axes[(axis + 2) % 3];
        for (const float side : {-1.0f, 1.0f}) {
            const glm::vec3 centre = axes[axis] * 0.5f * side;
            const glm::vec3 n = normals[axis] * side;
            const unsigned i0 = b.Vertex(centre - u * 0.5f - v * 0.5f, n, {0, 0});
            const unsigned i1 = b.Vertex(centre + u * 0.5f - v * 0.5f, n, {1, 0});
            const unsigned i2 = b.Vertex(centre + u * 0.5f + v * 0.5f, n, {1, 1});
            const unsigned i3 = b.Vertex(centre - u * 0.5f + v * 0.5f, n, {0, 1});
            b.Quad(i0, i1, i2, i3);
        }
    }
}

// A surface of revolution about y from a profile of (radius, height, normal radius, normal y).
void Lathe(Builder& b, const std::vector<glm::vec4>& profile) {
    // Indices count from what the builder already holds, so a lathe can follow other shapes in one
    // mesh.
    const std::size_t first = b.data.vertices.size();
    const std::size_t rows = profile.size();
    for (std::size_t r = 0; r < rows; ++r) {
        // The seam is stored twice, at s = 0 and s = 32: the place is the same but u is 0 in one
        // and 1 in the other, so a texture does not run backwards over the last slice. A row
        // therefore has 33 vertices.
        for (int s = 0; s <= kSlices; ++s) {
            const float angle = glm::two_pi<float>() * static_cast<float>(s) / kSlices;
            const float cx = std::cos(angle);
            const float cz = std::sin(angle);
            const glm::vec4& p = profile[r];
            glm::vec3 normal(p.z * cx, p.w, p.z * cz);
            // A row without a usable normal gets one straight up or down, since a zero vector
            // cannot be normalised.
            if (glm::length(normal) < 1e-6f) normal = {0.0f, p.w >= 0.0f ? 1.0f : -1.0f, 0.0f};
            // The second texture coordinate runs from 0 at the first row to 1 at the last, which
            // takes a profile of at least two rows.
            b.Vertex({p.x * cx, p.y, p.x * cz}, normal,
                     {static_cast<float>(s) / kSlices, static_cast<float>(r) / (rows - 1)});
        }
    }
    const unsigned stride = kSlices + 1;
    for (std::size_t r = 0; r + 1 < rows; ++r)
        for (int s = 0; s < kSlices; ++s) {
            const auto i = static_cast<unsigned>(first + r * stride + s);
            // For i = 0 the corners are 0, 1, 34 and 33: two neighbours in one row and the same
            // two in the next.
            b.Quad(i, i + 1, i + 1 + stride, i + stride);
        }
}

// A fan around a centre vertex, where facing is +1 for up and -1 for down. The rim has vertices of
// its own rather than the wall's, because the flat end needs a vertical normal there; that keeps
// the edge sharp.
void Disc(Builder& b, float y, float radius, float facing) {
    const glm::vec3 normal(0.0f, facing, 0.0f);
    const unsigned centre = b.Vertex({0.0f, y, 0.0f}, normal, {0.5f, 0.5f});
    for (int s = 0; s < kSlices; ++s) {
        const float a0 = glm::two_pi<float>() * s / kSlices;
        const float a1 = glm::two_pi<float>() * (s + 1) / kSlices;
        const unsigned i0 = b.Vertex({radius * std::cos(a0), y, radius * std::sin(a0)}, normal,
                                     {0.5f + 0.5f * std::cos(a0), 0.5f + 0.5f * std::sin(a0)});
        const unsigned i1 = b.Vertex({radius * std::cos(a1), y, radius * std::sin(a1)}, normal,
                                     {0.5f + 0.5f * std::cos(a1), 0.5f + 0.5f * std::sin(a1)});
        b.Triangle(centre, i0, i1);
    }
}

// Half an ellipsoid cap: radius in xz, height along y, from the equator at baseY.
void AppendCap(std::vector<glm::vec4>& profile, float radius, float height, float baseY, bool top) {
    // Rows come out from low to high in both cases: a lower cap goes from its pole to the equator,
    // an upper one from the equator to its pole. Appended in that order, two caps form one
    // continuous profile.
    for (int i = 0; i <= kStacks / 2; ++i) {
        const float t = glm::half_pi<float>() * static_cast<float>(i) / (kStacks / 2);
        const float angle = top ? t : glm::half_pi<float>() - t;
        const float sign = top ? 1.0f : -1.0f;
        const float r = radius * std::cos(angle);
        const float y = baseY + sign * height * std::sin(angle);
        // Normal of an ellipse (r/a)^2 + (y/b)^2 = 1 is (x/a^2, y/b^2).
        glm::vec2 n(std::cos(angle) / radius, sign * std::sin(angle) / height);
        // For radius 0.5 and height 0.25 at 45 degrees, n is (1.41, 2.83) before this step and
        // (0.45, 0.89) after it: steeper than the position's own direction, as a flattened cap
        // requires.
        n = glm::normalize(n);
        profile.emplace_back(r, y, n.x, n.y);
    }
}

// phi climbs from the bottom pole to the top one. The direction from the centre serves as the
// normal, so it is the position without the factor 0.5.
MeshData Sphere() {
    Builder b;
    std::vector<glm::vec4> profile;
    for (int i = 0; i <= kStacks; ++i) {
        const float phi = glm::pi<float>() * static_cast<float>(i) / kStacks;
        const float r = 0.5f * std::sin(phi);
        const float y = -0.5f * std::cos(phi);
        profile.emplace_back(r, y, std::sin(phi), -std::cos(phi));
    }
    Lathe(b, profile);
    return b.data;
}

MeshData Capsule() {
    Builder b;
    std::vector<glm::vec4> profile;
    constexpr float kRadius = 0.5f;
    constexpr float kCapHeight = 0.25f;
    // The straight wall needs no rows of its own: the lathe joins the last row of the lower cap to
    // the first row of the upper one. The heights add up to 0.25 + 0.5 + 0.25 = 1.
    AppendCap(profile, kRadius, kCapHeight, -0.25f, false);
    AppendCap(profile, kRadius, kCapHeight, 0.25f, true);
    Lathe(b, profile);
    return b.data;
}

MeshData Cylinder() {
    Builder b;
    Lathe(b, {{0.5f, -0.5f, 1.0f, 0.0f}, {0.5f, 0.5f, 1.0f, 0.0f}});
    Disc(b, 0.5f, 0.5f, 1.0f);
    Disc(b, -0.5f, 0.5f, -1.0f);
    return b.data;
}

MeshData Cone() {
    Builder b;
    // The side's normal leans up by the slope: radius 0.5 over height 1.
    const glm::vec2 n = glm::normalize(glm::vec2(1.0f, 0.5f));
    // The tip is a full row of 33 vertices in one place, each with the normal of its own slice, so
    // the shading runs smoothly round the cone. One triangle of each quad has no area there and is
    // dropped.
    Lathe(b, {{0.5f, -0.5f, n.x, n.y}, {0.0f, 0.5f, n.x, n.y}});
    Disc(b, -0.5f, 0.5f, -1.0f);
    return b.data;
}

// u goes round the ring and v round the tube, both with a doubled seam, which gives 33 x 17
// vertices. The outer radius is 0.35 + 0.15 = 0.5, so the ring just fits the unit box.
MeshData Torus() {
    Builder b;
    constexpr float kMajor = 0.35f;
    constexpr float kMinor = 0.15f;
    for (int i = 0; i <= kSlices; ++i) {
        const float u = glm::two_pi<float>() * i / kSlices;
        for (int j = 0; j <= kStacks; ++j) {
            const float v = glm::two_pi<float>() * j / kStacks;
            const glm::vec3 ring(std::cos(u), 0.0f, std::sin(u));
            const glm::vec3 normal = ring * std::cos(v) + glm::vec3(0.0f, std::sin(v), 0.0f);
            b.Vertex(ring * kMajor + normal * kMinor, normal,
                     {static_cast<float>(i) / kSlices, static_cast<float>(j) / kStacks});
        }
    }
    const unsigned stride = kStacks + 1;
    for (int i = 0; i < kSlices; ++i)
        for (int j = 0; j < kStacks; ++j) {
            const unsigned a = i * stride + j;
            b.Quad(a, a + stride, a + stride + 1, a + 1);
        }
    return b.data;
}

}  // namespace

// A value outside the enum matches no case and reaches the last line, which returns an empty mesh.
MeshData BuildPrimitive(PrimitiveMesh mesh) {
    Builder b;
    switch (mesh) {
        case PrimitiveMesh::Cube:
            // The cube has 24 vertices rather than 8, since a corner needs another normal on each
            // of its three faces. The u and v arguments also decide which way a texture lies on
            // the face.
            Face(b, {0, 0, -1}, {1, 0, 0}, {0, 1, 0});
            Face(b, {0, 0, 1}, {-1, 0, 0}, {0, 1, 0});
            Face(b, {1, 0, 0}, {0, 0, 1}, {0, 1, 0});
            Face(b, {-1, 0, 0}, {0, 0, -1}, {0, 1, 0});
            Face(b, {0, 1, 0}, {1, 0, 0}, {0, 0, 1});
            Face(b, {0, -1, 0}, {1, 0, 0}, {0, 0, -1});
            return b.data;
        case PrimitiveMesh::Quad: {
            // Seen from the player (looking along +z), u runs right and v up.
            const glm::vec3 n(0, 0, -1);
            const unsigned i0 = b.Vertex({-0.5f, -0.5f, 0}, n, {0, 0});
            const unsigned i1 = b.Vertex({0.5f, -0.5f, 0}, n, {1, 0});
            const unsigned i2 = b.Vertex({0.5f, 0.5f, 0}, n, {1, 1});
            const unsigned i3 = b.Vertex({-0.5f, 0.5f, 0}, n, {0, 1});
            b.Quad(i0, i1, i2, i3);
            return b.data;
        }
        case PrimitiveMesh::Plane: {
            const glm::vec3 n(0, 1, 0);
            const unsigned i0 = b.Vertex({-0.5f, 0, -0.5f}, n, {0, 0});
            const unsigned i1 = b.Vertex({0.5f, 0, -0.5f}, n, {1, 0});
            const unsigned i2 = b.Vertex({0.5f, 0, 0.5f}, n, {1, 1});
            const unsigned i3 = b.Vertex({-0.5f, 0, 0.5f}, n, {0, 1});
            b.Quad(i0, i1, i2, i3);
            return b.data;
        }
        case PrimitiveMesh::Sphere:
            return Sphere();
        case PrimitiveMesh::Capsule:
            return Capsule();
        case PrimitiveMesh::Cylinder:
            return Cylinder();
        case PrimitiveMesh::Cone:
            return Cone();
        case PrimitiveMesh::Torus:
            return Torus();
        case PrimitiveMesh::Cross: {
            // Bars a quarter as wide as the X is across, so it reads at a glance on a small pin.
            const glm::vec3 bar(1.1f, 0.26f, 0.26f);
            // Turned by 45 degrees, a bar reaches (1.1 + 0.26) / 2 * 0.707 = 0.48 along x and y,
            // so the X stays within the unit box.
            Bar(b, bar, glm::quarter_pi<float>());
            Bar(b, bar, -glm::quarter_pi<float>());
            return b.data;
        }
    }
    return b.data;
}

GlMeshLibrary::Buffers GlMeshLibrary::Upload(const MeshData& data) {
    // The radius is measured from the mesh's own origin, not from the middle of its bounds,
    // because culling centres the sphere on the object's position.
    Buffers buffers;
    for (const MeshVertex& vertex : data.vertices)
        buffers.radius = std::max(buffers.radius, glm::length(vertex.position));
    glGenVertexArrays(1, &buffers.vao);
    glGenBuffers(1, &buffers.vbo);
    glGenBuffers(1, &buffers.ebo);
    glBindVertexArray(buffers.vao);
    glBindBuffer(GL_ARRAY_BUFFER, buffers.vbo);
    glBufferData(GL_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.vertices.size() * sizeof(MeshVertex)),
                 data.vertices.data(), GL_STATIC_DRAW);
    // The element buffer's binding is stored in the vertex array, so it must be made while vao is
    // bound and left alone until vao is unbound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(data.indices.size() * sizeof(unsigned)),
                 data.indices.data(), GL_STATIC_DRAW);
    constexpr auto kStride = static_cast<GLsizei>(sizeof(MeshVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, uv)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 3, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<void*>(offsetof(MeshVertex, color)));
    // Each instance's transform and look, from the renderer's instance buffer (see GlRenderer).
    for (unsigned location = kFirstInstanceAttribute; location < kAfterInstanceAttributes;
         ++location) {
        glEnableVertexAttribArray(location);
        // A divisor of 1 moves locations 4 to 10 on once an instance instead of once a vertex.
        // They have no pointers yet, so a draw with this vertex array must set them first.
        glVertexAttribDivisor(location, 1);
    }
    buffers.indexCount = static_cast<int>(data.indices.size());
    glBindVertexArray(0);
    return buffers;
}

// The fields keep the deleted names, so the same buffers must not be drawn or released again
// afterwards.
void GlMeshLibrary::Release(Buffers& buffers) {
    glDeleteBuffers(1, &buffers.vbo);
    glDeleteBuffers(1, &buffers.ebo);
    glDeleteVertexArrays(1, &buffers.vao);
}

GlMeshLibrary::GlMeshLibrary(std::string modelDir) : modelDir_(std::move(modelDir)) {
    // The slot number is used as the enum's value here and in Find, so PrimitiveMesh has to run
    // from 0 to kPrimitiveCount - 1 without gaps.
    for (std::size_t i = 0; i < kPrimitiveCount; ++i)
        buffers_[i] = Upload(BuildPrimitive(static_cast<PrimitiveMesh>(i)));
}

GlMeshLibrary::~GlMeshLibrary() {
    // Primitives are released without a check, as each was uploaded. A model whose file could not
    // be read has a vao of 0 and owns nothing in GL.
    for (Buffers& buffers : buffers_) Release(buffers);
    for (auto& [name, buffers] : models_)
        if (buffers.vao != 0) Release(buffers);
}

// The reference stays valid for the library's lifetime: primitives sit in a fixed array, and a
// std::map does not move its entries when others are added. The renderer needs this, as it keeps
// pointers to earlier results while it calls Find again.
const GlMeshLibrary::Buffers& GlMeshLibrary::Find(PrimitiveMesh mesh, const std::string& model) {
    const Buffers& primitive = buffers_[static_cast<std::size_t>(mesh)];
    if (model.empty()) return primitive;
    auto found = models_.find(model);
    if (found == models_.end()) {
        MeshData data;
        const std::string path = modelDir_ + "/" + model + ".glb";
        Buffers buffers;
        if (const auto error = LoadModel(path, data))
            LogNotice("GlMeshLibrary: cannot read the model \"" + model + "\" (" + *error +
                      "); drawing its primitive instead");
        else
            buffers = Upload(data);
        found = models_.emplace(model, buffers).first;
    }
    // A count of 0 marks a failed load, and would equally cover a file that was read but gave no
    // triangles.
    return found->second.indexCount == 0 ? primitive : found->second;
}

}  // namespace salvo
