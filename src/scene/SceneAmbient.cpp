// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/engine/Audio.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Scene.h"
#include "scene/SalvoScene.h"
#include "scene/SceneGame.h"
#include "scene/SceneKit.h"

namespace salvo {

namespace {

using SceneLayout::kGroundHeight;
// Above the highest point of the swimming paths, 4.4 in the middle of DolphinPath2, so the animals
// stay under the surface.
constexpr float kWaterHeight = 6.0f;

// One row of the table in BuildAnimals. The path must be a name that DefinePaths registers, since
// MakeAnimal looks it up to place the animal.
struct Swimmer {
    const char* name;
    const char* path;
    // Across, up, and nose to tail: a swimmer faces along its path.
    glm::vec3 size;
    int duration;
    const char* model;
};

// The sea animals' paths: wide loops around and behind the panels.
void DefinePaths(Scene& scene) {
    // The first point of an animal's path is also where MakeAnimal puts it, so moving that point
    // moves the waiting animal.
    scene.DefinePath(
        "SharkPath",
        {{-12.0f, 0.5f, 10.0f}, {-4.0f, 1.0f, 7.0f}, {4.0f, 0.8f, 7.5f}, {12.0f, 0.3f, 11.0f}});
    scene.DefinePath("BlueWhalePath",
                     {{-30.0f, 3.0f, 25.0f}, {0.0f, 4.0f, 18.0f}, {30.0f, 3.5f, 24.0f}});
    // The adult's path moved 1 down and 2 further back, with ends 2 wider. Both whales get a
    // duration of 90, so if they start together the pup keeps close to the adult.
    scene.DefinePath("BlueWhalePupPath",
                     {{-32.0f, 2.0f, 27.0f}, {0.0f, 3.0f, 20.0f}, {32.0f, 2.5f, 26.0f}});
    // Heights are taken from the ground so that the path follows it. The last point is exactly the
    // position of RockLeft in BuildProps; move one and the octopus no longer ends at the rock.
    scene.DefinePath("OctopusPath", {{-3.0f, kGroundHeight + 0.2f, 6.0f},
                                     {-3.8f, kGroundHeight + 1.0f, 5.2f},
                                     {-4.6f, kGroundHeight + 0.3f, 6.5f}});
    scene.DefinePath("OrcaPath",
                     {{20.0f, 2.0f, 15.0f}, {5.0f, 1.5f, 12.0f}, {-20.0f, 2.5f, 16.0f}});
    scene.DefinePath("DolphinPath1",
                     {{-15.0f, 3.0f, 9.0f}, {0.0f, 4.0f, 8.0f}, {15.0f, 3.0f, 9.0f}});
    // DolphinPath1 moved 0.4 up and 0.6 back; DolphinPath3 is 0.4 down and 1.2 back. With equal
    // durations of 40, dolphins that start together stay in formation without touching paths.
    scene.DefinePath("DolphinPath2",
                     {{-15.5f, 3.4f, 9.6f}, {0.0f, 4.4f, 8.6f}, {15.5f, 3.4f, 9.6f}});
    scene.DefinePath("DolphinPath3",
                     {{-14.5f, 2.6f, 10.2f}, {0.0f, 3.6f, 9.2f}, {14.5f, 2.6f, 10.2f}});
    // A straight drop of 4. The fish school is placed at the first point plus (-3, 0, 8), which
    // gives (-3, 4, 8).
    scene.DefinePath("DescentPath", {{0.0f, 4.0f, 0.0f}, {0.0f, 0.0f, 0.0f}});
    scene.DefinePath("DiverPath", {{-6.0f, 0.0f, 9.0f}, {6.0f, 0.5f, 9.0f}});
}

void BuildSeaAndGround(SceneParts& parts) {
    MakeMesh(parts, "Water", nullptr, PrimitiveMesh::Plane, parts.materials.water,
             glm::vec3(0.0f, kWaterHeight, 0.0f), glm::vec3(200.0f, 1.0f, 200.0f));
    // The slab is 1 thick and centred half a unit below kGroundHeight, which puts its top face
    // exactly at that height. Changing the thickness means changing the 0.5 as well.
    SceneObject& ground =
        MakeMesh(parts, "Ground", nullptr, PrimitiveMesh::Cube, parts.materials.ground,
                 glm::vec3(0.0f, kGroundHeight - 0.5f, 10.0f), glm::vec3(200.0f, 1.0f, 200.0f));
    ground.tag = "Ground";
    ground.AddComponent<BoxCollider>();
    // Raised 0.01 above the ground's top face, because two surfaces at the same depth would
    // flicker through each other.
    SceneObject& caustics =
        MakeMesh(parts, "Caustics", nullptr, PrimitiveMesh::Plane, parts.materials.caustics,
                 glm::vec3(0.0f, kGroundHeight + 0.01f, 10.0f), glm::vec3(60.0f, 1.0f, 60.0f));
    caustics.AddComponent<RotateCaustics>();
}

void BuildProps(SceneParts& parts) {
    struct Prop {
        const char* name;
        PrimitiveMesh mesh;
        // The centre of the prop, so half its height above the ground stands it on the floor:
        // KelpLeft is 2.4 tall and sits at 1.2. The rocks are set lower on purpose of shape:
        // RockLeft is 1.4 tall but sits at 0.3, leaving its lowest 0.4 buried.
        glm::vec3 position;
        glm::vec3 size;
        bool turns;
        const char* model;
    };
    // Rocks, coral and kelp on the sea floor either side of the panels, where they show.
    const Prop props[] = {
        {"RockLeft",
         PrimitiveMesh::Sphere,
         {-4.6f, kGroundHeight + 0.3f, 6.5f},
         {2.4f, 1.4f, 1.8f},
         false,
         "rock_a"},
        {"RockRight",
         PrimitiveMesh::Sphere,
         {8.0f, kGroundHeight + 0.4f, 11.0f},
         {3.0f, 1.8f, 2.4f},
         false,
         "rock_b"},
        {"RockBehind",
         PrimitiveMesh::Sphere,
         {-1.5f, kGroundHeight + 0.5f, 14.0f},
         {4.0f, 2.2f, 3.0f},
         false,
         "rock_a"},
        {"CoralFan",
         PrimitiveMesh::Cone,
         {-3.4f, kGroundHeight + 0.45f, 5.0f},
         {0.8f, 0.9f, 0.25f},
         false,
         "coral_fan"},
        {"CoralTorus",
         PrimitiveMesh::Torus,
         {-2.9f, kGroundHeight + 0.2f, 5.8f},
         {0.6f, 0.4f, 0.6f},
         true,
         "brain_coral"},
        {"KelpLeft",
         PrimitiveMesh::Cylinder,
         {-5.6f, kGroundHeight + 1.2f, 8.0f},
         {0.5f, 2.4f, 0.12f},
         false,
         "kelp"},
        {"KelpLeftTall",
         PrimitiveMesh::Cylinder,
         {-5.1f, kGroundHeight + 1.7f, 8.6f},
         {0.5f, 3.4f, 0.12f},
         false,
         "kelp"},
        {"KelpRight",
         PrimitiveMesh::Cylinder,
         {6.8f, kGroundHeight + 1.4f, 9.5f},
         {0.5f, 2.8f, 0.12f},
         false,
         "kelp"},
        // Far off and high, near the surface: a marker, not a tab beside the panels.
        {"Buoy", PrimitiveMesh::Cylinder, {10.5f, 2.6f, 18.0f}, {0.7f, 1.6f, 0.7f}, true, "buoy"},
    };
    for (const Prop& prop : props) {
        SceneObject& object = MakeModel(parts, prop.name, nullptr, prop.model, prop.mesh,
                                        parts.materials.model, prop.position, prop.size);
        // Props that stay still get no RotateObject at all; of the table, the CoralTorus and the
        // Buoy turn.
        if (prop.turns) {
            auto& turn = object.AddComponent<RotateObject>();
            turn.yRotation = true;
            turn.ySpeed = 0.2f;
        }
    }
}

// An animal that swims its path when the animal controller picks it; returns its path component.
SceneObject& MakeAnimal(SceneParts& parts, const Swimmer& swimmer) {
    // Paths are found by name, so DefinePaths must have run. A name that is not found gives null
    // and the animal is placed at the origin; a path that is found must have at least one point.
    const auto* path = parts.scene.FindPath(swimmer.path);
    SceneObject& animal =
        MakeModel(parts, swimmer.name, nullptr, swimmer.model, PrimitiveMesh::Capsule,
                  parts.materials.model, path ? path->front() : glm::vec3(0.0f), swimmer.size);
    auto& onPath = animal.AddComponent<StartOnPath>();
    onPath.pathName = swimmer.path;
    onPath.duration = swimmer.duration;
    // With both flags off the animal neither repeats its path nor sets off on loading, which
    // leaves the start to the AnimalController.
    onPath.loop = false;
    onPath.startOnLoad = false;
    return animal;
}

void BuildAnimals(SceneParts& parts) {
    // The order of the rows is fixed by the path(0) to path(7) assignments below: swapping Orca
    // and Shark here would hand each one's path to the other's field. The pup shares the adult's
    // model at exactly half its size.
    const Swimmer swimmers[] = {
        {"BlueWhaleAdult", "BlueWhalePath", {3.0f, 1.6f, 7.0f}, 90, "blue_whale"},
        {"BlueWhalePup", "BlueWhalePupPath", {1.5f, 0.8f, 3.5f}, 90, "blue_whale"},
        {"Octopus", "OctopusPath", {0.6f, 0.7f, 0.6f}, 60, "octopus"},
        {"Orca", "OrcaPath", {1.6f, 1.4f, 3.2f}, 80, "orca"},
        {"Shark", "SharkPath", {0.9f, 0.7f, 2.2f}, 45, "shark"},
        {"Dolphin1", "DolphinPath1", {0.6f, 0.5f, 1.6f}, 40, "dolphin"},
        {"Dolphin2", "DolphinPath2", {0.6f, 0.5f, 1.6f}, 40, "dolphin"},
        {"Dolphin3", "DolphinPath3", {0.5f, 0.45f, 1.4f}, 40, "dolphin"},
    };
    // The 8 here and in the loop must match the number of rows in swimmers. A new animal needs
    // both raised, and a field of the controller to hold its path.
    SceneObject* animals[8] = {};
    for (int i = 0; i < 8; ++i) animals[i] = &MakeAnimal(parts, swimmers[i]);

    SceneObject& controller =
        MakeObject(parts, "AnimalController", nullptr, glm::vec3(0.0f, 2.0f, 15.0f));
    // The controller gets this single source, which sits at (0, 2, 15) and not on an animal, so it
    // does not move with the one that is swimming.
    auto& source = controller.AddComponent<AudioSource>();
    AudioClip* whale =
        MakeClip(parts, "blueWhaleCall", "sounds/blue_whale_call.wav", 8.0f, AudioCategory::Music);
    AudioClip* orca =
        MakeClip(parts, "orcaCall", "sounds/orca_call.wav", 5.0f, AudioCategory::Music);
    auto& herd = controller.AddComponent<AnimalController>();
    // Fetches the component that MakeAnimal added. Capturing the local array by reference is fine
    // because the lambda is used only within this function.
    auto path = [&animals](int i) { return animals[i]->GetComponent<StartOnPath>(); };
    herd.source = &source;
    herd.blueWhaleAdult = path(0);
    herd.blueWhalePup = path(1);
    herd.blueWhaleAudio = whale;
    herd.octopus = path(2);
    herd.orca = path(3);
    herd.orcaSound = orca;
    herd.shark = path(4);
    herd.dolphin1 = path(5);
    herd.dolphin2 = path(6);
    herd.dolphin3 = path(7);
    herd.timeBetweenAnimations = 60;

    // A diver who crosses once along the shark's path when the scene opens.
    SceneObject& diver =
        MakeModel(parts, "Diver", nullptr, "diver", PrimitiveMesh::Capsule, parts.materials.model,
                  glm::vec3(-12.0f, 0.5f, 10.0f), glm::vec3(0.6f, 0.3f, 1.8f));
    // The diver's position repeats the first point of SharkPath, (-12, 0.5, 10), as plain numbers,
    // so a change to that point has to be made here too.
    diver.AddComponent<PlayPathAnimation>();
    // A school of fish sinking into view at the start.
    SceneObject& school = MakeModel(
        parts, "FishSchool", nullptr, "fish_school", PrimitiveMesh::Sphere, parts.materials.model,
        glm::vec3(0.0f, 4.0f, 0.0f) + glm::vec3(-3.0f, 0.0f, 8.0f), glm::vec3(1.0f, 0.7f, 1.2f));
    // The path is given by name and must match the one in DefinePaths.
    auto& descent = school.AddComponent<StartGameDecent>();
    descent.pathName = "DescentPath";
    descent.duration = 20;
}

void BuildFrameRateReadout(SceneParts& parts) {
    // The text starts empty and FPSScript supplies it. The band behind it is a child, so it moves
    // with the readout, and its z of 0.005 puts it just behind the text, as smaller z is nearer
    // the player.
    TextMesh& readout =
        MakeText(parts, "FPSText", nullptr,
                 glm::vec3(SceneLayout::kRightColumnX + 0.4f, -0.12f, SceneLayout::kPanelDepth), "",
                 0.05f, glm::vec4(0.8f, 0.9f, 1.0f, 1.0f));
    readout.gameObject().AddComponent<FPSScript>().updateFrequency = 0.5f;
    // It stands over the sand, which is as light as its text.
    MakeMesh(parts, "FPSTextBand", &readout.gameObject(), PrimitiveMesh::Quad,
             parts.materials.nameBand, glm::vec3(0.0f, 0.0f, 0.005f), glm::vec3(1.2f, 0.2f, 1.0f));
}

}  // namespace

// Paths come first because MakeAnimal reads them to place the animals.
void BuildAmbient(SceneParts& parts) {
    DefinePaths(parts.scene);
    // The ground is the physics floor the sunk ships land on, so it is built even when lean.
    BuildSeaAndGround(parts);
    // Everything below is decoration; anything the game itself relies on has to be built above
    // this line.
    if (!parts.options.ambient) return;
    BuildProps(parts);
    BuildAnimals(parts);
    BuildFrameRateReadout(parts);
}

}  // namespace salvo
