/*
 * Turns the components of a scene into OpenGL calls, one pass per camera or eye. A pass takes a
 * view built from a pose and a projection, collects what is shown into an opaque and a see-through
 * list, then draws the first in registry order and the second from back to front. Offscreen passes
 * come first, because materials in later passes sample the textures they fill. Meshes go through
 * one shader program, while text, lines and particles become coloured triangles that share a
 * second program and one streaming vertex buffer. Passes rely on GL state left by the one before,
 * notably depth writes on and scissoring off. Initialise must have succeeded before anything is
 * drawn.
 */
#include "platform/desktop/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <set>

#include "platform/desktop/GlApi.h"
#include "platform/desktop/GlMeshLibrary.h"
#include "platform/desktop/GlShaderSet.h"
#include "platform/desktop/GlTextRenderer.h"
#include "platform/desktop/WindowView.h"
#include "platform/engine/Log.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"

namespace salvo {
namespace {

// Edge of each offscreen target in pixels. Colour texture, depth buffer and viewport all use it,
// and being square it gives offscreen cameras an aspect of 1.
constexpr int kTargetSize = 512;
constexpr glm::vec3 kAmbient{0.32f, 0.38f, 0.45f};
constexpr float kFogDensity = 0.025f;

bool Drawable(const Component& component) {
    return component.enabled && component.gameObject().activeInHierarchy() &&
           !component.gameObject().IsDestroyed();
}

// Primitives fit a unit box: one whose world bounds span more than this on any axis is part of
// the surroundings, not of the play space.
constexpr float kBackdropExtent = 50.0f;

// Sums the absolute values along each row of the matrix's 3x3 part, which gives the world-aligned
// extent of a unit box. Translation plays no part. A box scaled by 40 in x and z and turned 45
// degrees about y spans 40 * 0.707 * 2, about 56.6, on x, so it counts as backdrop though neither
// scale passes 50.
bool IsBackdrop(const glm::mat4& localToWorld) {
    for (int axis = 0; axis < 3; ++axis) {
        float extent = 0.0f;
        for (int column = 0; column < 3; ++column) extent += std::abs(localToWorld[column][axis]);
        if (extent > kBackdropExtent) return true;
    }
    return false;
}

// Decides which list a mesh joins, and so whether it is blended and sorted. The shader names
// listed here go to the blended pass even at full alpha.
bool IsTransparent(const Material* material) {
    if (material == nullptr) return false;
    return material->color.w < 0.999f || material->shader == "Sprites/Default" ||
           material->shader == "Water" || material->shader == "Caustics";
}

// A small deterministic hash so that each effect's particles keep their paths frame to frame.
float Hash(unsigned seed) {
    seed ^= seed >> 16;
    seed *= 0x7feb352dU;
    seed ^= seed >> 15;
    seed *= 0x846ca68bU;
    seed ^= seed >> 16;
    // Keeps 24 bits, which a float holds exactly, so the result runs from 0 to 1 with both ends
    // possible. A seed of 0 stays 0 through every step and gives 0.
    return static_cast<float>(seed & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

// Picks a height evenly in -1..1 and an angle around the y axis, which spreads unit vectors evenly
// over the sphere with no crowding at the poles. A first hash of 0.5 gives z = 0 and r = 1, a
// level direction. The same seed gives the same vector.
glm::vec3 RandomDirection(unsigned seed) {
    const float z = Hash(seed) * 2.0f - 1.0f;
    const float a = Hash(seed + 7919U) * 6.2831853f;
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    return {r * std::cos(a), z, r * std::sin(a)};
}

// Empties GL's error queue in debug builds, so errors are logged under the first checkpoint
// reached after they occur.
void ReportGlErrors(const char* where) {
#ifndef NDEBUG
    constexpr int kMaxReportedGlErrors = 20;
    static int reported = 0;
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError()) {
        // The cap counts over the whole run, not per call. Past it the loop still drains the
        // queue, so old errors do not pile up.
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

// GL names for one offscreen picture. The struct has no destructor of its own: ~GlRenderer deletes
// the names, so dropping an entry from targets_ elsewhere must delete them too.
struct GlRenderer::RenderTarget {
    unsigned framebuffer = 0;
    unsigned color = 0;
    unsigned depth = 0;
};

// Everything a pass needs to know about its viewer. ViewFromPose fills all but the light, which
// RenderView sets on its own copy; without a directional light the defaults here stand.
struct GlRenderer::View {
    glm::mat4 viewProjection{1.0f};
    glm::mat4 view{1.0f};
    glm::vec3 position{0.0f};
    glm::vec3 right{1.0f, 0.0f, 0.0f};
    glm::vec3 up{0.0f, 1.0f, 0.0f};
    glm::vec3 forward{0.0f, 0.0f, 1.0f};
    glm::vec4 clearColor{0.0f};
    // Name of the render target being drawn into, empty for the window and for eyes. DrawItemNow
    // compares it with a material's texture.
    std::string target;
    int width = 1;
    int height = 1;
    double time = 0.0;
    glm::vec3 lightDirection{0.0f, -1.0f, 0.0f};
    glm::vec3 lightColor{1.0f};
};

// One thing to draw in the current pass. The component is borrowed from the scene, and kind must
// match its real type because DrawItemNow casts by it without a check.
struct GlRenderer::DrawItem {
    enum class Kind { Mesh, Text, Line, Particles } kind;
    const Component* component;
    // Signed distance along the view's forward axis, not the straight-line distance. Larger is
    // farther, and negative lies behind the viewer.
    float depth;
    // A see-through surface of the surroundings (the water's surface): its origin says nothing
    // of where it lies behind the boards and panels, so it goes first, behind everything.
    bool backdrop = false;
};

// Defined here because the unique_ptr members need complete types, which the header only forward
// declares.
GlRenderer::GlRenderer() = default;

GlRenderer::~GlRenderer() {
    // Never initialised, it holds nothing of GL's, and there may be no context to call.
    if (shaders_ == nullptr) return;
    for (auto& [name, target] : targets_) {
        glDeleteFramebuffers(1, &target->framebuffer);
        glDeleteTextures(1, &target->color);
        glDeleteRenderbuffers(1, &target->depth);
    }
    // If Initialise stopped at a shader error these names are still 0, which the glDelete calls
    // ignore.
    glDeleteBuffers(1, &lineVbo_);
    glDeleteVertexArrays(1, &lineVao_);
    glDeleteTextures(1, &whiteTexture_);
}

bool GlRenderer::Initialise(const std::string& fontPath, const std::string& assetDir) {
    shaders_ = std::make_unique<GlShaderSet>();
    std::string error;
    // On failure meshes_ and text_ stay null, so nothing may be drawn after a false result. A
    // missing font, by contrast, does not fail the call.
    if (!shaders_->Build(error)) {
        Log("GlRenderer::Initialise: " + error);
        return false;
    }
    meshes_ = std::make_unique<GlMeshLibrary>(
        (assetDir.empty() ? std::string(SALVO_ASSET_DIR) : assetDir) + "/models");
    text_ = std::make_unique<GlTextRenderer>();
    // Without the font the panels stay blank, but everything else still draws.
    if (!text_->Load(fontPath)) Log("GlRenderer::Initialise: text panels will be blank");

    // The vertex array records the SpriteVertex layout: position at location 0, uv at 1, colour at
    // 2. The buffer has to be bound before the pointer calls, since each captures the buffer bound
    // at that moment. Its contents come later, from drawSprites.
    glGenVertexArrays(1, &lineVao_);
    glGenBuffers(1, &lineVbo_);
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
    glBindVertexArray(0);

    // A single white texel bound wherever an item has no texture, so the sampler has something to
    // read. At 1x1 one level is a full mipmap chain, so GL's default filter works without further
    // settings.
    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glBindTexture(GL_TEXTURE_2D, 0);
    ReportGlErrors("Initialise");
    return true;
}

// Common end of both camera paths: ViewOf brings the camera's own pose, RenderEye a headset's. Of
// the camera itself it reads just the clear colour and the target name.
GlRenderer::View GlRenderer::ViewFromPose(const Camera& camera, const glm::vec3& position,
                                          const glm::quat& rotation, const glm::mat4& projection,
                                          int width, int height, double time) {
    View view;
    view.position = position;
    view.right = rotation * glm::vec3(1.0f, 0.0f, 0.0f);
    view.up = rotation * glm::vec3(0.0f, 1.0f, 0.0f);
    view.forward = rotation * glm::vec3(0.0f, 0.0f, 1.0f);
    // From the pose only: a scaled camera object must not stretch the view.
    const glm::mat4 pose = glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation);
    // The world is left-handed (z away from the viewer); GL looks down -z, so mirror z.
    view.view = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(pose);
    view.viewProjection = projection * view.view;
    view.clearColor = camera.clearColor;
    view.target = camera.renderTarget;
    view.width = width;
    view.height = height;
    view.time = time;
    return view;
}

// Builds the view from the camera's own transform. A window camera has its field of view adjusted
// to the aspect by WindowFieldOfView, while an offscreen camera keeps its own, as its target has a
// fixed shape.
GlRenderer::View GlRenderer::ViewOf(const Camera& camera, int width, int height, double time) {
    const Transform& t = camera.transform();
    // A height of 0 would divide by zero, so it counts as 1.
    const float aspect = static_cast<float>(width) / static_cast<float>(std::max(height, 1));
    const float fieldOfView = camera.renderTarget.empty()
                                  ? WindowFieldOfView(camera.fieldOfView, aspect)
                                  : camera.fieldOfView;
    const glm::mat4 projection =
        glm::perspective(glm::radians(fieldOfView), aspect, camera.nearClip, camera.farClip);
    return ViewFromPose(camera, t.GetPosition(), t.GetRotation(), projection, width, height, time);
}

// Creates the target on first use and returns the same one afterwards. Creating leaves framebuffer
// 0 bound, so callers must bind what they draw into after this call, not before.
GlRenderer::RenderTarget& GlRenderer::TargetNamed(const std::string& name) {
    // Looking up an unknown name inserts a null slot, which the lines below fill. The target sits
    // behind a pointer, so the returned reference stays valid as other names are added.
    auto& slot = targets_[name];
    if (slot) return *slot;
    slot = std::make_unique<RenderTarget>();
    glGenTextures(1, &slot->color);
    glBindTexture(GL_TEXTURE_2D, slot->color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kTargetSize, kTargetSize, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    // The texture has one level, and GL's default minifying filter expects mipmaps; without this
    // setting it would be incomplete and could not be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glGenRenderbuffers(1, &slot->depth);
    glBindRenderbuffer(GL_RENDERBUFFER, slot->depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kTargetSize, kTargetSize);
    glGenFramebuffers(1, &slot->framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, slot->framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, slot->color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, slot->depth);
    // An incomplete target is logged but kept, so the message appears once for a name and not on
    // each frame.
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log("GlRenderer::TargetNamed: render target \"" + name + "\" is incomplete");
    // A screen whose camera has not rendered yet shows black, not garbage.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return *slot;
}

// Looks up without creating. It gives 0 for a name that is no render target, which DrawItemNow
// replaces with the white texture.
unsigned GlRenderer::TextureNamed(const std::string& name) const {
    const auto found = targets_.find(name);
    return found == targets_.end() ? 0 : found->second->color;
}

void GlRenderer::RenderOffscreen(Scene& scene) {
    // Counts start afresh here and add up over the passes that follow, so with two eyes each
    // visible mesh is counted twice.
    stats_ = {};
    const auto cameras = scene.All<Camera>();
    const double time = scene.Clock().time;
    // Screens need their target textures to exist before any material refers to them.
    for (Camera* camera : cameras)
        if (!camera->renderTarget.empty()) TargetNamed(camera->renderTarget);
    // A camera whose screen is hidden costs a whole extra pass for nothing; skip it.
    std::set<std::string> shown;
    for (MeshRenderer* mesh : scene.All<MeshRenderer>())
        if (mesh->material != nullptr && !mesh->material->texture.empty() && Drawable(*mesh))
            shown.insert(mesh->material->texture);
    // Targets fill in registry order. If one offscreen camera sees the screen of another that
    // comes later in the list, it shows that screen's earlier picture.
    for (Camera* camera : cameras) {
        if (camera->renderTarget.empty() || !Drawable(*camera)) continue;
        if (shown.count(camera->renderTarget) == 0) continue;
        RenderTarget& target = TargetNamed(camera->renderTarget);
        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
        glViewport(0, 0, kTargetSize, kTargetSize);
        RenderView(scene, ViewOf(*camera, kTargetSize, kTargetSize, time));
        ++stats_.renderTargets;
    }
}

namespace {

// The first drawable camera without a render target wins, so with several the registry order
// decides. Null makes the callers clear to black.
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

// The window's framebuffer is bound after the offscreen passes, because they leave the last target
// bound.
void GlRenderer::Render(Scene& scene, int width, int height) {
    RenderOffscreen(scene);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    if (Camera* main = MainCamera(scene))
        RenderView(scene, ViewOf(*main, width, height, scene.Clock().time));
    else
        ClearToBlack();
    ReportGlErrors("Render");
}

// Draws one eye and does not touch the offscreen targets, so RenderOffscreen has to run once
// before the eyes of each frame. The eye's pose replaces the main camera's; clip distances, clear
// colour and the rest of its settings still come from that camera.
void GlRenderer::RenderEye(Scene& scene, const EyeView& eye) {
    glBindFramebuffer(GL_FRAMEBUFFER, eye.framebuffer);
    glViewport(eye.x, eye.y, eye.width, eye.height);
    // Eyes that share a framebuffer side by side must not clear each other.
    glScissor(eye.x, eye.y, eye.width, eye.height);
    // glClear ignores the viewport but obeys the scissor box, so this confines both RenderView's
    // clear and ClearToBlack to the eye's own rectangle.
    glEnable(GL_SCISSOR_TEST);
    if (Camera* main = MainCamera(scene)) {
        const glm::mat4 projection =
            ProjectionFromFov(eye.angleLeft, eye.angleRight, eye.angleUp, eye.angleDown,
                              main->nearClip, main->farClip);
        RenderView(scene, ViewFromPose(*main, eye.position, eye.rotation, projection, eye.width,
                                       eye.height, scene.Clock().time));
    } else {
        ClearToBlack();
    }
    // Left on, the box would also clip the clears and draws of the next offscreen pass.
    glDisable(GL_SCISSOR_TEST);
    ReportGlErrors("RenderEye");
}

// Runs one full pass into whatever framebuffer and viewport the caller has set.
void GlRenderer::RenderView(Scene& scene, const View& baseView) {
    View view = baseView;
    // The first drawable directional light is the only one used. Its intensity is folded into the
    // colour here.
    for (Light* light : scene.All<Light>())
        if (Drawable(*light) && light->directional) {
            view.lightDirection = light->transform().Forward();
            view.lightColor = light->color * light->intensity;
            break;
        }

    glClearColor(view.clearColor.x, view.clearColor.y, view.clearColor.z, view.clearColor.w);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // Mirroring z for GL turns outward faces clockwise on screen.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);

    std::vector<DrawItem> opaque;
    std::vector<DrawItem> transparent;
    // Collected anew for each pass, because depths depend on the viewer.
    CollectItems(scene, view, opaque, transparent);

    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    // Opaque items need no sorting, since the depth test settles which surface shows.
    for (const DrawItem& item : opaque) DrawItemNow(item, view);

    // Backdrops first, then far to near. The sort must be stable to keep the order of collection
    // at equal depth. A panel and its text at 5, a line at 3 and a backdrop at 2 are drawn as
    // backdrop, panel, text, line.
    std::stable_sort(transparent.begin(), transparent.end(),
                     [](const DrawItem& a, const DrawItem& b) {
                         if (a.backdrop != b.backdrop) return a.backdrop;
                         return a.depth > b.depth;
                     });
    glEnable(GL_BLEND);
    // Alpha is blended with its own factors so that an opaque picture stays opaque. Alpha 0.5 over
    // 1 gives 0.5 + 1 * 0.5 = 1; using the colour factors for alpha too would give 0.25 + 0.5 =
    // 0.75 and leave offscreen textures partly see-through.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent surfaces are tested against depth but do not hide what lies behind them.
    glDepthMask(GL_FALSE);
    for (const DrawItem& item : transparent) DrawItemNow(item, view);
    // The depth clear at the start of the next pass obeys this mask, so it must be on again before
    // this one ends.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

// Appends what is shown to the two lists. Nothing is culled against the view here, so items behind
// the viewer are listed as well.
void GlRenderer::CollectItems(Scene& scene, const View& view, std::vector<DrawItem>& opaque,
                              std::vector<DrawItem>& transparent) {
    const auto depthOf = [&](const glm::vec3& world) {
        return glm::dot(world - view.position, view.forward);
    };
    // Each kind from its registry, meshes first, so that among see-through things at one depth
    // a panel comes before the text on it.
    const auto shown = [](const Component& c) {
        return c.enabled && c.gameObject().activeInHierarchy();
    };
    const auto positionOf = [](const Component& c) { return c.transform().GetPosition(); };
    for (const MeshRenderer* mesh : scene.All<MeshRenderer>()) {
        // DrawItemNow dereferences a mesh's material unchecked and relies on this test.
        if (mesh->material == nullptr || !shown(*mesh)) continue;
        DrawItem item{DrawItem::Kind::Mesh, mesh, depthOf(positionOf(*mesh))};
        if (IsTransparent(mesh->material)) {
            item.backdrop = IsBackdrop(mesh->transform().LocalToWorld());
            transparent.push_back(item);
        } else {
            opaque.push_back(item);
        }
    }
    for (const TextMesh* text : scene.All<TextMesh>())
        if (!text->text.empty() && shown(*text))
            transparent.push_back({DrawItem::Kind::Text, text, depthOf(positionOf(*text))});
    for (const LineRenderer* line : scene.All<LineRenderer>()) {
        // One point makes no segment. The test also keeps the divisor count - 1 in colourAt above
        // zero.
        if (line->positions.size() < 2 || !shown(*line)) continue;
        // Line points are in world space, so the depth comes from their average and not from the
        // component's transform.
        glm::vec3 middle(0.0f);
        for (const glm::vec3& p : line->positions) middle += p;
        middle /= static_cast<float>(line->positions.size());
        transparent.push_back({DrawItem::Kind::Line, line, depthOf(middle)});
    }
    for (const ParticleEffect* effect : scene.All<ParticleEffect>()) {
        // A negative start time means the effect is not playing. A looping effect has no end,
        // while others drop out once older than their duration.
        if (effect->startTime < 0.0 || !shown(*effect)) continue;
        const double age = view.time - effect->startTime;
        if (!effect->loop && age > effect->duration) continue;
        transparent.push_back({DrawItem::Kind::Particles, effect, depthOf(positionOf(*effect))});
    }
}

// Draws one item with the depth and blend state RenderView has set. Each case sets its program and
// uniforms in full, and any case that turns culling off turns it back on, so items do not depend
// on their neighbours.
void GlRenderer::DrawItemNow(const DrawItem& item, const View& view) {
    const GlProgram& meshProgram = shaders_->mesh;
    const GlProgram& sprite = shaders_->sprite;
    const auto useSprite = [&](const glm::mat4& model, SpriteMode mode, const glm::vec4& tint,
                               unsigned texture) {
        glUseProgram(sprite.id);
        glUniformMatrix4fv(sprite.model, 1, GL_FALSE, glm::value_ptr(model));
        glUniformMatrix4fv(sprite.viewProjection, 1, GL_FALSE, glm::value_ptr(view.viewProjection));
        glUniform1i(sprite.mode, static_cast<int>(mode));
        glUniform4fv(sprite.color, 1, glm::value_ptr(tint));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture != 0 ? texture : whiteTexture_);
        glUniform1i(sprite.texture, 0);
    };
    // Replaces the shared buffer's contents for each item and draws them as plain triangles.
    const auto drawSprites = [&](const std::vector<SpriteVertex>& vertices) {
        if (vertices.empty()) return;
        // Particle quads run counter-clockwise on screen, while RenderView makes clockwise the
        // front, so culling would hide them. Ribbons may face either way.
        glDisable(GL_CULL_FACE);
        glBindVertexArray(lineVao_);
        glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
        glBufferData(GL_ARRAY_BUFFER,
                     static_cast<GLsizeiptr>(vertices.size() * sizeof(SpriteVertex)),
                     vertices.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size()));
        glEnable(GL_CULL_FACE);
    };

    switch (item.kind) {
        case DrawItem::Kind::Mesh: {
            const auto* mesh = static_cast<const MeshRenderer*>(item.component);
            const Material& material = *mesh->material;
            glUseProgram(meshProgram.id);
            const glm::mat4 model = mesh->transform().LocalToWorld();
            glUniformMatrix4fv(meshProgram.model, 1, GL_FALSE, glm::value_ptr(model));
            glUniformMatrix4fv(meshProgram.viewProjection, 1, GL_FALSE,
                               glm::value_ptr(view.viewProjection));
            glUniform1i(meshProgram.mode, static_cast<int>(SurfaceModeOf(material.shader)));
            glUniform4fv(meshProgram.color, 1, glm::value_ptr(material.color));
            glUniform3fv(meshProgram.emission, 1, glm::value_ptr(material.emission));
            glUniform1i(meshProgram.crossMark, material.crossMark ? 1 : 0);
            unsigned texture = 0;
            if (!material.texture.empty()) {
                // Sampling the target being drawn into is undefined; such a screen shows its
                // plain colour, as does one whose camera never rendered.
                texture = material.texture == view.target ? 0 : TextureNamed(material.texture);
            }
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, texture != 0 ? texture : whiteTexture_);
            glUniform1i(meshProgram.texture, 0);
            // Tells the shader whether a real texture is bound or just the white texel.
            glUniform1i(meshProgram.useTexture, texture != 0 ? 1 : 0);
            glUniform1f(meshProgram.time, static_cast<float>(view.time));
            glUniform3fv(meshProgram.lightDirection, 1, glm::value_ptr(view.lightDirection));
            glUniform3fv(meshProgram.lightColor, 1, glm::value_ptr(view.lightColor));
            glUniform3fv(meshProgram.ambient, 1, glm::value_ptr(kAmbient));
            glUniform3fv(meshProgram.cameraPosition, 1, glm::value_ptr(view.position));
            // Fog takes the clear colour, so distant surfaces fade into the background of that
            // same view.
            glUniform3f(meshProgram.fogColor, view.clearColor.x, view.clearColor.y,
                        view.clearColor.z);
            glUniform1f(meshProgram.fogDensity, kFogDensity);
            // Flat panels are seen from either side; closed solids cull their far faces.
            const bool flat =
                mesh->mesh == PrimitiveMesh::Quad || mesh->mesh == PrimitiveMesh::Plane;
            if (flat) glDisable(GL_CULL_FACE);
            // A named model is tried first. If DrawModel returns false the primitive is drawn in
            // its place, so the object still shows.
            if (mesh->model.empty() || !meshes_->DrawModel(mesh->model)) meshes_->Draw(mesh->mesh);
            if (flat) glEnable(GL_CULL_FACE);
            ++stats_.meshes;
            break;
        }
        case DrawItem::Kind::Text: {
            const auto* text = static_cast<const TextMesh*>(item.component);
            std::vector<SpriteVertex> vertices;
            // Laid out in the text's own space and placed by the model matrix below. The colour is
            // already in the vertices, hence the white tint.
            text_->Layout(text->text, text->characterSize, text->anchor, text->color, vertices);
            useSprite(text->transform().LocalToWorld(), SpriteMode::Glyph, glm::vec4(1.0f),
                      text_->Texture());
            drawSprites(vertices);
            ++stats_.texts;
            break;
        }
        case DrawItem::Kind::Line: {
            const auto* line = static_cast<const LineRenderer*>(item.component);
            const glm::vec4 tint = line->material ? line->material->color : glm::vec4(1.0f);
            std::vector<SpriteVertex> vertices;
            const std::size_t count = line->positions.size();
            // Picks a point's colour: white when the line has none, its own when the counts match,
            // otherwise a blend along the line.
            const auto colourAt = [&](std::size_t i) {
                if (line->colors.empty()) return glm::vec4(1.0f);
                if (line->colors.size() == count) return line->colors[i];
                // Fewer colours than points: spread them as a gradient from first to last.
                const float f = static_cast<float>(i) / static_cast<float>(count - 1);
                // With 5 points and 3 colours, point 1 has f = 0.25 and at = 0.5, halfway between
                // colours 0 and 1. Point 4 has at = 2, and the clamp on hi keeps it from reading
                // past the last colour.
                const float at = f * static_cast<float>(line->colors.size() - 1);
                const auto lo = static_cast<std::size_t>(std::floor(at));
                const std::size_t hi = std::min(lo + 1, line->colors.size() - 1);
                return glm::mix(line->colors[lo], line->colors[hi], at - static_cast<float>(lo));
            };
            for (std::size_t i = 0; i + 1 < count; ++i) {
                const glm::vec3 a = line->positions[i];
                const glm::vec3 b = line->positions[i + 1];
                // A ribbon facing the viewer: GL core lines are one pixel wide.
                glm::vec3 side = glm::cross(b - a, view.position - (a + b) * 0.5f);
                // The cross product vanishes when a segment points straight at the viewer or has
                // no length. Normalising it would give NaN, so the view's right axis stands in.
                if (glm::length(side) < 1e-7f) side = view.right;
                // Half the width goes to each side of the segment, giving the full width across.
                side = glm::normalize(side) * (line->width * 0.5f);
                const glm::vec4 ca = colourAt(i);
                const glm::vec4 cb = colourAt(i + 1);
                const SpriteVertex a0{a - side, {0, 0}, ca}, a1{a + side, {0, 1}, ca};
                const SpriteVertex b0{b - side, {1, 0}, cb}, b1{b + side, {1, 1}, cb};
                vertices.insert(vertices.end(), {a0, b0, b1, a0, b1, a1});
            }
            // Points are already in world space, so the model matrix is the identity.
            useSprite(glm::mat4(1.0f), SpriteMode::Colour, tint, 0);
            drawSprites(vertices);
            ++stats_.lines;
            break;
        }
        case DrawItem::Kind::Particles: {
            const auto* effect = static_cast<const ParticleEffect*>(item.component);
            std::vector<SpriteVertex> vertices;
            BuildParticles(*effect, view, vertices);
            useSprite(glm::mat4(1.0f), SpriteMode::Particle, glm::vec4(1.0f), 0);
            drawSprites(vertices);
            ++stats_.particles;
            break;
        }
    }
}

// Works out every particle from the effect's age and hashed seeds, with no state kept between
// frames. The same age gives the same picture, so both eyes of a frame agree. Appends six vertices
// per live particle, in world space.
void GlRenderer::BuildParticles(const ParticleEffect& effect, const View& view,
                                std::vector<SpriteVertex>& out) const {
    // How one kind of effect moves. Speed is outward, rise is the starting upward speed and
    // gravity the vertical acceleration, all scaled by the effect's spread; grow is how much size
    // is gained over a life.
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
            // Height from rise and gravity is 1.4t - 1.75t², which peaks at 0.28 after 0.4 seconds
            // and is back at zero after 0.8, before the outward motion and spread are applied.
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
    // The floor keeps a zero duration from reaching fmod and the division by life below.
    const float duration = std::max(effect.duration, 0.05f);
    float age = static_cast<float>(view.time - effect.startTime);
    if (effect.loop) age = std::fmod(age, duration);
    const Transform& t = effect.transform();
    const glm::vec3 origin = t.GetPosition();
    const glm::vec3 back = -t.Forward();
    // The address serves as the seed: it holds still while the effect lives and differs between
    // effects alive together. The shift drops low bits that alignment tends to leave the same.
    const auto seed = static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(&effect) >> 4);
    const bool continuous = effect.kind == ParticleKind::Trail ||
                            effect.kind == ParticleKind::Bubbles ||
                            effect.kind == ParticleKind::Smoke;
    for (int i = 0; i < look.count; ++i) {
        // Each particle gets its own base seed, and the small offsets added to it below give
        // separate values for life, phase, direction and size.
        const unsigned s = seed * 131U + static_cast<unsigned>(i) * 977U;
        // Between half and all of the duration, so the particles of a one-shot effect die at
        // different times and none outlives it.
        float life = duration * (0.5f + 0.5f * Hash(s + 1U));
        float local = age;
        if (continuous) {
            // Streams keep emitting: each particle restarts on its own phase.
            life = duration * 0.6f;
            // With a duration of 2, life is 1.2. A particle with hash 0.5 starts 0.6 ahead, so at
            // age 0.9 it is at 1.5 mod 1.2 = 0.3 of its current life in seconds.
            local = std::fmod(age + Hash(s + 2U) * life, life);
        }
        // Drops particles that have died and those of an effect whose start still lies ahead.
        if (local < 0.0f || local > life) continue;
        const float f = local / life;
        const glm::vec3 direction = RandomDirection(s + 3U);
        glm::vec3 p =
            origin +
            effect.spread *
                (direction * (look.speed * local) +
                 glm::vec3(0.0f, look.rise * local + 0.5f * look.gravity * local * local, 0.0f));
        // Drifts backwards from the effect's heading at 1.5 units a second, whatever the spread.
        if (effect.kind == ParticleKind::Trail) p += back * (local * 1.5f);
        if (effect.kind == ParticleKind::Bubbles)
            p.x += 0.03f * std::sin(local * 9.0f + static_cast<float>(i));
        // Half the quad's edge. The edge goes from 0.3 to 0.3 + grow times the effect's size, so
        // an explosion ends at 2.1 times, and the hash then shrinks each particle to between 60
        // and 100 percent.
        const float size =
            effect.size * (0.3f + look.grow * f) * (0.6f + 0.4f * Hash(s + 4U)) * 0.5f;
        glm::vec4 colour = effect.color;
        // Fades evenly to nothing at the end of life, so particles do not pop out.
        colour.w *= 1.0f - f;
        // Built on the view's right and up axes, so the quad lies parallel to the picture plane.
        const glm::vec3 r = view.right * size;
        const glm::vec3 u = view.up * size;
        const SpriteVertex v0{p - r - u, {0, 0}, colour}, v1{p + r - u, {1, 0}, colour};
        const SpriteVertex v2{p + r + u, {1, 1}, colour}, v3{p - r + u, {0, 1}, colour};
        out.insert(out.end(), {v0, v1, v2, v0, v2, v3});
    }
}

// Copies the lower left width by height pixels, so the sizes should match the framebuffer. It
// leaves that framebuffer bound for reading and drawing.
std::vector<unsigned char> GlRenderer::ReadPixels(int width, int height,
                                                  unsigned framebuffer) const {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    // By default GL pads rows to 4 bytes. A row 5 pixels wide takes 15 bytes but would be written
    // as 16, running past the tightly sized vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
#ifdef __EMSCRIPTEN__
    // WebGL promises only RGBA reads.
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    for (std::size_t i = 0; i < pixels.size() / 3; ++i)
        std::copy_n(rgba.begin() + static_cast<std::ptrdiff_t>(i * 4), 3,
                    pixels.begin() + static_cast<std::ptrdiff_t>(i * 3));
#else
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
#endif
    // GL's rows start at the bottom; images start at the top.
    const std::size_t stride = static_cast<std::size_t>(width) * 3;
    // Swaps rows from the outside in. With 5 rows, 0 trades with 4 and 1 with 3, and the middle
    // one stays put.
    for (int y = 0; y < height / 2; ++y)
        std::swap_ranges(pixels.begin() + static_cast<std::ptrdiff_t>(y * stride),
                         pixels.begin() + static_cast<std::ptrdiff_t>((y + 1) * stride),
                         pixels.begin() + static_cast<std::ptrdiff_t>((height - 1 - y) * stride));
    ReportGlErrors("ReadPixels");
    return pixels;
}

}  // namespace salvo
