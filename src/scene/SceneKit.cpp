// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "scene/SceneKit.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include "platform/engine/Audio.h"
#include "platform/engine/Log.h"
#include "platform/engine/Physics.h"
#include "platform/engine/Pointer.h"
#include "platform/engine/Scene.h"
#include "presentation/ButtonFeedback.h"
#include "presentation/TextBand.h"
#include "scene/SalvoScene.h"

namespace salvo {

namespace {
// Every clip of the game is mono 16-bit PCM at 22050 Hz behind a 44-byte header.
constexpr double kClipBytesPerSecond = 22050.0 * 2.0;
constexpr std::uintmax_t kWavHeaderBytes = 44;
constexpr float kButtonDepth = 0.04f;
constexpr float kScreenDepth = 0.02f;
constexpr float kRimShare = 0.12f;
// A label no smaller than this, in the units of the screen its button stands on.
constexpr float kSmallestLabel = 0.055f;
const glm::vec4 kTitleColour(0.85f, 0.95f, 1.0f, 1.0f);

// The length of an Ogg Vorbis file: the last page's granule position (samples) over the rate of
// the identification header. Nothing when the file is missing or not Vorbis in Ogg.
std::optional<double> OggSeconds(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const auto at = [&bytes](std::size_t offset, int count) {
        std::uint64_t value = 0;
        for (int i = count - 1; i >= 0; --i)
            value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
        return value;
    };
    // The first page: 27 header bytes, its lacing values, then the packet "\x01vorbis",
    // version, channels, rate.
    if (bytes.size() < 27 || bytes.compare(0, 4, "OggS") != 0) return std::nullopt;
    const std::size_t identification = 27 + static_cast<unsigned char>(bytes[26]);
    if (bytes.size() < identification + 16 || bytes.compare(identification, 7, "\x01vorbis") != 0)
        return std::nullopt;
    const std::uint64_t rate = at(identification + 12, 4);
    const std::size_t last = bytes.rfind("OggS");
    if (rate == 0 || last + 14 > bytes.size()) return std::nullopt;
    const std::uint64_t samples = at(last + 6, 8);
    return static_cast<double>(samples) / static_cast<double>(rate);
}
}  // namespace

SceneObject& MakeObject(SceneParts& parts, const std::string& name, SceneObject* parent,
                        const glm::vec3& localPosition, const glm::vec3& localScale) {
    SceneObject& object = parts.scene.CreateObject(name, parent ? &parent->transform() : nullptr);
    object.transform().localPosition = localPosition;
    object.transform().localScale = localScale;
    return object;
}

SceneObject& MakeMesh(SceneParts& parts, const std::string& name, SceneObject* parent,
                      PrimitiveMesh mesh, Material* material, const glm::vec3& localPosition,
                      const glm::vec3& localScale) {
    SceneObject& object = MakeObject(parts, name, parent, localPosition, localScale);
    auto& renderer = object.AddComponent<MeshRenderer>();
    renderer.mesh = mesh;
    renderer.material = material;
    return object;
}

SceneObject& MakeCheckMark(Scene& scene, const std::string& name, Transform* parent,
                           const glm::vec3& localPosition, float size, Material* material) {
    SceneObject& mark = scene.CreateObject(name, parent);
    mark.transform().localPosition = localPosition;
    struct Stroke {
        glm::vec2 centre, length;
        float degrees;
    };
    // The short stroke down to the right, the long one up from its foot.
    const Stroke strokes[] = {{{-0.22f, -0.05f}, {0.45f, 0.14f}, -50.0f},
                              {{0.16f, 0.08f}, {0.85f, 0.14f}, 55.0f}};
    int n = 0;
    for (const Stroke& stroke : strokes) {
        SceneObject& part =
            scene.CreateObject(name + "Stroke" + std::to_string(++n), &mark.transform());
        part.transform().localPosition = glm::vec3(stroke.centre * size, 0.0f);
        part.transform().localScale = glm::vec3(stroke.length * size, 0.01f);
        part.transform().localRotation =
            glm::angleAxis(glm::radians(stroke.degrees), glm::vec3(0.0f, 0.0f, 1.0f));
        auto& renderer = part.AddComponent<MeshRenderer>();
        renderer.mesh = PrimitiveMesh::Cube;
        renderer.material = material;
    }
    return mark;
}

SceneObject& MakeModel(SceneParts& parts, const std::string& name, SceneObject* parent,
                       const std::string& model, PrimitiveMesh fallback, Material* material,
                       const glm::vec3& localPosition, const glm::vec3& localScale) {
    SceneObject& object =
        MakeMesh(parts, name, parent, fallback, material, localPosition, localScale);
    object.GetComponent<MeshRenderer>()->model = model;
    return object;
}

std::string ShipModelName(const ShipKind& ship) {
    std::string name(ship.name);
    // The detour through unsigned char matters because std::tolower is undefined for negative
    // values, which a plain char can hold outside ASCII.
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
}

TextMesh& MakeText(SceneParts& parts, const std::string& name, SceneObject* parent,
                   const glm::vec3& localPosition, const std::string& text, float characterSize,
                   const glm::vec4& color, TextAnchor anchor) {
    SceneObject& object = MakeObject(parts, name, parent, localPosition);
    auto& mesh = object.AddComponent<TextMesh>();
    mesh.text = text;
    mesh.characterSize = characterSize;
    mesh.color = color;
    mesh.anchor = anchor;
    return mesh;
}

TextMesh& MakeBandedText(SceneParts& parts, const std::string& name, SceneObject* parent,
                         const glm::vec3& localPosition, float characterSize) {
    TextMesh& text = MakeText(parts, name, parent, localPosition, "", characterSize);
    auto& band = text.gameObject().AddComponent<TextBand>();
    band.text = &text;
    // "FeedbackText" has "FeedbackBand" behind it.
    const bool named = name.ends_with("Text");
    const std::string bandName = (named ? name.substr(0, name.size() - 4) : name) + "Band";
    band.band = &MakeMesh(parts, bandName, &text.gameObject(), PrimitiveMesh::Quad,
                          parts.materials.textBand, glm::vec3(0.0f, 0.0f, 0.01f), glm::vec3(1.0f));
    band.band->SetActive(false);
    return text;
}

SceneObject& MakeButton(SceneParts& parts, const std::string& name, SceneObject* parent,
                        const glm::vec3& localPosition, const glm::vec3& size,
                        const std::string& label, std::function<void()> onClick,
                        Material* material) {
    SceneObject& button = MakeObject(parts, name, parent, localPosition);
    Material* idle = material ? material : parts.materials.button;
    SceneObject& face =
        MakeMesh(parts, name + "Face", &button, PrimitiveMesh::Cube, idle, glm::vec3(0.0f), size);
    // A light rim behind the face sets the button off from the panel it stands on.
    const float rim = std::min(size.x, size.y) * kRimShare;
    MakeMesh(parts, name + "Rim", &button, PrimitiveMesh::Cube, parts.materials.buttonRim,
             glm::vec3(0.0f, 0.0f, size.z * 0.25f), glm::vec3(size.x + rim, size.y + rim, size.z));
    auto& collider = button.AddComponent<BoxCollider>();
    collider.size = size;
    auto& trigger = button.AddComponent<PointerTrigger>();
    trigger.onPointerClick = std::move(onClick);
    // The label sits just in front of the face, on the player's side; on a small button it
    // takes more of the face, so that it stays legible in a small window.
    TextMesh& text =
        MakeText(parts, name + "Label", &button, glm::vec3(0.0f, 0.0f, -size.z * 0.5f - 0.001f),
                 label, std::max(size.y * 0.45f, kSmallestLabel));
    // Behind the rim, a white outline a little wider than it, shown while the pointer is on it.
    SceneObject& outline =
        MakeMesh(parts, name + "Outline", &button, PrimitiveMesh::Cube,
                 parts.materials.buttonOutline, glm::vec3(0.0f, 0.0f, size.z * 0.4f),
                 glm::vec3(size.x + 2.5f * rim, size.y + 2.5f * rim, size.z));
    outline.SetActive(false);
    auto& feedback = button.AddComponent<ButtonFeedback>();
    feedback.trigger = &trigger;
    feedback.face = face.GetComponent<MeshRenderer>();
    feedback.idle = idle;
    feedback.lit = idle == parts.materials.buttonDanger ? parts.materials.buttonDangerLit
                                                        : parts.materials.buttonLit;
    feedback.outline = &outline;
    feedback.faceTransform = &face.transform();
    feedback.labelTransform = &text.transform();
    // Sunk, the face still stands in front of the rim (whose front is a quarter of the depth
    // behind the face's), or the rim would hide it and its label for the press.
    feedback.pressDepth = size.z * 0.2f;
    if (!parts.hoverTick)
        parts.hoverTick = MakeClip(parts, "hoverTick", "sounds/hover_tick.wav", 0.05f);
    feedback.tick = parts.hoverTick;
    if (parts.sound) feedback.source = parts.sound->GetComponent<AudioSource>();
    return button;
}

SceneObject& MakeScreen(SceneParts& parts, const std::string& name, SceneObject* parent,
                        const glm::vec3& position, const glm::vec2& size,
                        const std::string& title) {
    SceneObject& screen = MakeObject(parts, name, parent, position);
    // The backdrop's centre lies 0.02 + 0.04 = 0.06 behind the screen's origin, which leaves room
    // for contents placed at or near z 0.
    MakeMesh(parts, name + "Backdrop", &screen, PrimitiveMesh::Cube, parts.materials.panel,
             glm::vec3(0.0f, 0.0f, kScreenDepth + kButtonDepth), glm::vec3(size, kScreenDepth));
    if (!title.empty())
        MakeText(parts, name + "Title", &screen, glm::vec3(0.0f, size.y * 0.5f - 0.1f, 0.0f), title,
                 0.08f, kTitleColour);
    return screen;
}

SceneObject& MakeCentreScreen(SceneParts& parts, const std::string& name, const glm::vec2& size,
                              const std::string& title) {
    using namespace SceneLayout;
    SceneObject& screen =
        MakeScreen(parts, name, nullptr, glm::vec3(0.0f, kEyeHeight, kPanelDepth), size, title);
    // Scaling the root scales whatever is parented to it, now or later: a 1.6 by 1.3 screen
    // becomes 2.08 by 1.69.
    screen.transform().localScale = glm::vec3(kScreenScale);
    return screen;
}

AudioClip* MakeClip(SceneParts& parts, const std::string& name, const std::string& file,
                    float lengthSeconds, AudioCategory category, const std::string& caption) {
    std::error_code error;
    const std::filesystem::path assets(parts.options.assetDir);
    std::filesystem::path clipFile(file);
    auto bytes = std::filesystem::file_size(assets / clipFile, error);
    if (error) {
        // The page ships its clips compressed, as Ogg Vorbis of the same names.
        std::filesystem::path ogg = clipFile;
        ogg.replace_extension(".ogg");
        if (const std::optional<double> seconds = OggSeconds(assets / ogg)) {
            clipFile = ogg;
            lengthSeconds = static_cast<float>(*seconds);
        } else {
            LogNotice("MakeClip: no sound file " + (assets / clipFile).string());
        }
    } else if (bytes > kWavHeaderBytes) {
        lengthSeconds = static_cast<float>((bytes - kWavHeaderBytes) / kClipBytesPerSecond);
    }
    AudioClip* clip = parts.scene.CreateClip(name, clipFile.generic_string(), lengthSeconds);
    clip->category = category;
    clip->caption = caption;
    return clip;
}

}  // namespace salvo
