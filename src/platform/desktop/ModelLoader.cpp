// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <tiny_gltf.h>

#include <cstring>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <optional>

#include "platform/desktop/GlMeshLibrary.h"

namespace salvo {
namespace {

// A node holds either a full matrix or separate parts. Both glTF and glm store matrices column by
// column, so the 16 values are copied in order.
glm::mat4 NodeTransform(const tinygltf::Node& node) {
    if (node.matrix.size() == 16) {
        glm::mat4 matrix;
        for (int i = 0; i < 16; ++i) glm::value_ptr(matrix)[i] = static_cast<float>(node.matrix[i]);
        return matrix;
    }
    // Each step multiplies on the right, so a point is scaled first, then rotated, then moved. A
    // part the node does not give leaves the matrix as it was.
    glm::mat4 matrix(1.0f);
    if (node.translation.size() == 3)
        matrix = glm::translate(
            matrix, glm::vec3(node.translation[0], node.translation[1], node.translation[2]));
    // glTF stores a quaternion as x, y, z, w while this glm constructor takes w first, so element
    // 3 leads.
    if (node.rotation.size() == 4)
        matrix *= glm::mat4_cast(
            glm::quat(static_cast<float>(node.rotation[3]), static_cast<float>(node.rotation[0]),
                      static_cast<float>(node.rotation[1]), static_cast<float>(node.rotation[2])));
    if (node.scale.size() == 3)
        matrix = glm::scale(matrix, glm::vec3(node.scale[0], node.scale[1], node.scale[2]));
    return matrix;
}

// Where an accessor's elements lie in their buffer, each `bytes` long when packed; nothing when
// its view or buffer is out of range or the buffer is too short for them.
struct Elements {
    // Points into the model's own buffer, so it is valid only while the model lives and is
    // unchanged.
    const unsigned char* first;
    std::size_t stride;
};

std::optional<Elements> Locate(const tinygltf::Model& model, const tinygltf::Accessor& accessor,
                               std::size_t bytes) {
    if (accessor.bufferView < 0 ||
        accessor.bufferView >= static_cast<int>(model.bufferViews.size()))
        return std::nullopt;
    const tinygltf::BufferView& view = model.bufferViews[accessor.bufferView];
    if (view.buffer < 0 || view.buffer >= static_cast<int>(model.buffers.size()))
        return std::nullopt;
    const tinygltf::Buffer& buffer = model.buffers[view.buffer];
    // A byteStride of 0 means that the elements are packed one after another.
    const std::size_t stride = view.byteStride != 0 ? view.byteStride : bytes;
    const std::size_t first = view.byteOffset + accessor.byteOffset;
    // The last element needs only its own bytes, not a whole stride. Three 12-byte positions at
    // stride 24 need 24 * 2 + 12 = 60 bytes after first. The test for zero keeps count - 1 from
    // wrapping round.
    if (accessor.count != 0 && first + stride * (accessor.count - 1) + bytes > buffer.data.size())
        return std::nullopt;
    return Elements{buffer.data.data() + first, stride};
}

// Reads an accessor element by element, whatever its stride, as floats: normalised bytes and
// shorts (how vertex colours are often stored) are scaled to 0..1. False when it cannot be read.
bool ReadFloats(const tinygltf::Model& model, int index, int components, std::size_t count,
                const std::function<void(std::size_t, const float*)>& take) {
    if (index < 0 || index >= static_cast<int>(model.accessors.size())) return false;
    const tinygltf::Accessor& accessor = model.accessors[index];
    const int type = accessor.componentType;
    const bool floats = type == TINYGLTF_COMPONENT_TYPE_FLOAT;
    const bool normalised = accessor.normalized && (type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE ||
                                                    type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT);
    // The count must equal the caller's, since the callbacks use i to index vertices that were
    // sized beforehand.
    if ((!floats && !normalised) || accessor.count != count) return false;
    const int have = tinygltf::GetNumComponentsInType(static_cast<uint32_t>(accessor.type));
    // An accessor may have more components than asked for, as with RGBA colours read as RGB; the
    // rest is read and ignored. More than four would overrun values.
    if (have < components || have > 4) return false;
    const std::size_t size = static_cast<std::size_t>(tinygltf::GetComponentSizeInBytes(type));
    const auto elements = Locate(model, accessor, have * size);
    if (!elements) return false;
    float values[4] = {};
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned char* at = elements->first + elements->stride * i;
        for (int c = 0; c < have; ++c) {
            // Copied with memcpy because the file need not align elements for a float in memory.
            if (floats) std::memcpy(&values[c], at + c * size, sizeof(float));
            if (type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE) values[c] = at[c] / 255.0f;
            if (type == TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT) {
                uint16_t value = 0;
                std::memcpy(&value, at + c * size, sizeof value);
                values[c] = value / 65535.0f;
            }
        }
        // The array is reused for the next element, so take must copy what it wants. All checks
        // that can fail come before the loop: take runs for every element or not at all.
        take(i, values);
    }
    return true;
}

// The caller must have checked index against the model's accessors. On failure out may already
// hold part of the list, so AppendPrimitive passes a local vector.
bool ReadIndices(const tinygltf::Model& model, int index, std::size_t vertexCount,
                 std::vector<unsigned>& out) {
    const tinygltf::Accessor& accessor = model.accessors[index];
    const int size = tinygltf::GetComponentSizeInBytes(accessor.componentType);
    if (size != 1 && size != 2 && size != 4) return false;
    const auto elements = Locate(model, accessor, static_cast<std::size_t>(size));
    if (!elements) return false;
    for (std::size_t i = 0; i < accessor.count; ++i) {
        const unsigned char* at = elements->first + elements->stride * i;
        unsigned value = 0;
        if (size == 1) value = *at;
        if (size == 2) {
            uint16_t shortValue = 0;
            std::memcpy(&shortValue, at, sizeof shortValue);
            value = shortValue;
        }
        if (size == 4) std::memcpy(&value, at, sizeof value);
        // An index past the primitive's own vertices would point into another primitive's once
        // base is added, or past the end.
        if (value >= vertexCount) return false;
        out.push_back(value);
    }
    return true;
}

// Adds one primitive to out, with its vertices moved into model space. The result is empty on
// success and otherwise the reason. A primitive of another mode is skipped and counts as success,
// so a model made only of those is refused later, in LoadModel, for having no triangles.
std::optional<std::string> AppendPrimitive(const tinygltf::Model& model,
                                           const tinygltf::Primitive& primitive,
                                           const glm::mat4& transform, MeshData& out) {
    // Lines and points have no place in a solid model; they are left out.
    if (primitive.mode != TINYGLTF_MODE_TRIANGLES && primitive.mode != -1) return std::nullopt;
    const auto position = primitive.attributes.find("POSITION");
    if (position == primitive.attributes.end()) return "a primitive without positions";
    if (position->second < 0 || position->second >= static_cast<int>(model.accessors.size()))
        return "a bad position accessor";
    const std::size_t count = model.accessors[position->second].count;
    // Earlier primitives already fill out up to here. This one's vertices start at base, and its
    // indices are shifted by the same amount.
    const std::size_t base = out.vertices.size();
    out.vertices.resize(base + count);
    // Normals need the inverse transpose to stay at right angles to the surface under uneven
    // scale. With x scaled by 2, the direction (1, 1, 0) becomes (0.5, 1, 0), which is then
    // brought back to length 1.
    const glm::mat3 normalTransform = glm::transpose(glm::inverse(glm::mat3(transform)));
    if (!ReadFloats(model, position->second, 3, count, [&](std::size_t i, const float* v) {
            out.vertices[base + i].position = glm::vec3(transform * glm::vec4(v[0], v[1], v[2], 1));
        }))
        return "unreadable positions";
    if (const auto normal = primitive.attributes.find("NORMAL");
        normal != primitive.attributes.end() &&
        !ReadFloats(model, normal->second, 3, count, [&](std::size_t i, const float* v) {
            out.vertices[base + i].normal =
                glm::normalize(normalTransform * glm::vec3(v[0], v[1], v[2]));
        }))
        return "unreadable normals";
    if (const auto colour = primitive.attributes.find("COLOR_0");
        colour != primitive.attributes.end() &&
        !ReadFloats(model, colour->second, 3, count, [&](std::size_t i, const float* v) {
            out.vertices[base + i].color = glm::vec3(v[0], v[1], v[2]);
        }))
        return "unreadable vertex colours";
    // A plain material's base colour tints its primitive: models are coloured part by part.
    if (primitive.material >= 0 && primitive.material < static_cast<int>(model.materials.size())) {
        // This must follow the vertex colours, since it multiplies them: a red of 0.5 with a
        // factor of 0.8 ends as 0.4. The factor's alpha is not used.
        const std::vector<double>& tint =
            model.materials[primitive.material].pbrMetallicRoughness.baseColorFactor;
        if (tint.size() >= 3)
            for (std::size_t i = 0; i < count; ++i)
                out.vertices[base + i].color *=
                    glm::vec3(static_cast<float>(tint[0]), static_cast<float>(tint[1]),
                              static_cast<float>(tint[2]));
    }
    std::vector<unsigned> indices;
    if (primitive.indices >= 0) {
        if (primitive.indices >= static_cast<int>(model.accessors.size()) ||
            !ReadIndices(model, primitive.indices, count, indices))
            return "unreadable indices";
    } else {
        // Without an index accessor the vertices are taken in order, three to a triangle.
        for (std::size_t i = 0; i < count; ++i) indices.push_back(static_cast<unsigned>(i));
    }
    if (indices.size() % 3 != 0) return "a triangle list that does not divide by three";
    // With 100 vertices already in out, this primitive's index 2 becomes 102.
    for (unsigned index : indices) out.indices.push_back(static_cast<unsigned>(base) + index);
    return std::nullopt;
}

// Walks the node tree depth first, handing each child the product of its ancestors' transforms. A
// mesh used by two nodes is appended twice, once in each place.
std::optional<std::string> AppendNode(const tinygltf::Model& model, int index,
                                      const glm::mat4& parent, int depth, MeshData& out) {
    // The depth limit ends the recursion when a file's child lists form a loop; a root node has
    // depth 0.
    if (index < 0 || index >= static_cast<int>(model.nodes.size()) || depth > 64)
        return "a bad node";
    const tinygltf::Node& node = model.nodes[index];
    const glm::mat4 transform = parent * NodeTransform(node);
    if (node.mesh >= 0) {
        if (node.mesh >= static_cast<int>(model.meshes.size())) return "a bad mesh";
        for (const tinygltf::Primitive& primitive : model.meshes[node.mesh].primitives)
            if (auto error = AppendPrimitive(model, primitive, transform, out)) return error;
    }
    for (int child : node.children)
        if (auto error = AppendNode(model, child, transform, depth + 1, out)) return error;
    return std::nullopt;
}

}  // namespace

// Reads a binary glTF file and flattens one scene into a single mesh. The result is empty on
// success, otherwise the reason.
std::optional<std::string> LoadModel(const std::string& path, MeshData& out) {
    tinygltf::Model model;
    tinygltf::TinyGLTF loader;
    std::string error, warning;
    if (!loader.LoadBinaryFromFile(&model, &error, &warning, path))
        return error.empty() ? "not a binary glTF file" : error;
    if (model.scenes.empty()) return "no scene";
    // A negative defaultScene means that the file names none, and the first scene is taken.
    const int sceneIndex = model.defaultScene >= 0 ? model.defaultScene : 0;
    if (sceneIndex >= static_cast<int>(model.scenes.size())) return "a bad default scene";
    // Everything is gathered in a local mesh and moved to out only at the end, so a failure
    // partway leaves the caller's mesh as it was.
    MeshData data;
    for (int node : model.scenes[sceneIndex].nodes)
        if (auto problem = AppendNode(model, node, glm::mat4(1.0f), 0, data)) return problem;
    if (data.indices.empty()) return "no triangles";
    out = std::move(data);
    return std::nullopt;
}

}  // namespace salvo
