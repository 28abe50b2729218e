// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/xr/XrRunner.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <epoxy/glx.h>

#define XR_USE_PLATFORM_XLIB
#define XR_USE_GRAPHICS_API_OPENGL
#include <openxr/openxr.h>
#include <openxr/openxr_platform.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#include "platform/desktop/DesktopAudio.h"
#include "platform/desktop/DesktopInput.h"
#include "platform/desktop/DesktopScreenshot.h"
#include "platform/desktop/DesktopWindow.h"
#include "platform/desktop/GlRenderer.h"
#include "platform/engine/Log.h"
#include "platform/engine/Pointer.h"
#include "platform/engine/Render.h"
#include "platform/engine/Scene.h"
#include "platform/vr/ScopedVrRuntime.h"
#include "platform/xr/FrameHold.h"
#include "platform/xr/XrControllers.h"
#include "platform/xr/XrHeadset.h"
#include "platform/xr/XrLifecycle.h"
#include "platform/xr/XrMath.h"

namespace salvo {
namespace {

using WallClock = std::chrono::steady_clock;

// A stall (a runtime that paused us) must not fast-forward the game by seconds.
constexpr double kLongestStep = 0.1;
// A session that never starts, or never lets go, must not hang the program.
constexpr auto kFocusBound = std::chrono::seconds(20);
// Counted from the first exit request, not from the start of the loop. Once it has passed with the
// session still running, the frame loop is left and the destructors take the session down.
constexpr auto kExitBound = std::chrono::seconds(3);
// In nanoseconds, as XrDuration is, so this is one second. Running out of it costs a frame its
// layer but doesn't end the run.
constexpr XrDuration kImageWait = 1'000'000'000;
// The swapchain formats, best first: sRGB storage shows our colours as the desktop does.
constexpr std::array<int64_t, 2> kColorFormats{GL_SRGB8_ALPHA8, GL_RGBA8};

// The result keeps its fraction: 11,111,111 ns comes out as about 11.11 ms, so phases shorter than
// a millisecond still add up.
double Milliseconds(WallClock::duration duration) {
    return std::chrono::duration<double, std::milli>(duration).count();
}

std::string Failed(const char* call, XrResult result) {
    return std::string(call) + ": " + ResultName(result);
}

// Owns the OpenXR handles of a run and destroys them in reverse order.
struct XrHandles {
    // The handles start as null and the vectors empty, so RunXr can return at any point of its
    // setup and the destructor releases just what was created up to there.
    XrInstance instance = XR_NULL_HANDLE;
    XrSession session = XR_NULL_HANDLE;
    XrSpace local = XR_NULL_HANDLE;
    XrSpace view = XR_NULL_HANDLE;
    std::vector<XrSwapchain> swapchains;
    std::vector<XrSwapchain> depthSwapchains;

    XrHandles() = default;
    XrHandles(const XrHandles&) = delete;
    XrHandles& operator=(const XrHandles&) = delete;
    // Children go before their parents: swapchains and spaces belong to the session, and the
    // session to the instance. Destroying a parent first would leave the later calls with handles
    // that are no longer valid.
    ~XrHandles() {
        for (XrSwapchain swapchain : swapchains) xrDestroySwapchain(swapchain);
        for (XrSwapchain swapchain : depthSwapchains) xrDestroySwapchain(swapchain);
        if (view != XR_NULL_HANDLE) xrDestroySpace(view);
        if (local != XR_NULL_HANDLE) xrDestroySpace(local);
        if (session != XR_NULL_HANDLE) xrDestroySession(session);
        if (instance != XR_NULL_HANDLE) xrDestroyInstance(instance);
    }
};

// One eye's swapchain images, drawn through a framebuffer with a depth buffer of its own: the
// runtime's depth images where it takes depth, else a renderbuffer.
struct EyeTarget {
    int width = 0;
    int height = 0;
    // Indexed by the number that xrAcquireSwapchainImage returns. The textures belong to the
    // runtime's swapchain, so GlEyeTargets deletes its framebuffers and its own depth buffer but
    // never these.
    std::vector<XrSwapchainImageOpenGLKHR> images;
    std::vector<XrSwapchainImageOpenGLKHR> depthImages;
    GLuint framebuffer = 0;
    // The images' formats: a software driver builds its shaders for the formats they write.
    GLenum colorFormat = GL_RGBA8;
    // Stays at 24 bits when no depth swapchain is made, which matches the depth buffers that RunXr
    // then creates itself.
    GLenum depthFormat = GL_DEPTH_COMPONENT24;
    // A renderbuffer; for both eyes' two-layer images, a two-layer texture.
    GLuint depth = 0;
    // Both eyes' images: one eye's layer is read through this one.
    GLuint readFramebuffer = 0;
};

// The view from the main camera where it stands, before the runtime gives any pose.
EyeView MainCameraView(Scene& scene) {
    // Without a main camera the view keeps its default pose, so the warm-up and the first mirror
    // drawing still run in such a scene.
    EyeView view;
    if (const Camera* main = FindMainCamera(scene)) {
        view.position = main->transform().GetPosition();
        view.rotation = main->transform().GetRotation();
    }
    return view;
}

// The first draw of each kind costs what no later one does (the driver builds its state for it
// then): a frame drawn once before the session's clock runs, into scratch images of the eyes'
// size and kind, keeps that out of the session's first frames.
void WarmUp(GlRenderer& renderer, Scene& scene, const EyeTarget& eye, bool arrayEyes,
            bool bothEyesInOnePass) {
    // The texture kind, the formats and the way of attaching follow the same choices as the frame
    // loop. If the loop's attachments change, change them here too, or the driver may prepare its
    // state for a kind of framebuffer that is never used.
    const GLenum kind = arrayEyes ? GL_TEXTURE_2D_ARRAY : GL_TEXTURE_2D;
    GLuint images[2] = {};
    glGenTextures(2, images);
    const GLenum formats[2] = {eye.colorFormat, eye.depthFormat};
    for (int i = 0; i < 2; ++i) {
        glBindTexture(kind, images[i]);
        if (arrayEyes)
            glTexStorage3D(kind, 1, formats[i], eye.width, eye.height, 2);
        else
            glTexStorage2D(kind, 1, formats[i], eye.width, eye.height);
    }
    glBindTexture(kind, 0);
    GLuint framebuffer = 0;
    glGenFramebuffers(1, &framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    const GLenum attachments[2] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT};
    for (int i = 0; i < 2; ++i) {
        // For one pass, both layers are attached at once as views 0 and 1. When the layers are
        // drawn one at a time, attaching layer 0 is enough, since layer 1 has the same size and
        // format.
        if (bothEyesInOnePass)
            glFramebufferTextureMultiviewOVR(GL_FRAMEBUFFER, attachments[i], images[i], 0, 0, 2);
        else if (arrayEyes)
            glFramebufferTextureLayer(GL_FRAMEBUFFER, attachments[i], images[i], 0, 0);
        else
            glFramebufferTexture2D(GL_FRAMEBUFFER, attachments[i], GL_TEXTURE_2D, images[i], 0);
    }
    EyeView view = MainCameraView(scene);
    view.framebuffer = framebuffer;
    view.width = eye.width;
    view.height = eye.height;
    renderer.RenderOffscreen(scene);
    // The same view serves for both eyes, because the picture is thrown away and just the work of
    // drawing it matters.
    if (bothEyesInOnePass)
        renderer.RenderEyes(scene, view, view);
    else
        renderer.RenderEye(scene, view);
    // Waits until the driver has really executed the draws. Without it their cost could still fall
    // into the session's first frames.
    glFinish();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &framebuffer);
    glDeleteTextures(2, images);
}

// An image of a swapchain as the frame loop holds it: acquired once, waited for until the
// runtime lets go of it (a time-out waits again on the next frame), released after drawing.
struct HeldImage {
    // Stays true across frames while a wait keeps timing out, which tells AcquireAndWait not to
    // acquire a second image.
    bool acquired = false;
    uint32_t index = 0;
};

// NotYet is no error: the image stays acquired and error is left untouched, so the caller can go
// on with the next frame.
enum class ImageWait { Ready, NotYet, Failed };

// Brings an image to the point where it may be drawn into. Ready obliges the caller to draw and
// then call Release. Failed comes with error filled in and ends the run in RunXr.
ImageWait AcquireAndWait(XrSwapchain swapchain, HeldImage& held, XrDuration timeout,
                         std::string& error) {
    XrResult result = XR_SUCCESS;
    // Acquiring takes the next image from the chain, so an image still held from a timed-out frame
    // is waited for again instead. Its index in held remains the one to draw into.
    if (!held.acquired) {
        XrSwapchainImageAcquireInfo acquire{XR_TYPE_SWAPCHAIN_IMAGE_ACQUIRE_INFO};
        if (result = xrAcquireSwapchainImage(swapchain, &acquire, &held.index); XR_FAILED(result)) {
            error = Failed("xrAcquireSwapchainImage", result);
            return ImageWait::Failed;
        }
        held.acquired = true;
    }
    XrSwapchainImageWaitInfo wait{XR_TYPE_SWAPCHAIN_IMAGE_WAIT_INFO};
    wait.timeout = timeout;
    result = xrWaitSwapchainImage(swapchain, &wait);
    // XR_TIMEOUT_EXPIRED is one of OpenXR's success codes, so XR_FAILED doesn't catch it. Without
    // this test a time-out would be taken for Ready, and the eye would be drawn into an image that
    // the runtime still holds.
    if (result == XR_TIMEOUT_EXPIRED) return ImageWait::NotYet;
    if (XR_FAILED(result)) {
        error = Failed("xrWaitSwapchainImage", result);
        return ImageWait::Failed;
    }
    return ImageWait::Ready;
}

// The flag is cleared before the call, so the image counts as given back whatever the result.
// RunXr stops on a failure and doesn't use the image again.
bool Release(XrSwapchain swapchain, HeldImage& held, std::string& error) {
    held.acquired = false;
    XrSwapchainImageReleaseInfo release{XR_TYPE_SWAPCHAIN_IMAGE_RELEASE_INFO};
    if (const XrResult result = xrReleaseSwapchainImage(swapchain, &release); XR_FAILED(result)) {
        error = Failed("xrReleaseSwapchainImage", result);
        return false;
    }
    return true;
}

// Owns the GL objects around the runtime's images. Its destructor needs the window's context, so
// RunXr declares it after the window and it goes first.
struct GlEyeTargets {
    std::vector<EyeTarget> eyes;
    // Tells the destructor what the depth name stands for: a two-layer texture when true, a
    // renderbuffer when false. It must be set before an eye gets its depth buffer.
    bool arrays = false;
    GlEyeTargets() = default;
    GlEyeTargets(const GlEyeTargets&) = delete;
    GlEyeTargets& operator=(const GlEyeTargets&) = delete;
    // OpenGL ignores the name 0 in these calls. That covers an eye whose depth comes from a
    // swapchain and one that has no separate framebuffer for reading.
    ~GlEyeTargets() {
        for (EyeTarget& eye : eyes) {
            glDeleteFramebuffers(1, &eye.framebuffer);
            glDeleteFramebuffers(1, &eye.readFramebuffer);
            if (arrays)
                glDeleteTextures(1, &eye.depth);
            else
                glDeleteRenderbuffers(1, &eye.depth);
        }
    }
};

// The desktop window's mirror of the left eye, drawn from the eye's pose at the eye's size after
// the frame is submitted and scaled to the window. Reading the eye's own image instead would
// have to wait, inside the frame, for the image to be finished: a software renderer (or a slow
// GPU) then holds the frame back by that wait and by the copy.
class Mirror {
public:
    // Needs a current GL context. The size is the eye's and not the window's, so resizing the
    // window changes just the scaling in Show and needs no new images.
    Mirror(int width, int height) : width_(width), height_(height) {
        glGenTextures(1, &image_);
        glBindTexture(GL_TEXTURE_2D, image_);
        glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, width, height);
        glBindTexture(GL_TEXTURE_2D, 0);
        glGenRenderbuffers(1, &depth_);
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glGenFramebuffers(1, &framebuffer_);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, image_, 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    Mirror(const Mirror&) = delete;
    Mirror& operator=(const Mirror&) = delete;
    ~Mirror() {
        glDeleteFramebuffers(1, &framebuffer_);
        glDeleteRenderbuffers(1, &depth_);
        glDeleteTextures(1, &image_);
    }

    // The eye as it was drawn, fitted into the window, centred.
    void Show(GlRenderer& renderer, Scene& scene, EyeView eye, int windowWidth,
              int windowHeight) const {
        // The eye is passed by value, so these changes stay here. Its pose and view angles are
        // kept, while the target, the offset and the size are replaced, which draws the same view
        // into the mirror's image.
        eye.framebuffer = framebuffer_;
        eye.x = 0;
        eye.y = 0;
        eye.width = width_;
        eye.height = height_;
        eye.name = "mirror";
        renderer.RenderEye(scene, eye);
        // The smaller ratio lets the whole picture fit. A 2000x2000 eye in a 1000x500 window has
        // ratios 0.5 and 0.25, so it is shown at 500x500 with x = 250 and y = 0.
        const double scale = std::min(static_cast<double>(windowWidth) / width_,
                                      static_cast<double>(windowHeight) / height_);
        const int width = static_cast<int>(width_ * scale);
        const int height = static_cast<int>(height_ * scale);
        const int x = (windowWidth - width) / 2;
        const int y = (windowHeight - height) / 2;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        // The clear goes to the window, which is the draw framebuffer at this point. It paints the
        // bars beside or above the picture, which the blit doesn't touch.
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glBlitFramebuffer(0, 0, width_, height_, x, y, x + width, y + height, GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

private:
    int width_;
    int height_;
    GLuint image_ = 0;
    GLuint depth_ = 0;
    GLuint framebuffer_ = 0;
};

// An empty list can mean a failed call or a runtime without extensions, so the caller must look at
// result to tell them apart.
std::vector<std::string> OfferedExtensions(XrResult& result) {
    uint32_t count = 0;
    result = xrEnumerateInstanceExtensionProperties(nullptr, 0, &count, nullptr);
    if (XR_FAILED(result)) return {};
    // Each element needs its type set before the runtime fills it in, so the vector is built from
    // a typed prototype. The second call updates count, and the loop below reads no further than
    // that.
    std::vector<XrExtensionProperties> properties(count, {XR_TYPE_EXTENSION_PROPERTIES});
    result = xrEnumerateInstanceExtensionProperties(nullptr, count, &count, properties.data());
    if (XR_FAILED(result)) return {};
    std::vector<std::string> names;
    for (uint32_t i = 0; i < count; ++i) names.emplace_back(properties[i].extensionName);
    return names;
}

bool Has(const std::vector<std::string>& names, const char* name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// OpenXR stores a quaternion as x, y, z, w, while this glm constructor takes w first. FromOpenXr
// then mirrors the pose into the game's left-handed world.
GamePose PoseOf(const XrPosef& pose) {
    return FromOpenXr(
        {pose.position.x, pose.position.y, pose.position.z},
        {pose.orientation.w, pose.orientation.x, pose.orientation.y, pose.orientation.z});
}

// How far a pose has turned from another, in degrees.
float Turn(const GamePose& from, const GamePose& to) {
    // q and -q are the same rotation, so the sign of the dot product is dropped. A dot of 0.7071
    // gives 2 * 45 = 90 degrees, and the result lies between 0 and 180. Rounding can push the dot
    // slightly above 1, where acos would return NaN, hence the min.
    const float cosine = std::abs(glm::dot(from.rotation, to.rotation));
    return glm::degrees(2.0f * std::acos(std::min(cosine, 1.0f)));
}

// The share of pixels that differ from the clear colour: 0 for an eye that drew nothing.
double DrawnShare(const std::vector<unsigned char>& rgb, const glm::vec4& clear) {
    // Expects tightly packed RGB bytes. The empty case must return early, because the share is
    // divided by the number of pixels.
    if (rgb.empty()) return 0.0;
    const int red = static_cast<int>(std::lround(clear.r * 255.0f));
    const int green = static_cast<int>(std::lround(clear.g * 255.0f));
    const int blue = static_cast<int>(std::lround(clear.b * 255.0f));
    size_t drawn = 0;
    // A difference of up to 2 in a channel still counts as the clear colour, which absorbs
    // rounding. A clear value of 0.5 becomes 128, so bytes from 126 to 130 match it. One channel
    // outside its range is enough to count the pixel as drawn.
    for (size_t i = 0; i + 2 < rgb.size(); i += 3)
        if (std::abs(rgb[i] - red) > 2 || std::abs(rgb[i + 1] - green) > 2 ||
            std::abs(rgb[i + 2] - blue) > 2)
            ++drawn;
    return static_cast<double>(drawn) / static_cast<double>(rgb.size() / 3);
}

// Describes the current GLX context to OpenXR, so the window's context must be current on this
// thread. It returns false with error filled in when there is none or when its configuration can't
// be found.
bool MakeBinding(XrGraphicsBindingOpenGLXlibKHR& binding, std::string& error) {
    Display* display = glXGetCurrentDisplay();
    const GLXContext context = glXGetCurrentContext();
    if (display == nullptr || context == nullptr) {
        const char* driver = SDL_GetCurrentVideoDriver();
        error = std::string(
                    "the window's OpenGL context is not a GLX one, which the runtime "
                    "needs (SDL's video driver: ") +
                (driver != nullptr ? driver : "none") + ")";
        return false;
    }
    int configId = 0;
    // A context gives out the number of its configuration but not the handle that the binding
    // needs. Choosing by GLX_FBCONFIG_ID makes GLX ignore other attributes, so the search comes
    // back with that very configuration.
    glXQueryContext(display, context, GLX_FBCONFIG_ID, &configId);
    int screen = 0;
    glXQueryContext(display, context, GLX_SCREEN, &screen);
    const int attributes[] = {GLX_FBCONFIG_ID, configId, None};
    int count = 0;
    GLXFBConfig* configs = glXChooseFBConfig(display, screen, attributes, &count);
    if (configs == nullptr || count == 0) {
        error = "no GLX frame buffer configuration for the window's context";
        return false;
    }
    int visual = 0;
    glXGetFBConfigAttrib(display, configs[0], GLX_VISUAL_ID, &visual);
    binding.xDisplay = display;
    binding.visualid = static_cast<uint32_t>(visual);
    binding.glxFBConfig = configs[0];
    binding.glxDrawable = glXGetCurrentDrawable();
    binding.glxContext = context;
    // The binding keeps the configuration's handle; only the list itself is ours.
    XFree(configs);
    return true;
}

}  // namespace

// Runs the game in a headset from start to end: it picks extensions, creates instance, window,
// session and swapchains, draws everything once, then loops over events and frames until the
// session exits or a call fails. The result is kXrOk, kXrUnavailable when something needed such as
// a runtime, headset or display is missing, or kXrFailed, and the last two come with a text in
// error. A return during setup leaves options.report unwritten. Locals are declared so that
// whatever depends on the GL context or the session is destroyed before it.
int RunXr(Scene& scene, const XrRunOptions& options, std::string& error) {
    // The loader's own error lines would bury the one line that says what is missing;
    // XR_LOADER_DEBUG=error brings them back.
    setenv("XR_LOADER_DEBUG", "none", 0);
    XrResult result = XR_SUCCESS;
    // The extensions are read before there is an instance, because an instance creation that names
    // an unsupported extension fails as a whole. Everything added to enabled below is therefore
    // checked against this list.
    const std::vector<std::string> offered = OfferedExtensions(result);
    if (XR_FAILED(result)) {
        error = std::string("no OpenXR runtime: ") + ResultName(result);
        return kXrUnavailable;
    }
    if (!Has(offered, XR_KHR_OPENGL_ENABLE_EXTENSION_NAME)) {
        error =
            "the OpenXR runtime takes no OpenGL frames (" XR_KHR_OPENGL_ENABLE_EXTENSION_NAME ")";
        return kXrUnavailable;
    }
    std::vector<std::string> enabled{XR_KHR_OPENGL_ENABLE_EXTENSION_NAME};
    // With each eye's depth, the runtime's reprojection moves near things as much as they move.
    const bool submitDepth = Has(offered, XR_KHR_COMPOSITION_LAYER_DEPTH_EXTENSION_NAME);
    if (submitDepth) enabled.emplace_back(XR_KHR_COMPOSITION_LAYER_DEPTH_EXTENSION_NAME);
    XrHeadset::Extensions headsetExtensions;
    if (Has(offered, XR_FB_DISPLAY_REFRESH_RATE_EXTENSION_NAME)) {
        enabled.emplace_back(XR_FB_DISPLAY_REFRESH_RATE_EXTENSION_NAME);
        headsetExtensions.refreshRate = true;
    }
    // Foveation takes all three together: one for the profile, one for the level chained to it and
    // one to hand the profile to a swapchain. With one missing, none is enabled and XrHeadset
    // keeps its function pointers null.
    if (Has(offered, XR_FB_FOVEATION_EXTENSION_NAME) &&
        Has(offered, XR_FB_FOVEATION_CONFIGURATION_EXTENSION_NAME) &&
        Has(offered, XR_FB_SWAPCHAIN_UPDATE_STATE_EXTENSION_NAME)) {
        for (const char* name :
             {XR_FB_FOVEATION_EXTENSION_NAME, XR_FB_FOVEATION_CONFIGURATION_EXTENSION_NAME,
              XR_FB_SWAPCHAIN_UPDATE_STATE_EXTENSION_NAME})
            enabled.emplace_back(name);
        headsetExtensions.foveation = true;
    }
    // Profiles with an empty extension name are skipped, and so is a name already in the list,
    // since several profiles may share one extension.
    for (const ProfileBindings& profile : SuggestedBindings())
        if (*profile.extension != '\0' && Has(offered, profile.extension) &&
            !Has(enabled, profile.extension))
            enabled.emplace_back(profile.extension);

    // The window's GL context must outlive every handle: the runtime's client destroys its
    // images through it.
    std::unique_ptr<DesktopWindow> window;
    XrHandles xr;
    // Holds pointers into the strings of enabled, so that vector must not change between here and
    // xrCreateInstance.
    std::vector<const char*> enabledNames;
    for (const std::string& name : enabled) enabledNames.push_back(name.c_str());
    XrInstanceCreateInfo instanceInfo{XR_TYPE_INSTANCE_CREATE_INFO};
    // One byte less than the field is copied. The structure was zeroed by its initialiser, so the
    // name always ends in a zero.
    std::strncpy(instanceInfo.applicationInfo.applicationName, "Salvo",
                 XR_MAX_APPLICATION_NAME_SIZE - 1);
    instanceInfo.applicationInfo.applicationVersion = 1;
    std::strncpy(instanceInfo.applicationInfo.engineName, "Salvo", XR_MAX_ENGINE_NAME_SIZE - 1);
    instanceInfo.applicationInfo.apiVersion = XR_MAKE_VERSION(1, 0, 0);
    instanceInfo.enabledExtensionCount = static_cast<uint32_t>(enabledNames.size());
    instanceInfo.enabledExtensionNames = enabledNames.data();
    if (result = xrCreateInstance(&instanceInfo, &xr.instance); XR_FAILED(result)) {
        error = std::string("no OpenXR runtime: ") + ResultName(result);
        return kXrUnavailable;
    }
    XrInstanceProperties instanceProperties{XR_TYPE_INSTANCE_PROPERTIES};
    xrGetInstanceProperties(xr.instance, &instanceProperties);
    Log(std::string("RunXr: runtime ") + instanceProperties.runtimeName);

    XrSystemGetInfo systemInfo{XR_TYPE_SYSTEM_GET_INFO};
    systemInfo.formFactor = XR_FORM_FACTOR_HEAD_MOUNTED_DISPLAY;
    XrSystemId system = XR_NULL_SYSTEM_ID;
    if (result = xrGetSystem(xr.instance, &systemInfo, &system); XR_FAILED(result)) {
        error = std::string("no OpenXR headset: ") + ResultName(result);
        return kXrUnavailable;
    }
    XrSystemProperties systemProperties{XR_TYPE_SYSTEM_PROPERTIES};
    xrGetSystemProperties(xr.instance, system, &systemProperties);
    Log(std::string("RunXr: headset ") + systemProperties.systemName);

    constexpr XrViewConfigurationType kStereo = XR_VIEW_CONFIGURATION_TYPE_PRIMARY_STEREO;
    uint32_t viewCount = 0;
    // Asks for the number of views first. A failed call leaves viewCount at 0, which the test for
    // exactly two views below also turns away. The fixed pairs of eyes in the frame loop depend on
    // that test.
    xrEnumerateViewConfigurationViews(xr.instance, system, kStereo, 0, &viewCount, nullptr);
    std::vector<XrViewConfigurationView> configViews(viewCount, {XR_TYPE_VIEW_CONFIGURATION_VIEW});
    if (viewCount != 2 ||
        XR_FAILED(xrEnumerateViewConfigurationViews(xr.instance, system, kStereo, viewCount,
                                                    &viewCount, configViews.data()))) {
        error = "the headset has no stereo view configuration";
        return kXrUnavailable;
    }

    // An extension function has to be fetched through the instance. The call is more than a query:
    // OpenXR refuses to create an OpenGL session until the graphics requirements have been asked
    // for.
    PFN_xrGetOpenGLGraphicsRequirementsKHR getRequirements = nullptr;
    xrGetInstanceProcAddr(xr.instance, "xrGetOpenGLGraphicsRequirementsKHR",
                          reinterpret_cast<PFN_xrVoidFunction*>(&getRequirements));
    XrGraphicsRequirementsOpenGLKHR requirements{XR_TYPE_GRAPHICS_REQUIREMENTS_OPENGL_KHR};
    if (getRequirements == nullptr ||
        XR_FAILED(result = getRequirements(xr.instance, system, &requirements))) {
        error = Failed("xrGetOpenGLGraphicsRequirementsKHR", result);
        return kXrFailed;
    }

    std::string reason;
    // The runtime takes an Xlib GLX context: SDL must not fall back to another video driver
    // (KMS, offscreen), whose contexts are EGL ones.
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
    WindowOptions windowOptions;
    windowOptions.title = "Salvo (headset mirror)";
    windowOptions.width = options.mirrorWidth;
    windowOptions.height = options.mirrorHeight;
    // The runtime paces the frames; the mirror must not wait for the desktop's display too.
    windowOptions.vsync = false;
    window = DesktopWindow::OpenPatiently(windowOptions, reason);
    if (!window) {
        error = "no display for the OpenGL context (" + reason + ")";
        return kXrUnavailable;
    }
    // XR_MAKE_VERSION puts the major number in the highest bits, so plain integer comparison
    // orders versions: a minimum of 4.0 is greater than 3.3 and ends the run here.
    const XrVersion glVersion = XR_MAKE_VERSION(3, 3, 0);
    if (glVersion < requirements.minApiVersionSupported) {
        error = "the runtime needs a newer OpenGL than 3.3";
        return kXrFailed;
    }
    XrGraphicsBindingOpenGLXlibKHR binding{XR_TYPE_GRAPHICS_BINDING_OPENGL_XLIB_KHR};
    if (!MakeBinding(binding, error)) return kXrFailed;
    XrSessionCreateInfo sessionInfo{XR_TYPE_SESSION_CREATE_INFO};
    // The binding is chained to the session's creation info, which is how the runtime learns of
    // the GL context. It must stay alive until xrCreateSession returns.
    sessionInfo.next = &binding;
    sessionInfo.systemId = system;
    if (result = xrCreateSession(xr.instance, &sessionInfo, &xr.session); XR_FAILED(result)) {
        error = Failed("xrCreateSession", result);
        return kXrFailed;
    }
    XrReferenceSpaceCreateInfo spaceInfo{XR_TYPE_REFERENCE_SPACE_CREATE_INFO};
    // A quaternion of all zeros is no valid rotation, so w is set to 1 for an identity pose. The
    // same structure then creates both spaces, and just the type changes in between.
    spaceInfo.poseInReferenceSpace.orientation.w = 1.0f;
    // The player is seated: the local space's origin is where the head was when it started.
    spaceInfo.referenceSpaceType = XR_REFERENCE_SPACE_TYPE_LOCAL;
    if (result = xrCreateReferenceSpace(xr.session, &spaceInfo, &xr.local); XR_FAILED(result)) {
        error = Failed("xrCreateReferenceSpace(LOCAL)", result);
        return kXrFailed;
    }
    // The view space moves with the head. Locating it in the local space each frame therefore
    // gives the head's pose.
    spaceInfo.referenceSpaceType = XR_REFERENCE_SPACE_TYPE_VIEW;
    if (result = xrCreateReferenceSpace(xr.session, &spaceInfo, &xr.view); XR_FAILED(result)) {
        error = Failed("xrCreateReferenceSpace(VIEW)", result);
        return kXrFailed;
    }

    uint32_t formatCount = 0;
    xrEnumerateSwapchainFormats(xr.session, 0, &formatCount, nullptr);
    std::vector<int64_t> formats(formatCount);
    xrEnumerateSwapchainFormats(xr.session, formatCount, &formatCount, formats.data());
    int64_t format = 0;
    // The test for 0 keeps the first match, so our order of preference decides and not the
    // runtime's. If the enumeration failed, the list is empty and the run ends with the error
    // below.
    for (int64_t wanted : kColorFormats)
        if (format == 0 && std::find(formats.begin(), formats.end(), wanted) != formats.end())
            format = wanted;
    if (format == 0) {
        error = "the runtime offers no 8-bit RGBA swapchain format";
        return kXrFailed;
    }
    // The depth format the runtime takes, best first; none leaves depth out.
    int64_t depthFormat = 0;
    // Picks the format as for colour, but finding none isn't fatal: depthFormat stays 0, no depth
    // swapchain is made and the eyes use depth buffers of their own.
    if (submitDepth)
        for (int64_t wanted : {int64_t{GL_DEPTH_COMPONENT24}, int64_t{GL_DEPTH_COMPONENT32F},
                               int64_t{GL_DEPTH_COMPONENT16}})
            if (depthFormat == 0 &&
                std::find(formats.begin(), formats.end(), wanted) != formats.end())
                depthFormat = wanted;
    if (submitDepth && depthFormat == 0) Log("RunXr: the runtime takes depth in no format of ours");
    GlEyeTargets targets;
    // Both eyes share one swapchain of two layers where the driver draws both in one pass
    // (GL_OVR_multiview2) and they are of one size; else each eye has its own.
    const bool arrayEyes =
        options.bothEyesInOnePass && configViews.size() == 2 &&
        epoxy_has_gl_extension("GL_OVR_multiview2") &&
        configViews[0].recommendedImageRectWidth == configViews[1].recommendedImageRectWidth &&
        configViews[0].recommendedImageRectHeight == configViews[1].recommendedImageRectHeight;
    targets.arrays = arrayEyes;
    // With shared images the loop below must run once. From here on the number of eye targets is 1
    // or 2, and code that works per eye has to map both eyes to target 0 in the shared case.
    if (arrayEyes) configViews.resize(1);
    // Target i, colour swapchain i and depth swapchain i are created in the same turn, and the
    // frame loop relies on these equal positions.
    for (const XrViewConfigurationView& configView : configViews) {
        XrSwapchainCreateInfo swapchainInfo{XR_TYPE_SWAPCHAIN_CREATE_INFO};
        swapchainInfo.usageFlags =
            XR_SWAPCHAIN_USAGE_COLOR_ATTACHMENT_BIT | XR_SWAPCHAIN_USAGE_TRANSFER_SRC_BIT;
        swapchainInfo.format = format;
        swapchainInfo.sampleCount = 1;
        swapchainInfo.width = configView.recommendedImageRectWidth;
        swapchainInfo.height = configView.recommendedImageRectHeight;
        swapchainInfo.faceCount = 1;
        swapchainInfo.arraySize = arrayEyes ? 2 : 1;
        swapchainInfo.mipCount = 1;
        XrSwapchain swapchain = XR_NULL_HANDLE;
        if (result = xrCreateSwapchain(xr.session, &swapchainInfo, &swapchain); XR_FAILED(result)) {
            error = Failed("xrCreateSwapchain", result);
            return kXrFailed;
        }
        // Stored at once, so that a return further down still destroys it.
        xr.swapchains.push_back(swapchain);
        EyeTarget& eye = targets.eyes.emplace_back();
        eye.width = static_cast<int>(swapchainInfo.width);
        eye.height = static_cast<int>(swapchainInfo.height);
        eye.colorFormat = static_cast<GLenum>(format);
        if (depthFormat != 0) eye.depthFormat = static_cast<GLenum>(depthFormat);
        uint32_t imageCount = 0;
        xrEnumerateSwapchainImages(swapchain, 0, &imageCount, nullptr);
        eye.images.assign(imageCount, {XR_TYPE_SWAPCHAIN_IMAGE_OPENGL_KHR});
        xrEnumerateSwapchainImages(
            swapchain, imageCount, &imageCount,
            reinterpret_cast<XrSwapchainImageBaseHeader*>(eye.images.data()));
        glGenFramebuffers(1, &eye.framebuffer);
        if (arrayEyes) glGenFramebuffers(1, &eye.readFramebuffer);
        // The creation info is reused with a new usage and format, which gives the depth images
        // the colour images' size and number of layers. The depth layer submitted later copies the
        // colour image's rectangle and layer index and depends on this.
        if (depthFormat != 0) {
            swapchainInfo.usageFlags = XR_SWAPCHAIN_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT;
            swapchainInfo.format = depthFormat;
            XrSwapchain depth = XR_NULL_HANDLE;
            if (result = xrCreateSwapchain(xr.session, &swapchainInfo, &depth); XR_FAILED(result)) {
                error = Failed("xrCreateSwapchain (depth)", result);
                return kXrFailed;
            }
            xr.depthSwapchains.push_back(depth);
            xrEnumerateSwapchainImages(depth, 0, &imageCount, nullptr);
            eye.depthImages.assign(imageCount, {XR_TYPE_SWAPCHAIN_IMAGE_OPENGL_KHR});
            xrEnumerateSwapchainImages(
                depth, imageCount, &imageCount,
                reinterpret_cast<XrSwapchainImageBaseHeader*>(eye.depthImages.data()));
            // No depth buffer of our own is made here, so eye.depth stays 0. The acquired depth
            // image is attached anew each frame.
            continue;
        }
        if (arrayEyes) {
            glGenTextures(1, &eye.depth);
            glBindTexture(GL_TEXTURE_2D_ARRAY, eye.depth);
            glTexStorage3D(GL_TEXTURE_2D_ARRAY, 1, GL_DEPTH_COMPONENT24, eye.width, eye.height, 2);
            glBindTexture(GL_TEXTURE_2D_ARRAY, 0);
            continue;
        }
        // One renderbuffer serves all images of the eye's chain, so it is attached once here. The
        // colour image changes from frame to frame and is attached in the loop.
        glGenRenderbuffers(1, &eye.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, eye.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, eye.width, eye.height);
        glBindFramebuffer(GL_FRAMEBUFFER, eye.framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, eye.depth);
    }
    const bool depthLayers = !xr.depthSwapchains.empty();
    Log(std::string("RunXr: ") +
        (depthLayers ? "each eye's depth goes to the runtime" : "no depth goes to the runtime"));

    // Opaque where the runtime offers it (a headset's own view); else what it offers first.
    uint32_t blendCount = 0;
    xrEnumerateEnvironmentBlendModes(xr.instance, system, kStereo, 0, &blendCount, nullptr);
    std::vector<XrEnvironmentBlendMode> blendModes(blendCount);
    xrEnumerateEnvironmentBlendModes(xr.instance, system, kStereo, blendCount, &blendCount,
                                     blendModes.data());
    XrEnvironmentBlendMode blendMode = XR_ENVIRONMENT_BLEND_MODE_OPAQUE;
    // If the runtime lists opaque anywhere, it is taken. If it lists just additive, for example,
    // then additive is used. An empty list, as after a failed call, leaves opaque.
    if (!blendModes.empty() &&
        std::find(blendModes.begin(), blendModes.end(), blendMode) == blendModes.end())
        blendMode = blendModes.front();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    Log("RunXr: eyes " + std::to_string(targets.eyes[0].width) + "x" +
        std::to_string(targets.eyes[0].height));

    XrControllers controllers;
    if (!controllers.Create(xr.instance, xr.session, enabled, reason)) {
        error = reason;
        return kXrFailed;
    }
    // Gets a copy of the colour swapchain list, so it is built after the swapchains. Being
    // declared after xr, it is destroyed while the session still exists.
    XrHeadset headset(xr.instance, xr.session, headsetExtensions, xr.swapchains);
    const ScopedVrRuntime seam(scene, &headset);
    GlRenderer renderer;
    if (!renderer.Initialise(options.fontPath, options.assetDir)) {
        error = "the renderer could not start";
        return kXrFailed;
    }
    // A headset's player hears through its headphones: sound is placed for both ears.
    DesktopAudio audio({options.assetDir, options.audioMix, DesktopAudio::Ears::Headphones});
    if (SceneObject* readout = scene.FindByName(kFrameRateReadout)) readout->SetActive(false);
    // Two-layer images without the programs for one pass are drawn a layer at a time.
    const bool bothEyesInOnePass = arrayEyes && renderer.BothEyesInOnePass();
    Log(std::string("RunXr: ") + (bothEyesInOnePass ? "both eyes in one pass (GL_OVR_multiview2)"
                                  : arrayEyes       ? "both eyes' layers, one pass each"
                                                    : "one pass an eye"));
    // The missile's screen is never drawn finer than an eye shows anything.
    renderer.SetTargetSizeLimit(targets.eyes[0].height);
    // Needs the renderer started and the eye sizes and formats settled. It stands before the loop
    // because the runtime can't ask for frames until the session has begun there.
    WarmUp(renderer, scene, targets.eyes[0], arrayEyes, bothEyesInOnePass);
    Mirror mirror(targets.eyes[0].width, targets.eyes[0].height);
    {
        // The mirror's first drawing too comes before the session's clock runs.
        mirror.Show(renderer, scene, MainCameraView(scene), window->Width(), window->Height());
        glFinish();
    }
    // The first frame's stats start here, with the screens its eyes show drawn.
    renderer.RenderOffscreen(scene);
    long long frameDraws = 0;
    long long drawnFrames = 0;
    FrameHold hold;
    double heldMsTotal = 0.0;

    // Where the seated head sits in the scene: the runtime's poses are taken from there.
    Camera* head = FindMainCamera(scene);
    // The camera's pose relative to its parent before any head tracking moves it. Both poses stay
    // at the identity when the scene has no main camera.
    GamePose seatInScene;
    GamePose parentInWorld;
    if (head != nullptr) {
        seatInScene = {head->transform().localPosition, head->transform().localRotation};
        if (const Transform* parent = head->transform().Parent())
            parentInWorld = {parent->GetPosition(), parent->GetRotation()};
    }
    // Computed once for the whole run, which assumes that the parent stays where it is. With no
    // rotation, a parent at height 1 and a camera 0.5 above it put the local space's origin at
    // height 1.5. The eyes and the pointer ray are placed with this pose.
    const GamePose sceneOfLocal = Compose(parentInWorld, seatInScene);

    XrRunReport report;
    report.eyeWidth = targets.eyes[0].width;
    report.eyeHeight = targets.eyes[0].height;
    report.bothEyesInOnePass = bothEyesInOnePass;
    XrLifecycle lifecycle;
    bool everRunning = false;
    // Declared outside the loop because an image that timed out stays acquired into the next
    // frame. With shared images, just the first entry is used.
    std::array<HeldImage, 2> colorHeld{};
    std::array<HeldImage, 2> depthHeld{};
    const auto started = WallClock::now();
    // Both the flag that an exit was asked for and the start of the kExitBound count.
    std::optional<WallClock::time_point> exitRequested;
    // 0 means that no frame has been timed yet, so the first step of the game falls back to the
    // display period.
    XrTime lastDisplayTime = 0;
    std::optional<GamePose> firstCamera;
    std::vector<unsigned char> lastLeftEye;
    double eyeMsTotal = 0.0;
    long long eyeRenders = 0;
    int status = kXrOk;

    // Later calls do nothing, so the time of the first request stands. OpenXR accepts an exit
    // request only for a running session. If it isn't running, the loop sees exitRequested and
    // leaves by itself.
    const auto requestExit = [&] {
        if (exitRequested) return;
        exitRequested = WallClock::now();
        if (lifecycle.Running()) xrRequestExitSession(xr.session);
    };

    // Each turn first drains the runtime's events, then the window's, and then handles at most one
    // frame. The order matters: a frame may be waited for only after the events have confirmed
    // that the session runs.
    while (!lifecycle.Exiting()) {
        XrEventDataBuffer event{XR_TYPE_EVENT_DATA_BUFFER};
        // An empty queue answers XR_EVENT_UNAVAILABLE, which is also a success code. The
        // comparison must be with XR_SUCCESS itself, or this loop would never end.
        while (xrPollEvent(xr.instance, &event) == XR_SUCCESS) {
            XrLifecycleStep step = XrLifecycleStep::Continue;
            switch (event.type) {
                case XR_TYPE_EVENT_DATA_SESSION_STATE_CHANGED: {
                    const auto& changed =
                        *reinterpret_cast<const XrEventDataSessionStateChanged*>(&event);
                    step = lifecycle.OnStateChanged(changed.state);
                    if (lifecycle.Focused()) report.reachedFocus = true;
                    break;
                }
                case XR_TYPE_EVENT_DATA_INSTANCE_LOSS_PENDING:
                    step = lifecycle.OnInstanceLossPending();
                    break;
                // Since the runtime has moved the origin of its own space, an offset from an
                // earlier recentre would be added on top of the new origin. Reset drops it for the
                // frames that follow.
                case XR_TYPE_EVENT_DATA_REFERENCE_SPACE_CHANGE_PENDING:
                    // The runtime recentred its space itself; the game's own correction goes.
                    headset.Seat().Reset();
                    ++report.runtimeRecentres;
                    Log("RunXr: the runtime recentred the seated space");
                    break;
                case XR_TYPE_EVENT_DATA_INTERACTION_PROFILE_CHANGED:
                    Log("RunXr: controllers " + controllers.CurrentProfiles());
                    break;
                case XR_TYPE_EVENT_DATA_DISPLAY_REFRESH_RATE_CHANGED_FB: {
                    const auto& changed =
                        *reinterpret_cast<const XrEventDataDisplayRefreshRateChangedFB*>(&event);
                    Log("RunXr: display refresh rate now " +
                        std::to_string(changed.toDisplayRefreshRate));
                    break;
                }
                default:
                    break;
            }
            // Done inside the event loop, so that the session has begun or ended before the next
            // queued event is looked at.
            if (step == XrLifecycleStep::BeginSession) {
                XrSessionBeginInfo begin{XR_TYPE_SESSION_BEGIN_INFO};
                begin.primaryViewConfigurationType = kStereo;
                if (result = xrBeginSession(xr.session, &begin); XR_FAILED(result)) {
                    error = Failed("xrBeginSession", result);
                    return kXrFailed;
                }
            } else if (step == XrLifecycleStep::EndSession) {
                xrEndSession(xr.session);
            }
            // xrPollEvent writes the type of the event it returns over the buffer's own. The type
            // has to be put back before the buffer can be passed in again.
            event = {XR_TYPE_EVENT_DATA_BUFFER};
        }
        if (lifecycle.Exiting()) break;

        // The window's events are drained even while the session isn't running, so closing the
        // mirror window works before the headset is ready.
        SDL_Event sdlEvent;
        while (SDL_PollEvent(&sdlEvent))
            if (sdlEvent.type == SDL_QUIT) requestExit();
        if (exitRequested &&
            (!lifecycle.Running() || WallClock::now() - *exitRequested > kExitBound))
            break;
        // A session that shows but is not yet given the input (another program's overlay, the
        // runtime's own menu) waits with the game standing still; one that never starts at all
        // is given up.
        if (lifecycle.Running()) everRunning = true;
        // Applies only to a session that has never run. Once it has, a pause in which the runtime
        // stops it may last longer than this bound.
        if (!everRunning && WallClock::now() - started > kFocusBound) {
            error = "the OpenXR session never started (last state " +
                    std::to_string(static_cast<int>(lifecycle.State())) + ")";
            status = kXrFailed;
            break;
        }
        // Frame calls are allowed only in a running session. The short sleep keeps this wait from
        // using a whole processor core while events are still polled about a hundred times a
        // second.
        if (!lifecycle.Running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }

        XrRunReport::Phases phases;
        auto phaseStart = WallClock::now();
        // Stores the time since the previous phase ended and starts the next one from the same
        // instant, so no time falls between phases. A frame that draws nothing skips the draw and
        // hold marks, and that time goes to submit.
        const auto endPhase = [&phaseStart](double& into) {
            const auto now = WallClock::now();
            into = Milliseconds(now - phaseStart);
            phaseStart = now;
        };
        XrFrameState frame{XR_TYPE_FRAME_STATE};
        XrFrameWaitInfo waitInfo{XR_TYPE_FRAME_WAIT_INFO};
        // Blocks until the runtime wants the next frame, and so sets the pace of the loop. It also
        // predicts when the frame will be shown, and the poses below are asked for that moment.
        if (result = xrWaitFrame(xr.session, &waitInfo, &frame); XR_FAILED(result)) {
            error = Failed("xrWaitFrame", result);
            status = kXrFailed;
            break;
        }
        // The runtime counts in nanoseconds and the game in seconds: 11,111,111 becomes about
        // 0.0111.
        const double period = static_cast<double>(frame.predictedDisplayPeriod) / 1e9;
        endPhase(phases.wait);
        const auto wokeAt = phaseStart;

        XrSpaceLocation headLocation{XR_TYPE_SPACE_LOCATION};
        // When the head can't be located or has no valid orientation, the camera keeps the pose of
        // the last good frame.
        if (XR_SUCCEEDED(
                xrLocateSpace(xr.view, xr.local, frame.predictedDisplayTime, &headLocation)) &&
            (headLocation.locationFlags & XR_SPACE_LOCATION_ORIENTATION_VALID_BIT) != 0 &&
            head != nullptr) {
            const GamePose raw = PoseOf(headLocation.pose);
            // SeatHead also remembers the raw pose, which a later Recenter is computed from, so
            // the head must go through it and not through Seat. The result is relative to the
            // camera's parent, since it is written to the local transform.
            const GamePose inScene = Compose(seatInScene, headset.Seat().SeatHead(raw));
            head->transform().localPosition = inScene.position;
            head->transform().localRotation = inScene.rotation;
            const GamePose camera{head->transform().GetPosition(), head->transform().GetRotation()};
            if (!firstCamera) firstCamera = camera;
            report.cameraTurnDegrees =
                std::max(report.cameraTurnDegrees, Turn(*firstCamera, camera));
        }

        bool lastFrame = false;
        // Without focus, or once an exit was requested, the game isn't stepped and the controllers
        // aren't read. Frames still go to the runtime, so the scene stays visible and standing
        // still.
        if (lifecycle.Focused() && !exitRequested) {
            const XrControllers::Frame input =
                controllers.Sync(xr.local, frame.predictedDisplayTime);
            // Comes before the scene's step, so the game sees the back button and the period of
            // this frame.
            headset.BeginFrame(input.backPressed, period);
            if (input.aim) {
                const Ray ray = AimRay(sceneOfLocal, headset.Seat(), *input.aim);
                scene.Pointer().SetRay(ray.origin, ray.direction);
                if (head != nullptr)
                    report.aimFromHeadMetres =
                        glm::distance(ray.origin, head->transform().GetPosition());
            }
            // The ray was set just above, so the click acts where the controller points now. What
            // is hovered is read before Click, which ties the pulse to the target at the moment of
            // the press. Both hands pressing in one frame count as one press.
            if (input.selectPressed[0] || input.selectPressed[1]) {
                ++report.triggerPresses;
                if (scene.Pointer().Hovered() != nullptr) headset.Pulse(HapticPulse::Press);
                scene.Pointer().Click();
            }
            if (options.perFrame) options.perFrame(scene);
            // The game moves by the time between two predicted display times, not by the time the
            // code took. The clamp turns a time that runs backwards into 0.
            double step =
                lastDisplayTime == 0
                    ? period
                    : static_cast<double>(frame.predictedDisplayTime - lastDisplayTime) / 1e9;
            step = std::clamp(step, 0.0, kLongestStep);
            // A faster clock takes whole steps of the usual length, not longer ones.
            const int steps = std::max(1, static_cast<int>(std::ceil(options.timeScale)));
            // A time scale of 2.5 with a step of 0.01 s runs 3 steps of about 0.0083 s. A scale of
            // 0.5 runs 1 step of 0.005 s. The steps add up to the scaled time in both cases.
            for (int i = 0; i < steps; ++i) scene.Step(step * options.timeScale / steps);
            audio.Update(scene);
            // Taken after the steps, so pulses that the game queued during this frame are played
            // in it and don't wait for the next.
            for (HapticPulse pulse : headset.TakePulses()) {
                controllers.Play(pulse);
                ++report.pulses;
            }
            ++report.frames;
            // A frame limit of 0 means no limit. The last frame is still drawn and submitted, and
            // the exit is requested at the end of the turn.
            lastFrame = (options.frames > 0 && report.frames >= options.frames) ||
                        scene.QuitRequested() || headset.QuitRequested();
        } else {
            // Clears the back button, so a press from the last focused frame isn't seen again when
            // the game resumes.
            headset.BeginFrame(false, period);
        }
        // Updated on unfocused frames as well. After a pause, the next step therefore spans one
        // frame and not the whole pause.
        lastDisplayTime = frame.predictedDisplayTime;
        endPhase(phases.step);

        // The game has stepped between the wait and the frame's begin: what follows is drawing
        // only, so the runtime's frame span holds no simulation.
        XrFrameBeginInfo beginInfo{XR_TYPE_FRAME_BEGIN_INFO};
        if (result = xrBeginFrame(xr.session, &beginInfo); XR_FAILED(result)) {
            error = Failed("xrBeginFrame", result);
            status = kXrFailed;
            break;
        }

        XrViewState viewState{XR_TYPE_VIEW_STATE};
        // The eyes are located in the local space for the same display time as the head, so the
        // camera and the eyes describe the same moment.
        XrViewLocateInfo locateInfo{XR_TYPE_VIEW_LOCATE_INFO};
        locateInfo.viewConfigurationType = kStereo;
        locateInfo.displayTime = frame.predictedDisplayTime;
        locateInfo.space = xr.local;
        std::array<XrView, 2> views{XrView{XR_TYPE_VIEW}, XrView{XR_TYPE_VIEW}};
        uint32_t located = 0;
        const bool viewsValid =
            XR_SUCCEEDED(
                xrLocateViews(xr.session, &locateInfo, &viewState, 2, &located, views.data())) &&
            located == 2 && (viewState.viewStateFlags & XR_VIEW_STATE_ORIENTATION_VALID_BIT) != 0;

        // The layer, its views and the depth infos point at one another, so they are declared
        // outside the drawing block and stay alive until xrEndFrame has read them.
        std::array<XrCompositionLayerProjectionView, 2> layerViews{};
        std::array<XrCompositionLayerDepthInfoKHR, 2> depthInfos{};
        XrCompositionLayerProjection layer{XR_TYPE_COMPOSITION_LAYER_PROJECTION};
        const XrCompositionLayerBaseHeader* layers[] = {
            reinterpret_cast<const XrCompositionLayerBaseHeader*>(&layer)};
        // When the runtime wants no picture, or the eyes couldn't be located, the frame is still
        // ended, only without layers. A frame that was begun has to be ended in any case.
        bool render = frame.shouldRender == XR_TRUE && viewsValid;
        std::array<EyeView, 2> eyes;
        const bool readBack = lastFrame && (options.report || !options.screenshotPath.empty());
        if (render) {
            // The screens were drawn after the last frame; one that came into view since has
            // no image yet.
            renderer.RenderNewScreens(scene);
            const Camera* main = FindMainCamera(scene);
            // The seated poses are for drawing into the scene. The raw poses in views are left as
            // they are, because the layer must hand them back in the runtime's own space.
            for (size_t e = 0; e < 2; ++e) {
                const GamePose eyePose =
                    Compose(sceneOfLocal, headset.Seat().Seat(PoseOf(views[e].pose)));
                const EyeTarget& target = targets.eyes[arrayEyes ? 0 : e];
                eyes[e].framebuffer = target.framebuffer;
                eyes[e].width = target.width;
                eyes[e].height = target.height;
                eyes[e].position = eyePose.position;
                eyes[e].rotation = eyePose.rotation;
                eyes[e].angleLeft = views[e].fov.angleLeft;
                eyes[e].angleRight = views[e].fov.angleRight;
                eyes[e].angleUp = views[e].fov.angleUp;
                eyes[e].angleDown = views[e].fov.angleDown;
            }
            // One pass draws into one swapchain: both eyes' layers of the shared one, or an
            // eye's own.
            const size_t passes = arrayEyes ? 1 : 2;
            // Each turn acquires, draws and releases one swapchain image. With one image per eye,
            // i is the eye. With shared images the single turn draws both eyes.
            for (size_t i = 0; i < passes && render; ++i) {
                const auto eyeStart = WallClock::now();
                EyeTarget& target = targets.eyes[i];
                // An image the runtime still holds skips this frame's layer: nothing is drawn
                // into an image that was not handed over.
                const ImageWait color =
                    AcquireAndWait(xr.swapchains[i], colorHeld[i], kImageWait, error);
                const ImageWait depth =
                    depthLayers && color == ImageWait::Ready
                        ? AcquireAndWait(xr.depthSwapchains[i], depthHeld[i], kImageWait, error)
                        : ImageWait::Ready;
                if (color == ImageWait::Failed || depth == ImageWait::Failed) {
                    status = kXrFailed;
                    break;
                }
                // The image stays marked as acquired and is waited for again on the next frame.
                // Clearing render also skips filling in the layer, the hold and the mirror for
                // this frame.
                if (color == ImageWait::NotYet || depth == ImageWait::NotYet) {
                    Log("RunXr: a swapchain image was not handed over in time; the frame is "
                        "submitted without its layer");
                    render = false;
                    break;
                }
                const GLuint colorImage = target.images[colorHeld[i].index].image;
                const GLuint depthImage =
                    depthLayers ? target.depthImages[depthHeld[i].index].image : target.depth;
                glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
                if (!arrayEyes) {
                    // The runtime hands out a different image from frame to frame, so the
                    // attachment is renewed each time. A depth renderbuffer of our own is already
                    // attached and needs nothing here.
                    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D,
                                           colorImage, 0);
                    if (depthLayers)
                        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D,
                                               depthImage, 0);
                    renderer.RenderEye(scene, eyes[i]);
                } else if (bothEyesInOnePass) {
                    // Views 0 and 1 write to layers 0 and 1, which is why the left eye is passed
                    // first to RenderEyes and why the layer index submitted below equals the eye's
                    // number.
                    glFramebufferTextureMultiviewOVR(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0,
                                                     colorImage, 0, 0, 2);
                    glFramebufferTextureMultiviewOVR(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT,
                                                     depthImage, 0, 0, 2);
                    renderer.RenderEyes(scene, eyes[0], eyes[1]);
                } else {
                    // The framebuffer is bound again for the second eye, so the attachments below
                    // go to it whatever RenderEye left bound.
                    for (int e = 0; e < 2; ++e) {
                        glBindFramebuffer(GL_FRAMEBUFFER, target.framebuffer);
                        glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, colorImage,
                                                  0, e);
                        glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, depthImage,
                                                  0, e);
                        renderer.RenderEye(scene, eyes[e]);
                    }
                }
                // On the last frame of a measured run, each eye this pass drew, read from a
                // framebuffer of that eye's layer alone.
                for (size_t e = arrayEyes ? 0 : i; readBack && e < (arrayEyes ? 2 : i + 1); ++e) {
                    GLuint drawn = target.framebuffer;
                    if (arrayEyes) {
                        glBindFramebuffer(GL_FRAMEBUFFER, target.readFramebuffer);
                        glFramebufferTextureLayer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, colorImage,
                                                  0, static_cast<GLint>(e));
                        drawn = target.readFramebuffer;
                    }
                    // The pixels must be read before the image is released, since after that it
                    // belongs to the runtime again.
                    std::vector<unsigned char> pixels =
                        renderer.ReadPixels(target.width, target.height, drawn);
                    const double share =
                        main != nullptr ? DrawnShare(pixels, main->clearColor) : 0.0;
                    (e == 0 ? report.leftEyeDrawn : report.rightEyeDrawn) = share;
                    if (e == 0) lastLeftEye = std::move(pixels);
                }
                glBindFramebuffer(GL_FRAMEBUFFER, 0);
                // The colour image is released first, then the depth image. Both must be back with
                // the runtime before xrEndFrame refers to their swapchains.
                if (!Release(xr.swapchains[i], colorHeld[i], error) ||
                    (depthLayers && !Release(xr.depthSwapchains[i], depthHeld[i], error))) {
                    status = kXrFailed;
                    break;
                }
                // Covers the wait for the image as well as the drawing calls. A pass over shared
                // images counts as two eyes, so 8 ms for such a pass averages to 4 ms per eye.
                eyeMsTotal += Milliseconds(WallClock::now() - eyeStart);
                eyeRenders += arrayEyes ? 2 : 1;
            }
            if (status == kXrOk && render) {
                report.lastFrameDraws = renderer.StereoDraws();
                frameDraws += report.lastFrameDraws;
                ++drawnFrames;
                report.drawsPerFrame = static_cast<double>(frameDraws) / drawnFrames;
            }
            // Describes to the runtime what was drawn. A shared swapchain appears in both views
            // and is told apart by the layer index. With separate swapchains the index is 0 in
            // both.
            for (size_t e = 0; e < 2 && render; ++e) {
                const size_t chain = arrayEyes ? 0 : e;
                const EyeTarget& target = targets.eyes[chain];
                layerViews[e] = {XR_TYPE_COMPOSITION_LAYER_PROJECTION_VIEW};
                // The raw pose is sent and not the seated one, because layer.space is the local
                // space. Sending the seated pose would make the runtime shift the picture after a
                // recentre.
                layerViews[e].pose = views[e].pose;
                layerViews[e].fov = views[e].fov;
                layerViews[e].subImage.swapchain = xr.swapchains[chain];
                layerViews[e].subImage.imageRect = {{0, 0}, {target.width, target.height}};
                layerViews[e].subImage.imageArrayIndex = arrayEyes ? static_cast<uint32_t>(e) : 0;
                if (depthLayers && main != nullptr) {
                    depthInfos[e] = {XR_TYPE_COMPOSITION_LAYER_DEPTH_INFO_KHR};
                    // Copies the rectangle and the layer index from the colour image, then swaps
                    // in the depth swapchain. The depth range and the camera's clip distances let
                    // the runtime turn stored depth back into distance.
                    depthInfos[e].subImage = layerViews[e].subImage;
                    depthInfos[e].subImage.swapchain = xr.depthSwapchains[chain];
                    depthInfos[e].minDepth = 0.0f;
                    depthInfos[e].maxDepth = 1.0f;
                    depthInfos[e].nearZ = main->nearClip;
                    depthInfos[e].farZ = main->farClip;
                    layerViews[e].next = &depthInfos[e];
                }
            }
            // A failure inside the pass loop leaves only that loop. This second test leaves the
            // frame loop, so no layer with an undrawn eye is submitted.
            if (status != kXrOk) break;
            // The frame's drawing ends when the GPU is done with it: that is what the hold
            // below measures.
            glFinish();
            endPhase(phases.draw);
            layer.space = xr.local;
            layer.viewCount = 2;
            layer.views = layerViews.data();
        }
        if (render) {
            // Held to the frame length the runtime can plan for.
            const double work = Milliseconds(WallClock::now() - wokeAt);
            const double submitAt = hold.Submission(work, period * 1000.0);
            // The target time is counted from the moment when xrWaitFrame returned. If it has
            // already passed, sleep_until returns at once and the frame goes out without delay.
            std::this_thread::sleep_until(wokeAt +
                                          std::chrono::duration_cast<WallClock::duration>(
                                              std::chrono::duration<double, std::milli>(submitAt)));
            endPhase(phases.hold);
        }
        // The display time must be the one predicted for this frame. Without a picture, the layer
        // count is 0 and the pointer is null.
        XrFrameEndInfo endInfo{XR_TYPE_FRAME_END_INFO};
        endInfo.displayTime = frame.predictedDisplayTime;
        endInfo.environmentBlendMode = blendMode;
        endInfo.layerCount = render ? 1 : 0;
        endInfo.layers = render ? layers : nullptr;
        if (result = xrEndFrame(xr.session, &endInfo); XR_FAILED(result)) {
            error = Failed("xrEndFrame", result);
            status = kXrFailed;
            break;
        }
        // Counts frames without a layer and frames drawn while the game stood still, so it can be
        // higher than report.frames.
        ++report.submitted;
        endPhase(phases.submit);
        // This work comes after xrEndFrame, so it doesn't delay the picture in the headset. The
        // mirror reuses the left eye's view and is left as it was when the frame drew nothing.
        if (render) {
            // What the next frame's eyes show on the scene's screens, drawn while the runtime
            // waits for its moment to wake the game.
            renderer.RenderOffscreen(scene);
            mirror.Show(renderer, scene, eyes[0], window->Width(), window->Height());
            window->SwapBuffers();
        }
        endPhase(phases.mirror);
        heldMsTotal += phases.hold;
        if (phases.Own() > report.slowest.Own()) report.slowest = phases;
        // The period is in seconds and the phases are in milliseconds, hence the factor of 1000.
        if (phases.Own() > period * 1000.0) ++report.overrunFrames;
        // Asked for after the frame has been ended. The loop then goes on submitting frames until
        // the runtime stops the session or kExitBound passes. The game doesn't step in that time,
        // so report.frames keeps its count.
        if (lastFrame) requestExit();
    }

    // A run that ended before its first picture or first submission has nothing to divide by, and
    // the averages keep their initial values.
    if (eyeRenders > 0) report.eyeMs = eyeMsTotal / static_cast<double>(eyeRenders);
    if (report.submitted > 0) report.heldMs = heldMsTotal / static_cast<double>(report.submitted);
    Log("RunXr: " + std::to_string(report.frames) + " frames of the game, " +
        std::to_string(report.submitted) + " submitted, " + std::to_string(report.eyeMs) +
        " ms per eye, " + std::to_string(report.drawsPerFrame) + " draws per stereo frame, " +
        std::to_string(report.heldMs) + " ms held before submission");
    const XrRunReport::Phases& slow = report.slowest;
    char phasesLine[256];
    std::snprintf(phasesLine, sizeof phasesLine,
                  "RunXr: %d frames took longer than the display's period; the slowest took "
                  "%.1f ms (the game's step %.1f, drawing %.1f, submission %.1f, the mirror "
                  "%.1f; then the runtime's wait %.1f)",
                  report.overrunFrames, slow.Own(), slow.step, slow.draw, slow.submit,
                  slow.mirror, slow.wait);
    Log(phasesLine);
    // Also written when the frame loop ended with a failure, so the report then covers the frames
    // up to that point.
    if (options.report != nullptr) *options.report = report;
    // The left eye's pixels are read only on a last frame that was really drawn. A run ended by
    // closing the window, or one whose last frame had no picture, has none, and asking for a
    // screenshot then fails the run.
    if (status == kXrOk && !options.screenshotPath.empty()) {
        if (lastLeftEye.empty() || !WritePng(options.screenshotPath, targets.eyes[0].width,
                                             targets.eyes[0].height, lastLeftEye)) {
            error = "no image of the left eye to write to " + options.screenshotPath;
            return kXrFailed;
        }
        Log("RunXr: wrote " + options.screenshotPath);
    }
    return status;
}

}  // namespace salvo
