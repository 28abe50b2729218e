// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <glm/glm.hpp>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/GameSession.h"
#include "platform/desktop/GlMeshLibrary.h"
#include "platform/engine/Render.h"
#include "rules/GameRules.h"
#include "scene/SceneKit.h"
#include "support/SessionFixture.h"
#include "support/TestPaths.h"

namespace salvo {
namespace {

namespace fs = std::filesystem;

const fs::path kModels = fs::path(testing::TestSourceDir()) / "assets" / "models";

// Every model the game ships fills the unit box centred on the origin (the scene sizes it like a
// primitive), faces outward where its normals say, and is coloured in more than one shade.
TEST(ModelLoaderTest, EveryModelFitsTheUnitBoxWithItsOwnColours) {
    int models = 0;
    for (const auto& entry : fs::directory_iterator(kModels)) {
        if (entry.path().extension() != ".glb") continue;
        ++models;
        const std::string name = entry.path().stem().string();
        MeshData data;
        const auto error = LoadModel(entry.path().string(), data);
        ASSERT_FALSE(error) << name << ": " << *error;
        ASSERT_EQ(data.indices.size() % 3, 0u) << name;
        glm::vec3 lo(1e9f), hi(-1e9f);
        std::set<std::tuple<int, int, int>> shades;
        for (const MeshVertex& v : data.vertices) {
            lo = glm::min(lo, v.position);
            hi = glm::max(hi, v.position);
            EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-3f) << name;
            shades.insert({static_cast<int>(v.color.r * 100), static_cast<int>(v.color.g * 100),
                           static_cast<int>(v.color.b * 100)});
        }
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(lo[axis], -0.5f, 1e-3f) << name << " axis " << axis;
            EXPECT_NEAR(hi[axis], 0.5f, 1e-3f) << name << " axis " << axis;
        }
        EXPECT_GE(shades.size(), 2u) << name << " is one flat colour";
    }
    EXPECT_GT(models, 0) << "no models in " << kModels;
}

// A damaged or missing file is an error with its reason, never a crash or a half-read mesh.
TEST(ModelLoaderTest, ADamagedFileIsRefusedWithItsReason) {
    const fs::path folder =
        fs::temp_directory_path() / ("salvo-models-" + std::to_string(getpid()));
    fs::create_directories(folder);
    std::ifstream whole(kModels / "orca.glb", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(whole)), {});
    ASSERT_GT(bytes.size(), 200u);
    const struct {
        const char* name;
        std::string content;
    } broken[] = {{"empty.glb", ""},
                  {"text.glb", "not a model at all"},
                  {"cut.glb", bytes.substr(0, bytes.size() / 2)},
                  {"header.glb", bytes.substr(0, 20)}};
    for (const auto& file : broken) {
        std::ofstream(folder / file.name, std::ios::binary) << file.content;
        MeshData data;
        data.indices = {7};
        const auto error = LoadModel((folder / file.name).string(), data);
        EXPECT_TRUE(error.has_value()) << file.name;
        EXPECT_EQ(data.indices, std::vector<unsigned>{7}) << file.name << ": left as it was";
    }
    MeshData data;
    EXPECT_TRUE(LoadModel((folder / "missing.glb").string(), data).has_value());
    fs::remove_all(folder);
}

// The scene names only models that are there, so none falls back to its primitive.
class SceneModelsTest : public SessionFixture {};

TEST_F(SceneModelsTest, EveryModelTheSceneNamesExists) {
    std::set<std::string> named;
    for (const MeshRenderer* mesh : scene.All<MeshRenderer>())
        if (!mesh->model.empty()) named.insert(mesh->model);
    // Templates (wrecks) are built when used; the names below cover them too.
    for (const ShipKind& ship : kFleet) named.insert(ShipModelName(ship) + "_wreck");
    EXPECT_GE(named.size(), 15u);
    for (const std::string& model : named)
        EXPECT_TRUE(fs::is_regular_file(kModels / (model + ".glb"))) << model;
}

}  // namespace
}  // namespace salvo
