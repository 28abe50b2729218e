// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace salvo {

class Scene;
class Camera;
class GlMeshLibrary;
class GlTextRenderer;
class GlShaderSet;
struct GlProgram;
class ParticleEffect;
class LineRenderer;
struct SpriteVertex;

// Draws a scene's render components with OpenGL 3.3: lit and unlit meshes, lines with vertex
// colours, text panels and particles; cameras with a render target fill offscreen textures that
// materials naming them show. Needs a current GL context.
// One eye of a headset: where it is in the world, its field of view as OpenXR gives it (tangent
// angles in radians, left and down negative) and the framebuffer it fills.
struct EyeView {
    unsigned framebuffer = 0;
    // Where in the framebuffer the eye goes (a browser's headset gives both eyes one).
    int x = 0;
    int y = 0;
    int width = 1;
    int height = 1;
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float angleLeft = -0.8f;
    float angleRight = 0.8f;
    float angleUp = 0.8f;
    float angleDown = -0.8f;
    // What the view's stats are kept as: a headset's eyes are "eye", a desktop's mirror of one
    // is not counted as one.
    const char* name = "eye";
};

class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Compiles the shaders and builds the meshes and the font atlas; false with a logged reason.
    // Models come from assetDir's models/ folder; empty means the build's asset folder.
    [[nodiscard]] bool Initialise(const std::string& fontPath, const std::string& assetDir = {});
    // Renders the offscreen cameras, then the main camera into the default framebuffer.
    void Render(Scene& scene, int width, int height);
    // A headset's frame: the offscreen cameras once, then the main camera's scene from each eye.
    // Starts the stats of a frame.
    void RenderOffscreen(Scene& scene);
    // The offscreen cameras whose screens came into view since RenderOffscreen last ran: a
    // headset draws the screens after a frame for the next one, so that waiting for them is no
    // part of the frame, and a screen that has just appeared has had no image yet.
    void RenderNewScreens(Scene& scene);
    void RenderEye(Scene& scene, const EyeView& eye);
    // Both eyes in one pass into the left eye's framebuffer, whose attachments are two-layer
    // textures attached for multiview (left in layer 0): the draws of one eye for both. Only
    // where BothEyesInOnePass() says so.
    void RenderEyes(Scene& scene, const EyeView& left, const EyeView& right);
    // Whether the context has GL_OVR_multiview2 and the programs for it built; asked once.
    [[nodiscard]] bool BothEyesInOnePass();
    // A framebuffer's pixels (the default one unless named), RGB, top row first.
    [[nodiscard]] std::vector<unsigned char> ReadPixels(int width, int height,
                                                        unsigned framebuffer = 0) const;

    // What one view cost, in the figures a headset's budget is counted in. A view is the main
    // camera's ("main"), an eye's ("eye") or a render target's (its name).
    struct RenderStats {
        std::string view;
        int drawCalls = 0;
        int programBinds = 0;
        // glUniform* calls and uploads of the view's uniform block.
        int uniformCalls = 0;
        int textureBinds = 0;
        long long triangles = 0;
    };
    // Counts of the latest frame, for benchmarks and tests.
    struct FrameStats {
        int meshes = 0;
        int lines = 0;
        int texts = 0;
        int particles = 0;
        int renderTargets = 0;
        // Items left out because no part of them was in the view.
        int culled = 0;
        std::vector<RenderStats> views;
    };
    [[nodiscard]] const FrameStats& Stats() const { return stats_; }
    // Render targets (a camera's screen in the scene) are 512 pixels square, or the power of two
    // at or above this many pixels where that is less: a headset of few pixels draws no
    // texels it cannot show. Takes effect for the targets made after it.
    void SetTargetSizeLimit(int pixels);
    // The latest frame's draws of both eyes together, the offscreen cameras apart.
    [[nodiscard]] int StereoDraws() const;
    // The main view's figures (an eye's on a headset) in a line: "27 draws 6 programs 1 uniforms".
    [[nodiscard]] std::string Figures() const;

private:
    struct RenderTarget;
    static constexpr int kTargetSize = 512;
    int targetSize_ = kTargetSize;
    struct DrawItem;
    struct MeshInstance;
    struct View;

    // With a right eye, both eyes at once (the left's view sorts and faces the sprites).
    void RenderView(Scene& scene, const View& view, const View* right = nullptr);
    // The offscreen cameras whose screens show; with newOnly, those not drawn since the last
    // RenderOffscreen.
    void RenderScreens(Scene& scene, bool newOnly);
    void CollectItems(Scene& scene, const View& view, const View* right,
                      std::vector<DrawItem>& opaque, std::vector<DrawItem>& transparent);
    [[nodiscard]] std::optional<View> EyeViewOf(Scene& scene, const EyeView& eye) const;
    void DrawMeshes(const std::vector<DrawItem>& items, RenderStats& stats);
    void DrawSprites(const std::vector<DrawItem>& items, const View& view, RenderStats& stats);
    void UseProgram(unsigned program, RenderStats& stats);
    void BindTexture(unsigned texture, RenderStats& stats);
    void BuildParticles(const ParticleEffect& effect, const View& view,
                        std::vector<SpriteVertex>& out) const;
    static void BuildLine(const LineRenderer& line, const View& view,
                          std::vector<SpriteVertex>& out);
    RenderTarget& TargetNamed(const std::string& name);
    unsigned TextureNamed(const std::string& name) const;
    static View ViewOf(const Camera& camera, int width, int height, double time);
    static View ViewFromPose(const Camera& camera, const glm::vec3& position,
                             const glm::quat& rotation, const glm::mat4& projection, int width,
                             int height, double time);

    std::unique_ptr<GlShaderSet> shaders_;
    std::unique_ptr<GlMeshLibrary> meshes_;
    std::unique_ptr<GlTextRenderer> text_;
    std::map<std::string, std::unique_ptr<RenderTarget>> targets_;
    // The targets RenderOffscreen or RenderNewScreens drew since RenderOffscreen last ran.
    std::set<std::string> drawnTargets_;
    unsigned lineVao_ = 0;
    unsigned lineVbo_ = 0;
    unsigned instanceVbo_ = 0;
    unsigned viewUbo_ = 0;
    unsigned whiteTexture_ = 0;
    // What is bound now, so that a draw binds only what changed.
    unsigned boundProgram_ = 0;
    unsigned boundTexture_ = 0;
    // The programs of the view being drawn: one view's, or both eyes'.
    // The view's mesh programs, indexed by surface mode.
    const GlProgram* meshPrograms_ = nullptr;
    const GlProgram* spriteProgram_ = nullptr;
    std::optional<bool> bothEyesInOnePass_;
    FrameStats stats_;
};

}  // namespace salvo
