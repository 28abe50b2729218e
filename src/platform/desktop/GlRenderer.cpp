// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/desktop/GlRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <set>

#include "platform/desktop/GlApi.h"
#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif
#include "platform/desktop/GlMeshLibrary.h"
#include "platform/desktop/GlShaderSet.h"
#include "platform/desktop/GlTextRenderer.h"
#include "platform/desktop/WindowView.h"
#include "platform/engine/Log.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"

namespace salvo {
namespace {

// Turns a scene's meshes, texts, lines and particles into OpenGL draws for the window, for screens
// inside the scene and for a headset's eyes. Initialise has to succeed before anything is drawn.
// Every pass goes through RenderView, which fills the uniform block, collects and sorts the items,
// then draws opaque meshes, see-through meshes and last the sprites. Render draws the screens
// before the window, since materials sample their textures. The program and texture last bound are
// remembered to skip repeated binds, and each pass adds its own figures to stats_.
constexpr glm::vec3 kAmbient{0.32f, 0.38f, 0.45f};
constexpr float kFogDensity = 0.025f;

bool Drawable(const Component& component) {
    return component.enabled && component.gameObject().activeInHierarchy() &&
           !component.gameObject().IsDestroyed();
}

// Primitives fit a unit box: one whose world bounds span more than this on any axis is part of
// the surroundings, not of the play space.
constexpr float kBackdropExtent = 50.0f;

bool IsBackdrop(const glm::mat4& localToWorld) {
    // Adding the absolute entries of one matrix row gives the world-space extent of a unit box on
    // that axis, however it is turned. A plane scaled to 60 along x gives 60 + 0 + 0 on axis 0 and
    // counts as backdrop, thin as it is in y. The translation plays no part.
    for (int axis = 0; axis < 3; ++axis) {
        float extent = 0.0f;
        for (int column = 0; column < 3; ++column) extent += std::abs(localToWorld[column][axis]);
        if (extent > kBackdropExtent) return true;
    }
    return false;
}

bool IsTransparent(const Material* material) {
    if (material == nullptr) return false;
    // An alpha a rounding step below 1 still counts as opaque. The three named shaders go the
    // see-through way even at an alpha of 1.
    return material->color.w < 0.999f || material->shader == "Sprites/Default" ||
           material->shader == "Water" || material->shader == "Caustics";
}

// A small deterministic hash so that each effect's particles keep their paths frame to frame.
float Hash(unsigned seed) {
    // Shifts and odd multipliers mix the bits, so that seeds one apart give values that look
    // unrelated. The low 24 bits are kept, as many as a float holds exactly, and the result runs
    // from 0 to 1 with both ends possible.
    seed ^= seed >> 16;
    seed *= 0x7feb352dU;
    seed ^= seed >> 15;
    seed *= 0x846ca68bU;
    seed ^= seed >> 16;
    return static_cast<float>(seed & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

glm::vec3 RandomDirection(unsigned seed) {
    // An even spread of height together with an even spread of angle covers the unit sphere
    // evenly. The second seed is offset so that the angle does not follow the height. The local z
    // becomes the y of the result.
    const float z = Hash(seed) * 2.0f - 1.0f;
    const float a = Hash(seed + 7919U) * 6.2831853f;
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(a), z, r * std::sin(a)};
}

void ReportGlErrors(const char* where) {
#ifndef NDEBUG
    constexpr int kMaxReportedGlErrors = 20;
    static int reported = 0;
    // glGetError hands out one error at a time, so the loop runs until none is left. Past the
    // limit it still reads them without logging; otherwise a later caller would report errors that
    // are not its own.
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        if (reported >= kMaxReportedGlErrors) continue;
        ++reported;
        char line[96];
        std::snprintf(line, sizeof line, "GlRenderer::%s: GL error 0x%04x", where, error);
        Log(line);
    }
#else
    (void)where;
#endif
}

}  // namespace

// One screen's colour texture and depth buffer with the framebuffer that joins them. The struct
// holds bare GL names and does not delete them; ~GlRenderer does.
struct GlRenderer::RenderTarget {
    unsigned framebuffer = 0;
    unsigned color = 0;
    unsigned depth = 0;
};

// All that one pass needs to know of its viewpoint. ViewFromPose fills it from a pose and a
// camera, and RenderView adds the light to its own copy.
struct GlRenderer::View {
    glm::mat4 viewProjection{1.0f};
    glm::mat4 view{1.0f};
    glm::vec3 position{0.0f};
    glm::vec3 right{1.0f, 0.0f, 0.0f};
    glm::vec3 up{0.0f, 1.0f, 0.0f};
    glm::vec3 forward{0.0f, 0.0f, 1.0f};
    glm::vec4 clearColor{0.0f};
    // The texture this pass draws into, empty for the window and the eyes. CollectItems compares
    // it with each material's texture.
    std::string target;
    int width = 1;
    int height = 1;
    double time = 0.0;
    glm::vec3 lightDirection{0.0f, -1.0f, 0.0f};
    glm::vec3 lightColor{1.0f};
    // How the view's figures are labelled.
    std::string name = "main";
};

// One thing to draw in one pass. Items live only as long as RenderView runs, and the scene's
// components they point to must not go away before that.
struct GlRenderer::DrawItem {
    enum class Kind { Mesh, Text, Line, Particles } kind;
    const Component* component;
    // Distance along the view's forward axis rather than in a straight line: something 3 ahead and
    // 4 to the side has a depth of 3, not 5. It is negative behind the viewer.
    float depth;
    // A see-through surface of the surroundings (the water's surface): its origin says nothing
    // of where it lies behind the boards and panels, so it goes first, behind everything.
    bool backdrop = false;
    // Meshes only: what the draw binds, and the order that batches draws that bind the same.
    const GlMeshLibrary::Buffers* buffers = nullptr;
    // 0 stands for no texture: the draw then binds the white one and its instance flag says not to
    // sample.
    unsigned texture = 0;
    bool flat = false;
    SurfaceMode mode = SurfaceMode::Lit;
    std::uint64_t key = 0;
};

// One mesh instance as the mesh program's instance attributes read it.
struct GlRenderer::MeshInstance {
    // DrawMeshes maps these fields to attribute locations 4 to 10: four for the matrix columns,
    // then one for each vec4. A change of layout has to be matched there and in the shaders'
    // inputs.
    glm::mat4 model;
    glm::vec4 tint;
    // rgb the emission, a the SurfaceMode.
    glm::vec4 emissionMode;
    // x the cross mark, y whether the texture is sampled.
    glm::vec4 flags;
};

namespace {

// Sorting by this key puts draws that bind the same program, texture and mesh side by side:
// by surface mode (each its own program), flat panels (drawn without face culling) after solids,
// then by texture, then by mesh.
std::uint64_t SortKey(SurfaceMode mode, bool flat, unsigned texture, unsigned vao) {
    // Bits 62 and 63 hold the mode, bit 61 flat, bits 32 to 60 the texture and the low 32 the
    // vertex array. Mode 1, flat, texture 5 and vao 7 make 0x6000000500000007. Two bits leave room
    // for four modes; the bits of a fifth would be shifted out.
    return (static_cast<std::uint64_t>(mode) << 62) | (static_cast<std::uint64_t>(flat) << 61) |
           (static_cast<std::uint64_t>(texture & 0x1fffffffu) << 32) | vao;
}

// The six planes of a view's frustum (Gribb and Hartmann), each facing inwards.
std::array<glm::vec4, 6> FrustumPlanes(const glm::mat4& m) {
    // glm stores columns, so m[c][r] over all c is row r. A point is in view when its clip
    // coordinates x, y and z lie between -w and w; row3 + row0 is thus at least 0 on the inner
    // side of the left plane, and row3 - row0 on that of the right.
    const glm::vec4 row0{m[0][0], m[1][0], m[2][0], m[3][0]};
    const glm::vec4 row1{m[0][1], m[1][1], m[2][1], m[3][1]};
    const glm::vec4 row2{m[0][2], m[1][2], m[2][2], m[3][2]};
    const glm::vec4 row3{m[0][3], m[1][3], m[2][3], m[3][3]};
    std::array<glm::vec4, 6> planes{row3 + row0, row3 - row0, row3 + row1,
                                    row3 - row1, row3 + row2, row3 - row2};
    // With unit normals a plane's value for a point is a distance in world units, which
    // OutsideFrustum can compare with a radius.
    for (glm::vec4& plane : planes) plane /= glm::length(glm::vec3(plane));
    return planes;
}

// Tests a sphere around the object's origin, with the mesh's radius times the largest axis scale:
// radius 0.87 and scales 1, 4 and 2 reach 3.48. It leans towards drawing, since a sphere beyond a
// corner of the frustum but not wholly behind any single plane is kept.
bool OutsideFrustum(const std::array<glm::vec4, 6>& planes, const glm::mat4& model, float radius) {
    const glm::vec3 centre(model[3]);
    const float scale =
        std::max({glm::length(glm::vec3(model[0])), glm::length(glm::vec3(model[1])),
                  glm::length(glm::vec3(model[2]))});
    const float reach = radius * scale;
    for (const glm::vec4& plane : planes)
        if (glm::dot(glm::vec3(plane), centre) + plane.w < -reach) return true;
    return false;
}

}  // namespace

GlRenderer::GlRenderer() = default;

GlRenderer::~GlRenderer() {
    // Never initialised, it holds nothing of GL's, and there may be no context to call.
    if (shaders_ == nullptr) return;
    // The GL context must still be current here and until the members are gone too, because the
    // mesh library deletes its buffers in its own destructor.
    for (auto& [name, target] : targets_) {
        glDeleteFramebuffers(1, &target->framebuffer);
        glDeleteTextures(1, &target->color);
        glDeleteRenderbuffers(1, &target->depth);
    }
    glDeleteBuffers(1, &lineVbo_);
    glDeleteVertexArrays(1, &lineVao_);
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteBuffers(1, &viewUbo_);
    glDeleteTextures(1, &whiteTexture_);
}

// Needs a current GL context. It returns false only when the shaders do not build, in which case
// the mesh library and the text renderer are not made and nothing may be drawn.
bool GlRenderer::Initialise(const std::string& fontPath, const std::string& assetDir) {
    shaders_ = std::make_unique<GlShaderSet>();
    std::string error;
    if (!shaders_->Build(error)) {
        LogNotice("GlRenderer::Initialise: " + error);
        return false;
    }
    meshes_ = std::make_unique<GlMeshLibrary>(
        (assetDir.empty() ? std::string(SALVO_ASSET_DIR) : assetDir) + "/models");
    text_ = std::make_unique<GlTextRenderer>();
    // Without the font the panels stay blank, but everything else still draws.
    if (!text_->Load(fontPath)) LogNotice("GlRenderer::Initialise: text panels will be blank");

    glGenVertexArrays(1, &lineVao_);
    glGenBuffers(1, &lineVbo_);
    // One vertex array serves texts, lines and particles alike. The pointers set here refer to the
    // buffer object, so they stay good when DrawSprites gives lineVbo_ new contents.
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    constexpr auto kStride = static_cast<GLsizei>(sizeof(SpriteVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<void*>(offsetof(SpriteVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<void*>(offsetof(SpriteVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<void*>(offsetof(SpriteVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, kStride,
                          reinterpret_cast<void*>(offsetof(SpriteVertex, mode)));
    glBindVertexArray(0);
    glGenBuffers(1, &instanceVbo_);
    glGenBuffers(1, &viewUbo_);
    glBindBuffer(GL_UNIFORM_BUFFER, viewUbo_);
    // This only reserves room; RenderView fills the block for each pass. The indexed binding made
    // next names the buffer, not its storage, and so survives the later glBufferData calls.
    glBufferData(GL_UNIFORM_BUFFER, sizeof(GlViewBlock), nullptr, GL_DYNAMIC_DRAW);
    glBindBufferBase(GL_UNIFORM_BUFFER, kViewBlockBinding, viewUbo_);

    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    // A single texel is already a complete mipmap chain, so this texture works with GL's default
    // filter and needs no parameters.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glBindTexture(GL_TEXTURE_2D, 0);
    ReportGlErrors("Initialise");
    return true;
}

GlRenderer::View GlRenderer::ViewFromPose(const Camera& camera, const glm::vec3& position,
                                          const glm::quat& rotation, const glm::mat4& projection,
                                          int width, int height, double time) {
    // Shared by the window, the screens and the eyes. The caller decides where the pose and the
    // projection come from; the camera gives only its clear colour and render target.
    View view;
    view.position = position;
    view.right = rotation * glm::vec3(1.0f, 0.0f, 0.0f);
    view.up = rotation * glm::vec3(0.0f, 1.0f, 0.0f);
    view.forward = rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    // From the pose only: a scaled camera object must not stretch the view.
    const glm::mat4 pose = glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation);
    // The world is left-handed (z away from the viewer); GL looks down -z, so mirror z.
    view.view = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(pose);
    // A point 5 units ahead has z = 5 in the camera's own space and -5 after the mirror, where
    // GL's projection expects it. Mirroring also reverses the winding, for which RenderView sets
    // glFrontFace to clockwise.
    view.viewProjection = projection * view.view;
    view.clearColor = camera.clearColor;
    view.target = camera.renderTarget;
    view.width = width;
    view.height = height;
    view.time = time;
    return view;
}

GlRenderer::View GlRenderer::ViewOf(const Camera& camera, int width, int height, double time) {
    const Transform& t = camera.transform();
    // A height of 0 is taken as 1, which avoids a division by zero.
    const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
    // Only a camera without a render target has its angle fitted to the window's shape. Screens
    // are square, so their cameras keep the angle they were given.
    const float fieldOfView = camera.renderTarget.empty()
                                  ? WindowFieldOfView(camera.fieldOfView, aspect)
                                  : camera.fieldOfView;
    const glm::mat4 projection =
        glm::perspective(glm::radians(fieldOfView), aspect, camera.nearClip, camera.farClip);
    return ViewFromPose(camera, t.GetPosition(), t.GetRotation(), projection, width, height, time);
}

GlRenderer::RenderTarget& GlRenderer::TargetNamed(const std::string& name) {
    // Looking up a new name adds an empty slot, which is filled below; later calls return the same
    // target. Making one leaves framebuffer 0 bound, so callers bind the framebuffer they want
    // after this call, not before it.
    auto& slot = targets_[name];
    if (slot) return *slot;
    slot = std::make_unique<RenderTarget>();
    glGenTextures(1, &slot->color);
    glBindTexture(GL_TEXTURE_2D, slot->color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, targetSize_, targetSize_, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    // The texture has one level only, and GL's default minifying filter expects mipmaps; without
    // this line the texture would be incomplete and could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenRenderbuffers(1, &slot->depth);
    glBindRenderbuffer(GL_RENDERBUFFER, slot->depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, targetSize_, targetSize_);
    glGenFramebuffers(1, &slot->framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, slot->framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, slot->color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, slot->depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        LogNotice("GlRenderer::TargetNamed: render target \"" + name + "\" is incomplete");
    // A screen whose camera has not rendered yet shows black, not garbage.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return *slot;
}

void GlRenderer::SetTargetSizeLimit(int pixels) {
    // Doubles from 64 until the request or kTargetSize is reached: 300 goes through 128 and 256 to
    // 512 unless the cap ends it sooner. Set it before the first target is made, because existing
    // textures keep their size while the viewport follows targetSize_.
    int size = 64;
    while (size < pixels && size < kTargetSize) size *= 2;
    targetSize_ = size;
}

// Gives 0 for a name that has no target, which CollectItems passes on as a mesh without texture.
unsigned GlRenderer::TextureNamed(const std::string& name) const {
    const auto found = targets_.find(name);
    return found == targets_.end() ? 0 : found->second->color;
}

// Starts a frame's figures and its list of drawn screens afresh. RenderNewScreens and the eye
// passes add to both, so they belong after this call.
void GlRenderer::RenderOffscreen(Scene& scene) {
    stats_ = {};
    drawnTargets_.clear();
    RenderScreens(scene, false);
}

void GlRenderer::RenderNewScreens(Scene& scene) { RenderScreens(scene, true); }

void GlRenderer::RenderScreens(Scene& scene, bool newOnly) {
    const auto cameras = scene.All<Camera>();
    const double time = scene.Clock().time;
    // Screens need their target textures to exist before any material refers to them.
    for (Camera* camera : cameras)
        if (!camera->renderTarget.empty()) TargetNamed(camera->renderTarget);
    // A camera whose screen is hidden costs a whole extra pass for nothing; skip it.
    std::set<std::string> shown;
    // Collects the textures that active meshes use. Where a mesh stands does not matter, so a
    // screen behind the viewer still gets its pass.
    for (MeshRenderer* mesh : scene.All<MeshRenderer>())
        if (mesh->material != nullptr && !mesh->material->texture.empty() && Drawable(*mesh))
            shown.insert(mesh->material->texture);
    for (Camera* camera : cameras) {
        if (camera->renderTarget.empty() || !Drawable(*camera)) continue;
        if (shown.count(camera->renderTarget) == 0) continue;
        // The insert comes first so that a full pass records its screens too. A later pass for new
        // screens then draws just those not in the set, such as one switched on in between. In a
        // full pass a second camera with the same target draws again and replaces the first one's
        // picture.
        if (!drawnTargets_.insert(camera->renderTarget).second && newOnly) continue;
        RenderTarget& target = TargetNamed(camera->renderTarget);
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glViewport(0, 0, targetSize_, targetSize_);
        View view = ViewOf(*camera, targetSize_, targetSize_, time);
        view.name = camera->renderTarget;
        RenderView(scene, view);
        ++stats_.renderTargets;
    }
}

namespace {

// The first active camera without a render target wins, in the scene's order; further ones are not
// drawn.
Camera* MainCamera(Scene& scene) {
    for (Camera* camera : scene.All<Camera>())
        if (camera->renderTarget.empty() && Drawable(*camera)) return camera;
    return nullptr;
}

void ClearToBlack() {
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

}  // namespace

void GlRenderer::Render(Scene& scene, int width, int height) {
    RenderOffscreen(scene);
    // The pass before may have left a screen's framebuffer and its square viewport in place, so
    // both are set again for the window.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    if (Camera* main = MainCamera(scene))
        RenderView(scene, ViewOf(*main, width, height, scene.Clock().time));
    else
        ClearToBlack();
    ReportGlErrors("Render");
}

// The main camera supplies clip planes, clear colour and target, while position, rotation and the
// four angles of the projection come from the eye. Without a main camera there is no view, and
// callers clear to black instead.
std::optional<GlRenderer::View> GlRenderer::EyeViewOf(Scene& scene, const EyeView& eye) const {
    Camera* main = MainCamera(scene);
    if (main == nullptr) return std::nullopt;
    const glm::mat4 projection = ProjectionFromFov(eye.angleLeft, eye.angleRight, eye.angleUp,
                                                   eye.angleDown, main->nearClip, main->farClip);
    View view = ViewFromPose(*main, eye.position, eye.rotation, projection, eye.width, eye.height,
                             scene.Clock().time);
    view.name = eye.name;
    return view;
}

void GlRenderer::RenderEye(Scene& scene, const EyeView& eye) {
    glBindFramebuffer(GL_FRAMEBUFFER, eye.framebuffer);
    glViewport(eye.x, eye.y, eye.width, eye.height);
    // Eyes that share a framebuffer side by side must not clear each other.
    glScissor(eye.x, eye.y, eye.width, eye.height);
    // glClear ignores the viewport and obeys only the scissor box. The test goes off again after
    // the eye, or the box would also cut the clears of later passes.
    glEnable(GL_SCISSOR_TEST);
    if (const auto view = EyeViewOf(scene, eye))
        RenderView(scene, *view);
    else
        ClearToBlack();
    glDisable(GL_SCISSOR_TEST);
    ReportGlErrors("RenderEye");
}

bool GlRenderer::BothEyesInOnePass() {
    // The answer is worked out on the first call and kept. That call needs Initialise to have
    // succeeded, as it builds further programs in shaders_.
    if (!bothEyesInOnePass_) {
#ifdef __EMSCRIPTEN__
        // WebGL hands out an extension only to a context that asks for it.
        const bool offered = emscripten_webgl_enable_extension(
                                 emscripten_webgl_get_current_context(), "OVR_multiview2") != 0;
#else
        const bool offered = epoxy_has_gl_extension("GL_OVR_multiview2");
#endif
        std::string error;
        // The programs are built only where the extension is offered. Where it is not, error stays
        // empty and nothing is logged.
        bothEyesInOnePass_ = offered && shaders_->BuildBothEyes(error);
        if (!error.empty()) Log("GlRenderer::BothEyesInOnePass: " + error);
    }
    return *bothEyesInOnePass_;
}

int GlRenderer::StereoDraws() const {
    int draws = 0;
    // Separate eye passes add up while a shared one counts once: two of 40 draws give 80, one for
    // both eyes gives 40.
    for (const RenderStats& view : stats_.views)
        if (view.view == "eye" || view.view == "eyes") draws += view.drawCalls;
    return draws;
}

void GlRenderer::RenderEyes(Scene& scene, const EyeView& left, const EyeView& right) {
    // Call this only if BothEyesInOnePass returned true. The left eye's framebuffer and size serve
    // for both, so that framebuffer must have a layer for each eye.
    glBindFramebuffer(GL_FRAMEBUFFER, left.framebuffer);
    glViewport(0, 0, left.width, left.height);
    const auto leftView = EyeViewOf(scene, left);
    const auto rightView = EyeViewOf(scene, right);
    if (leftView && rightView) {
        View both = *leftView;
        both.name = "eyes";
        // The second view makes RenderView choose the two-eye programs and cull against both
        // frustums. Sorting by depth, and turning lines and particles towards the viewer, follow
        // the left eye alone.
        RenderView(scene, both, &*rightView);
    } else {
        ClearToBlack();
    }
    ReportGlErrors("RenderEyes");
}

std::string GlRenderer::Figures() const {
    // A headset's frame has two eyes and no main view: the first eye speaks for both.
    const RenderStats* shown = nullptr;
    // A main view is taken wherever it stands in the list, whereas an eye counts only while
    // nothing has been chosen yet. With neither, the result is an empty string.
    for (const RenderStats& view : stats_.views)
        if (view.view == "main" || (view.view == "eye" && shown == nullptr)) shown = &view;
    if (shown == nullptr) return {};
    char line[128];
    std::snprintf(line, sizeof line, "%d draws %d programs %d uniforms", shown->drawCalls,
                  shown->programBinds, shown->uniformCalls);
    return line;
}

// boundProgram_ must mirror GL's state, so within a pass programs have to be bound through here; a
// direct glUseProgram would make the early return skip a bind that is needed.
void GlRenderer::UseProgram(unsigned program, RenderStats& stats) {
    if (program == boundProgram_) return;
    glUseProgram(program);
    boundProgram_ = program;
    ++stats.programBinds;
}

// Works like UseProgram, for the 2D texture of unit 0, which RenderView makes the active unit.
void GlRenderer::BindTexture(unsigned texture, RenderStats& stats) {
    if (texture == boundTexture_) return;
    glBindTexture(GL_TEXTURE_2D, texture);
    boundTexture_ = texture;
    ++stats.textureBinds;
}

void GlRenderer::RenderView(Scene& scene, const View& baseView, const View* right) {
    View view = baseView;
    // The first active directional light is the only one used. Without one the defaults in View
    // stand: white light from straight above.
    for (Light* light : scene.All<Light>())
        if (Drawable(*light) && light->directional) {
            view.lightDirection = light->transform().Forward();
            view.lightColor = light->color * light->intensity;
            break;
        }
    // No other entry may be added to stats_.views until this pass is over, as that could leave the
    // reference dangling.
    RenderStats& stats = stats_.views.emplace_back();
    stats.view = view.name;
    // Whatever ran between views (a headset's compositor, a screenshot) may have bound others.
    boundProgram_ = 0;
    boundTexture_ = 0;
    meshPrograms_ = right != nullptr ? shaders_->meshBothEyes.data() : shaders_->mesh.data();
    spriteProgram_ = right != nullptr ? &shaders_->spriteBothEyes : &shaders_->sprite;
    glActiveTexture(GL_TEXTURE0);

    glClearColor(view.clearColor.x, view.clearColor.y, view.clearColor.z, view.clearColor.w);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    // Equal depth passes the test, so of two surfaces at exactly the same depth the one drawn
    // later shows.
    glDepthFunc(GL_LEQUAL);
    // Mirroring z for GL turns outward faces clockwise on screen.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);

    GlViewBlock block;
    // Both slots of the block are filled in any case; in a pass for one view the second repeats
    // the first.
    const View& second = right != nullptr ? *right : view;
    block.viewProjection[0] = view.viewProjection;
    block.viewProjection[1] = second.viewProjection;
    block.cameraPosition[0] = glm::vec4(view.position, 1.0f);
    block.cameraPosition[1] = glm::vec4(second.position, 1.0f);
    block.lightDirection = glm::vec4(view.lightDirection, 0.0f);
    block.lightColor = glm::vec4(view.lightColor, 1.0f);
    block.ambient = glm::vec4(kAmbient, 1.0f);
    // Fog has the colour of the cleared background, so what fades out meets it in the same shade.
    // The fourth component carries the density.
    block.fog = glm::vec4(glm::vec3(view.clearColor), kFogDensity);
    block.time = glm::vec4(static_cast<float>(view.time), 0.0f, 0.0f, 0.0f);
    glBindBuffer(GL_UNIFORM_BUFFER, viewUbo_);
    // New storage for each view: writing into the block an earlier view's draws still read
    // would wait for those draws to finish.
    glBufferData(GL_UNIFORM_BUFFER, sizeof block, &block, GL_STREAM_DRAW);
    ++stats.uniformCalls;

    std::vector<DrawItem> opaque;
    std::vector<DrawItem> transparent;
    CollectItems(scene, view, right, opaque, transparent);

    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    // Stable: among draws of one batch, the scene's order stays the order on screen.
    std::stable_sort(opaque.begin(), opaque.end(),
                     [](const DrawItem& a, const DrawItem& b) { return a.key < b.key; });
    // The depth test settles which opaque surface is in front, so this list can be ordered for
    // batching alone, whatever the distances.
    DrawMeshes(opaque, stats);

    std::stable_sort(transparent.begin(), transparent.end(),
                     [](const DrawItem& a, const DrawItem& b) {
                         // Items at depths 2 and 9 and a backdrop at 4 are drawn as backdrop, 9,
                         // 2. At equal depth the stable sort keeps the order in which CollectItems
                         // added them.
                         if (a.backdrop != b.backdrop) return a.backdrop;
                         return a.depth > b.depth;
                     });
    glEnable(GL_BLEND);
    // Colours mix by the source's alpha, but alpha itself adds up as coverage: 0.5 over an empty 0
    // leaves 0.5, where the colour's factors would leave 0.25.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent surfaces are tested against depth but do not hide what lies behind them. The
    // see-through meshes go back to front, then every text, line and particle, back to front,
    // in one draw: those sit on or in front of the panels.
    glDepthMask(GL_FALSE);
    std::vector<DrawItem> sprites;
    std::vector<DrawItem> seeThrough;
    for (const DrawItem& item : transparent)
        (item.kind == DrawItem::Kind::Mesh ? seeThrough : sprites).push_back(item);
    // Only neighbours in the depth order that share a key are drawn together here, so batching
    // does not disturb back to front.
    DrawMeshes(seeThrough, stats);
    DrawSprites(sprites, view, stats);
    // glClear writes depth only while this mask is on, so the next pass's clear depends on it
    // being restored.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

void GlRenderer::CollectItems(Scene& scene, const View& view, const View* right,
                              std::vector<DrawItem>& opaque, std::vector<DrawItem>& transparent) {
    const auto depthOf = [&](const glm::vec3& world) {
        return glm::dot(world - view.position, view.forward);
    };
    const auto planes = FrustumPlanes(view.viewProjection);
    const auto rightPlanes =
        FrustumPlanes(right != nullptr ? right->viewProjection : view.viewProjection);
    // Drawn for both eyes at once, an item is left out only where neither eye sees it.
    const auto outside = [&](const glm::mat4& model, float radius) {
        return OutsideFrustum(planes, model, radius) &&
               (right == nullptr || OutsideFrustum(rightPlanes, model, radius));
    };
    // Each kind from its registry, meshes first, so that among see-through things at one depth
    // a panel comes before the text on it.
    const auto shown = [](const Component& c) {
        return c.enabled && c.gameObject().activeInHierarchy();
    };
    const auto positionOf = [](const Component& c) { return c.transform().GetPosition(); };
    for (const MeshRenderer* mesh : scene.All<MeshRenderer>()) {
        // A mesh without a material is never collected, which is why DrawMeshes can use the
        // material without a check.
        if (mesh->material == nullptr || !shown(*mesh)) continue;
        const glm::mat4 model = mesh->transform().LocalToWorld();
        const GlMeshLibrary::Buffers& buffers = meshes_->Find(mesh->mesh, mesh->model);
        if (outside(model, buffers.radius)) {
            ++stats_.culled;
            continue;
        }
        DrawItem item{DrawItem::Kind::Mesh, mesh, depthOf(positionOf(*mesh))};
        item.buffers = &buffers;
        const Material& material = *mesh->material;
        // Sampling the target being drawn into is undefined; such a screen shows its plain
        // colour, as does one whose camera never rendered.
        if (!material.texture.empty() && material.texture != view.target)
            item.texture = TextureNamed(material.texture);
        // Flat panels are seen from either side; closed solids cull their far faces.
        item.flat = mesh->mesh == PrimitiveMesh::Quad || mesh->mesh == PrimitiveMesh::Plane;
        item.mode = SurfaceModeOf(material.shader);
        item.key = SortKey(item.mode, item.flat, item.texture, buffers.vao);
        if (IsTransparent(mesh->material)) {
            item.backdrop = IsBackdrop(model);
            transparent.push_back(item);
        } else {
            opaque.push_back(item);
        }
    }
    // Texts, lines and particles are not tested against the frustum. They all end up in the single
    // draw of DrawSprites, so leaving some out would save vertices but no draw call.
    for (const TextMesh* text : scene.All<TextMesh>())
        if (!text->text.empty() && shown(*text))
            transparent.push_back({DrawItem::Kind::Text, text, depthOf(positionOf(*text))});
    for (const LineRenderer* line : scene.All<LineRenderer>()) {
        // BuildLine divides by the number of points less one, so it relies on lines with fewer
        // than two being left out here.
        if (line->positions.size() < 2 || !shown(*line)) continue;
        // A line's points are in world space and its transform is not used, so its depth is taken
        // at the mean of the points.
        glm::vec3 middle(0.0f);
        for (const glm::vec3& p : line->positions) middle += p;
        middle /= static_cast<float>(line->positions.size());
        transparent.push_back({DrawItem::Kind::Line, line, depthOf(middle)});
    }
    for (const ParticleEffect* effect : scene.All<ParticleEffect>()) {
        // A start time below 0 means there is nothing to show. An effect that does not loop also
        // drops out once its age passes its duration.
        if (effect->startTime < 0.0 || !shown(*effect)) continue;
        const double age = view.time - effect->startTime;
        if (!effect->loop && age > effect->duration) continue;
        transparent.push_back({DrawItem::Kind::Particles, effect, depthOf(positionOf(*effect))});
    }
}

// Puts the instance data of the whole list into one buffer in list order, then issues one draw for
// each run of equal keys. Item i is instance i in that buffer, so the list must not be reordered
// in between.
void GlRenderer::DrawMeshes(const std::vector<DrawItem>& items, RenderStats& stats) {
    if (items.empty()) return;
    std::vector<MeshInstance> instances;
    instances.reserve(items.size());
    for (const DrawItem& item : items) {
        // The cast holds only for items of Kind::Mesh. CollectItems puts nothing else into the
        // opaque list, and RenderView filters the see-through one.
        const auto* mesh = static_cast<const MeshRenderer*>(item.component);
        const Material& material = *mesh->material;
        instances.push_back({mesh->transform().LocalToWorld(), material.color,
                             glm::vec4(material.emission, static_cast<float>(item.mode)),
                             glm::vec4(material.crossMark ? 1.0f : 0.0f,
                                       item.texture != 0 ? 1.0f : 0.0f, 0.0f, 0.0f)});
        ++stats_.meshes;
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(MeshInstance)),
                 instances.data(), GL_STREAM_DRAW);
    // A run of items with one key is one instanced draw.
    for (std::size_t first = 0; first < items.size();) {
        // Keys 7, 7, 7, 9 give two draws: items 0 to 2 with a count of 3, then item 3 with a count
        // of 1.
        std::size_t end = first + 1;
        while (end < items.size() && items[end].key == items[first].key) ++end;
        const DrawItem& item = items[first];
        UseProgram(meshPrograms_[static_cast<std::size_t>(item.mode)].id, stats);
        BindTexture(item.texture != 0 ? item.texture : whiteTexture_, stats);
        glBindVertexArray(item.buffers->vao);
        constexpr auto kStride = static_cast<GLsizei>(sizeof(MeshInstance));
        // OpenGL 3.3 cannot start a draw at a later instance, so the attribute pointers are moved
        // to the run's first item. At 112 bytes an instance, a run that begins at item 3 reads
        // from byte 336. The pointers take the buffer bound to GL_ARRAY_BUFFER, so instanceVbo_
        // has to stay bound through the loop.
        const std::size_t base = first * sizeof(MeshInstance);
        const auto at = [&](std::size_t offset) { return reinterpret_cast<void*>(base + offset); };
        for (unsigned column = 0; column < 4; ++column)
            glVertexAttribPointer(kFirstInstanceAttribute + column, 4, GL_FLOAT, GL_FALSE, kStride,
                                  at(offsetof(MeshInstance, model) + column * sizeof(glm::vec4)));
        glVertexAttribPointer(kFirstInstanceAttribute + 4, 4, GL_FLOAT, GL_FALSE, kStride,
                              at(offsetof(MeshInstance, tint)));
        glVertexAttribPointer(kFirstInstanceAttribute + 5, 4, GL_FLOAT, GL_FALSE, kStride,
                              at(offsetof(MeshInstance, emissionMode)));
        glVertexAttribPointer(kFirstInstanceAttribute + 6, 4, GL_FLOAT, GL_FALSE, kStride,
                              at(offsetof(MeshInstance, flags)));
        // flat is part of the key, so the first item's value holds for the whole run. Culling
        // comes back on right after the draw for the solids that may follow.
        if (item.flat) glDisable(GL_CULL_FACE);
        const auto count = static_cast<GLsizei>(end - first);
        glDrawElementsInstanced(GL_TRIANGLES, item.buffers->indexCount, GL_UNSIGNED_INT, nullptr,
                                count);
        if (item.flat) glEnable(GL_CULL_FACE);
        ++stats.drawCalls;
        stats.triangles += static_cast<long long>(item.buffers->indexCount / 3) * count;
        first = end;
    }
    glBindVertexArray(0);
}

void GlRenderer::DrawSprites(const std::vector<DrawItem>& items, const View& view,
                             RenderStats& stats) {
    std::vector<SpriteVertex> vertices;
    // Brings one item's vertices into world space, tints them and marks them with their mode,
    // which is what lets three kinds share a draw. A null model means that the positions are in
    // world space already.
    const auto append = [&](std::vector<SpriteVertex>& part, SpriteMode mode,
                            const glm::mat4* model, const glm::vec4& tint) {
        for (SpriteVertex& vertex : part) {
            if (model != nullptr)
                vertex.position = glm::vec3(*model * glm::vec4(vertex.position, 1.0f));
            vertex.color *= tint;
            vertex.mode = static_cast<float>(mode);
        }
        vertices.insert(vertices.end(), part.begin(), part.end());
    };
    std::vector<SpriteVertex> part;
    for (const DrawItem& item : items) {
        // BuildLine and BuildParticles append to part, so without this an item would carry the
        // vertices of the one before.
        part.clear();
        switch (item.kind) {
            case DrawItem::Kind::Text: {
                const auto* text = static_cast<const TextMesh*>(item.component);
                text_->Layout(text->text, text->characterSize, text->anchor, text->color, part);
                const glm::mat4 model = text->transform().LocalToWorld();
                // The tint is white because Layout has already been given the text's colour; a
                // second factor would darken it.
                append(part, SpriteMode::Glyph, &model, glm::vec4(1.0f));
                ++stats_.texts;
                break;
            }
            case DrawItem::Kind::Line: {
                const auto* line = static_cast<const LineRenderer*>(item.component);
                BuildLine(*line, view, part);
                append(part, SpriteMode::Colour, nullptr,
                       line->material ? line->material->color : glm::vec4(1.0f));
                ++stats_.lines;
                break;
            }
            case DrawItem::Kind::Particles: {
                BuildParticles(*static_cast<const ParticleEffect*>(item.component), view, part);
                append(part, SpriteMode::Particle, nullptr, glm::vec4(1.0f));
                ++stats_.particles;
                break;
            }
            case DrawItem::Kind::Mesh:
                break;
        }
    }
    if (vertices.empty()) return;
    UseProgram(spriteProgram_->id, stats);
    // Only glyphs sample it; lines and particles make their own shapes.
    BindTexture(text_->Texture() != 0 ? text_->Texture() : whiteTexture_, stats);
    // Ribbons and particle squares are built without regard to winding, so either side may face
    // the viewer. Culling is switched on again below, as RenderView set it.
    glDisable(GL_CULL_FACE);
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(SpriteVertex)),
                 vertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
    glEnable(GL_CULL_FACE);
    ++stats.drawCalls;
    stats.triangles += static_cast<long long>(vertices.size() / 3);
}

void GlRenderer::BuildLine(const LineRenderer& line, const View& view,
                           std::vector<SpriteVertex>& out) {
    const std::size_t count = line.positions.size();
    const auto colourAt = [&](std::size_t i) {
        if (line.colors.empty()) return glm::vec4(1.0f);
        if (line.colors.size() == count) return line.colors[i];
        // Fewer colours than points: spread them as a gradient from first to last.
        const float f = static_cast<float>(i) / static_cast<float>(count - 1);
        // With 5 points and 3 colours, point 1 has f = 0.25 and at = 0.5, an even mix of colours 0
        // and 1. The last point has at = 2, where hi is held at 2 and does not run past the end.
        const float at = f * static_cast<float>(line.colors.size() - 1);
        const auto lo = static_cast<std::size_t>(std::floor(at));
        const std::size_t hi = std::min(lo + 1, line.colors.size() - 1);
        return glm::mix(line.colors[lo], line.colors[hi], at - static_cast<float>(lo));
    };
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const glm::vec3 a = line.positions[i];
        const glm::vec3 b = line.positions[i + 1];
        // A ribbon facing the viewer: GL core lines are one pixel wide.
        glm::vec3 side = glm::cross(b - a, view.position - (a + b) * 0.5f);
        // The cross product vanishes when the segment points straight at the viewer or its ends
        // coincide. It could not be normalised then, so the view's right axis takes its place.
        if (glm::length(side) < 1e-7f) side = view.right;
        side = glm::normalize(side) * (line.width * 0.5f);
        const glm::vec4 ca = colourAt(i);
        const glm::vec4 cb = colourAt(i + 1);
        const SpriteVertex a0{a - side, {0, 0}, ca}, a1{a + side, {0, 1}, ca};
        const SpriteVertex b0{b - side, {1, 0}, cb}, b1{b + side, {1, 1}, cb};
        // Each segment is a quad of two triangles with a side vector of its own, so at a bend
        // neighbouring quads share the point but not an edge.
        out.insert(out.end(), {a0, b0, b1, a0, b1, a1});
    }
}

void GlRenderer::BuildParticles(const ParticleEffect& effect, const View& view,
                                std::vector<SpriteVertex>& out) const {
    // Settings for one kind of effect. speed is the outward drift, rise the upward speed at the
    // start and gravity the vertical acceleration, all three scaled by the effect's spread. grow
    // is the size gained over a life, on top of a base of 0.3.
    struct Look {
        int count;
        float speed;
        float gravity;
        float grow;
        float rise;
    };
    Look look{30, 1.0f, 0.0f, 1.0f, 0.0f};
    switch (effect.kind) {
        case ParticleKind::Explosion:
            look = {48, 1.6f, -0.4f, 1.8f, 0.2f};
            break;
        case ParticleKind::Splash:
            look = {36, 1.2f, -3.5f, 0.6f, 1.4f};
            break;
        case ParticleKind::Smoke:
            look = {24, 0.25f, 0.0f, 2.5f, 0.5f};
            break;
        case ParticleKind::Bubbles:
            look = {20, 0.08f, 0.0f, 0.3f, 0.6f};
            break;
        case ParticleKind::Trail:
            look = {24, 0.15f, 0.0f, 1.2f, 0.0f};
            break;
        case ParticleKind::Sparks:
            look = {40, 2.4f, -2.0f, 0.2f, 0.3f};
            break;
    }
    // A duration of 0 would make the divisions and remainders below yield NaN.
    const float duration = std::max(effect.duration, 0.05f);
    // No particle state is stored between frames: everything follows from the age and the seed, so
    // passes drawn at one time show the same particles.
    float age = static_cast<float>(view.time - effect.startTime);
    if (effect.loop) age = std::fmod(age, duration);
    const Transform& t = effect.transform();
    const glm::vec3 origin = t.GetPosition();
    const glm::vec3 back = -t.Forward();
    // The effect's address gives it a pattern of its own, which lasts as long as the object stays
    // in place. The low four bits are dropped, since alignment tends to make them alike.
    const auto seed = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(&effect) >> 4);
    const bool continuous = effect.kind == ParticleKind::Trail ||
                            effect.kind == ParticleKind::Bubbles ||
                            effect.kind == ParticleKind::Smoke;
    for (int i = 0; i < look.count; ++i) {
        const unsigned s = seed * 131U + static_cast<unsigned>(i) * 977U;
        // Lives lie between half and the whole duration, so a burst thins out instead of vanishing
        // at once. For a duration of 2 and a hash of 0.5 the life is 1.5.
        float life = duration * (0.5f + 0.5f * Hash(s + 1U));
        float local = age;
        if (continuous) {
            // Streams keep emitting: each particle restarts on its own phase.
            life = duration * 0.6f;
            // For a duration of 2 the life is 1.2. A particle whose hash is 0.5 has a phase of
            // 0.6, so at an age of 0.9 its own time is 1.5 modulo 1.2, which is 0.3.
            local = std::fmod(age + Hash(s + 2U) * life, life);
        }
        // Leaves out burst particles whose life is over, and all of them when the effect starts
        // later than the view's time.
        if (local < 0.0f || local > life) continue;
        const float f = local / life;
        const glm::vec3 direction = RandomDirection(s + 3U);
        // For a splash, with rise 1.4 and gravity -3.5, the vertical term peaks at 0.28 after 0.4
        // s and is back at 0 after 0.8 s, before the spread and the random direction are applied.
        glm::vec3 p =
            origin +
            effect.spread *
                (direction * (look.speed * local) +
                 glm::vec3(0.0f, look.rise * local + 0.5f * look.gravity * local * local, 0.0f));
        // Trail particles also drift backwards from the object's heading at 1.5 units a second,
        // whatever the spread.
        if (effect.kind == ParticleKind::Trail) p += back * (local * 1.5f);
        if (effect.kind == ParticleKind::Bubbles)
            p.x += 0.03f * std::sin(local * 9.0f + static_cast<float>(i));
        // The last factor turns a width into a half width, as the corners lie on both sides of p.
        // Halfway through an explosion particle's life the bracket is 0.3 + 1.8 * 0.5 = 1.2, so
        // its square is 0.72 to 1.2 times effect.size wide.
        const float size =
            effect.size * (0.3f + look.grow * f) * (0.6f + 0.4f * Hash(s + 4U)) * 0.5f;
        glm::vec4 colour = effect.color;
        // Alpha falls evenly to 0 at the end of the life, so a particle is already invisible when
        // it is left out or restarts.
        colour.w *= 1.0f - f;
        const glm::vec3 r = view.right * size;
        const glm::vec3 u = view.up * size;
        // The square is spanned by the view's right and up axes and so lies parallel to the
        // picture, however the effect itself is turned.
        const SpriteVertex v0{p - r - u, {0, 0}, colour}, v1{p + r - u, {1, 0}, colour};
        const SpriteVertex v2{p + r + u, {1, 1}, colour}, v3{p - r + u, {0, 1}, colour};
        out.insert(out.end(), {v0, v1, v2, v0, v2, v3});
    }
}

std::vector<unsigned char> GlRenderer::ReadPixels(int width, int height,
                                                  unsigned framebuffer) const {
    // The result is RGB with no padding, top row first. The call leaves the framebuffer it read
    // bound, so whatever draws next must bind its own.
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // By default GL pads each row to a multiple of 4 bytes: 5 RGB pixels take 15 bytes but would
    // be spaced 16 apart, which would skew the rows and overrun the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
#ifdef __EMSCRIPTEN__
    // WebGL promises only RGBA reads.
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    // Pixel i is read from byte 4i and written to byte 3i, and its alpha is dropped.
    for (std::size_t i = 0; i < pixels.size() / 3; ++i)
        std::copy_n(rgba.begin() + static_cast<std::ptrdiff_t>(i * 4), 3,
                    pixels.begin() + static_cast<std::ptrdiff_t>(i * 3));
#else
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
#endif
    // GL's rows start at the bottom; images start at the top.
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    // Swaps rows from the outside in. With a height of 5, rows 0 and 4 change places, then 1 and
    // 3, and the middle row stays.
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(pixels.begin() + static_cast<std::ptrdiff_t>(y * stride),
                         pixels.begin() + static_cast<std::ptrdiff_t>((y + 1) * stride),
                         pixels.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * stride));
    ReportGlErrors("ReadPixels");
    return pixels;
}

}  // namespace salvo
