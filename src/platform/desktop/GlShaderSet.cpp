// SPDX-FileCopyrightText: 2026 The Salvo developers <dev@salvo-game.org>
// SPDX-License-Identifier: Apache-2.0

#include "platform/desktop/GlShaderSet.h"

#include <array>
#include <string>
#include <vector>

#include "platform/desktop/GlApi.h"

namespace salvo {
namespace {

// What is the same for every draw of a view, uploaded once per view (GlViewBlock's layout).
constexpr const char* kViewBlock = R"(layout(std140) uniform View {
    mat4 uViewProjection[2];
    vec4 uCameraPosition[2];
    vec4 uLightDirection;
    vec4 uLightColor;
    vec4 uAmbient;
    vec4 uFog;
    vec4 uTime;
};
)";

// Each program is built for one view, or for both eyes in one pass (GL_OVR_multiview2), where
// the vertex stage picks its eye's matrix and position by gl_ViewID_OVR. The rest is the same.
constexpr const char* kOneView = "#define VIEW 0\n";
// GLSL wants an extension directive ahead of any ordinary statement, so Compile puts this text
// before the precision lines and the view block. VIEW becomes 0 or 1 and picks the matrix and
// camera position of the eye being drawn.
constexpr const char* kBothEyes =
    "#extension GL_OVR_multiview2 : require\nlayout(num_views = 2) in;\n"
    "#define VIEW int(gl_ViewID_OVR)\n";

// Meshes are drawn instanced: each instance brings its transform and its material's look.
constexpr const char* kMeshVertex = R"(layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec3 aColor;
layout(location = 4) in vec4 aModel0;
layout(location = 5) in vec4 aModel1;
layout(location = 6) in vec4 aModel2;
layout(location = 7) in vec4 aModel3;
layout(location = 8) in vec4 aTint;
layout(location = 9) in vec4 aEmissionMode;
layout(location = 10) in vec4 aFlags;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec3 vColor;
flat out vec4 vTint;
flat out vec4 vEmissionMode;
flat out vec4 vFlags;
flat out vec3 vCamera;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    vec4 world = model * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(transpose(inverse(model))) * aNormal;
    vUv = aUv;
    vColor = aColor;
    vTint = aTint;
    vEmissionMode = aEmissionMode;
    vFlags = aFlags;
    vCamera = uCameraPosition[VIEW].xyz;
    gl_Position = uViewProjection[VIEW] * world;
}
)";

// MODE is a SurfaceMode number set by LinkMeshes: 0 is lit, 1 keeps its plain colour and takes no
// haze, 2 adds ripples to the lighting, 3 takes brightness and alpha from the wave pattern.
// Emission is added before the haze, so distance dims it too. vFlags.y turns the texture on;
// vFlags.x darkens a diagonal cross around the middle of the uv square. At p = (0.3, 0.25), bar is
// 0.05 and the larger side 0.3, so that pixel keeps a fifth of its colour.
constexpr const char* kMeshFragment = R"(in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec3 vColor;
flat in vec4 vTint;
flat in vec4 vEmissionMode;
flat in vec4 vFlags;
flat in vec3 vCamera;
uniform sampler2D uTexture;
out vec4 fragColor;

float causticPattern(vec2 p, float t) {
    float a = sin(p.x * 3.1 + t * 0.9) + sin(p.y * 2.7 - t * 0.7);
    float b = sin((p.x + p.y) * 2.3 + t * 1.3) + sin((p.x - p.y) * 3.7 - t * 1.1);
    return pow(clamp(1.0 - abs(a + b) * 0.35, 0.0, 1.0), 4.0);
}

void main() {
    vec4 base = vTint * vec4(vColor, 1.0);
    if (vFlags.y > 0.5) base *= texture(uTexture, vUv);
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 rgb = base.rgb;
    float alpha = base.a;
    vec3 light = -uLightDirection.xyz;
#if MODE == 0
    float diffuse = max(dot(n, light), 0.0);
    rgb = base.rgb * (uAmbient.rgb + uLightColor.rgb * diffuse);
#elif MODE == 2
    float t = uTime.x;
    float ripple = 0.5 + 0.5 * sin(vWorld.x * 1.7 + t * 0.8) * sin(vWorld.z * 1.3 - t * 0.6);
    float diffuse = max(dot(n, light), 0.0);
    rgb = base.rgb * (uAmbient.rgb + uLightColor.rgb * diffuse) + vec3(0.08, 0.12, 0.14) * ripple;
#elif MODE == 3
    float caustic = causticPattern(vWorld.xz, uTime.x);
    rgb = base.rgb * (0.3 + 1.2 * caustic);
    alpha = base.a * caustic;
#endif
    rgb += vEmissionMode.rgb;
    if (vFlags.x > 0.5) {
        vec2 p = vUv - 0.5;
        float bar = min(abs(p.x - p.y), abs(p.x + p.y));
        if (bar < 0.09 && max(abs(p.x), abs(p.y)) < 0.38) rgb *= 0.2;
    }
#if MODE != 1
    {
        // Underwater haze: far things sink into the water colour.
        float distance = length(vWorld - vCamera);
        float fog = 1.0 - exp(-uFog.a * distance);
        rgb = mix(rgb, uFog.rgb, clamp(fog, 0.0, 1.0));
    }
#endif
    fragColor = vec4(rgb, alpha);
}
)";

// Text, lines and particles: vertices already in the world, each with its colour and its mode
// (SpriteMode), so one draw takes any mix of them.
constexpr const char* kSpriteVertex = R"(layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aMode;
out vec2 vUv;
out vec4 vColor;
flat out int vMode;
void main() {
    vUv = aUv;
    vColor = aColor;
    vMode = int(aMode + 0.5);
    gl_Position = uViewProjection[VIEW] * vec4(aPosition, 1.0);
}
)";

// Mode 0 passes the vertex colour through, mode 1 takes its coverage from the red channel of the
// texture, and mode 2 fades towards a circle's rim. At uv (0.75, 0.5) r is 0.5, so alpha is
// multiplied by 0.75. Discarded pixels write no depth either.
constexpr const char* kSpriteFragment = R"(in vec2 vUv;
in vec4 vColor;
flat in int vMode;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 c = vColor;
    if (vMode == 1) {
        c.a *= texture(uTexture, vUv).r;
    } else if (vMode == 2) {
        float r = length(vUv - vec2(0.5)) * 2.0;
        c.a *= clamp(1.0 - r * r, 0.0, 1.0);
    }
    if (c.a <= 0.002) discard;
    fragColor = c;
}
)";

// Returns the shader's id, which the caller must delete, or 0 with the driver's log in error.
unsigned Compile(GLenum type, const char* views, const std::string& defines, const char* source,
                 std::string& error) {
    const GLuint shader = glCreateShader(type);
    // The pieces are joined with nothing between them, so each directive must bring its own
    // newline. The order matters: version first, then extension, then the defines that the source
    // tests.
    const char* parts[] = {kGlslVersion,   views,      defines.c_str(),
                           kGlslPrecision, kViewBlock, source};
    glShaderSource(shader, 6, parts, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The extra byte keeps the log a terminated string even when the driver reports a length of 0.
    std::vector<char> log(static_cast<std::size_t>(length) + 1, '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    error = std::string("shader compile failed: ") + log.data();
    glDeleteShader(shader);
    return 0;
}

// Compiles both stages and joins them into program. The id is stored before linking, so after a
// failed link it stays set and the destructor of GlShaderSet still deletes it.
bool Link(GlProgram& program, const char* vertex, const char* fragment, bool bothEyes,
          const std::string& defines, std::string& error) {
    const unsigned vs =
        Compile(GL_VERTEX_SHADER, bothEyes ? kBothEyes : kOneView, defines, vertex, error);
    if (vs == 0) return false;
    // The fragment stage is built with the one-view text even for both eyes: it never uses VIEW,
    // as the vertex stage hands it the right camera position in vCamera.
    const unsigned fs = Compile(GL_FRAGMENT_SHADER, kOneView, defines, fragment, error);
    if (fs == 0) {
        glDeleteShader(vs);
        return false;
    }
    program.id = glCreateProgram();
    glAttachShader(program.id, vs);
    glAttachShader(program.id, fs);
    glLinkProgram(program.id);
    // GL keeps attached shaders alive until their program is deleted, so these calls only give up
    // our own hold on them.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = GL_FALSE;
    glGetProgramiv(program.id, GL_LINK_STATUS, &ok);
    if (ok != GL_TRUE) {
        char log[1024] = {};
        glGetProgramInfoLog(program.id, sizeof log, nullptr, log);
        error = std::string("program link failed: ") + log;
        return false;
    }
    // Fixed for the program's life: the view block's binding and the one texture unit.
    glUniformBlockBinding(program.id, glGetUniformBlockIndex(program.id, "View"),
                          kViewBlockBinding);
    // glUniform1i acts on the current program, so it has to be bound first. Afterwards no program
    // is bound, whatever was bound before.
    glUseProgram(program.id);
    glUniform1i(glGetUniformLocation(program.id, "uTexture"), 0);
    glUseProgram(0);
    return true;
}

// A mesh program per surface mode: a software rasteriser runs every branch of a shader for every
// pixel, so the water's and the caustics' waves would cost every surface what they cost those.
bool LinkMeshes(std::array<GlProgram, kSurfaceModes>& programs, bool bothEyes, std::string& error) {
    // The array index is the MODE number: programs[2] is compiled with "#define MODE 2", which is
    // SurfaceMode::Water. A new mode needs its enum value, kSurfaceModes and the shader's branches
    // changed together.
    for (std::size_t mode = 0; mode < programs.size(); ++mode)
        if (!Link(programs[mode], kMeshVertex, kMeshFragment, bothEyes,
                  "#define MODE " + std::to_string(mode) + "\n", error))
            return false;
    return true;
}

}  // namespace

// An id of 0 marks a program that was never created, so a set that is empty or built only in part
// is cleaned up as well. The GL context must still be current here.
GlShaderSet::~GlShaderSet() {
    for (const auto* programs : {&mesh, &meshBothEyes})
        for (const GlProgram& program : *programs)
            if (program.id != 0) glDeleteProgram(program.id);
    for (const GlProgram* program : {&sprite, &spriteBothEyes})
        if (program->id != 0) glDeleteProgram(program->id);
}

// Stops at the first failure; programs linked until then stay in their fields for the destructor.
// Ids are overwritten without deleting older ones, so call it once per set.
bool GlShaderSet::Build(std::string& error) {
    return LinkMeshes(mesh, false, error) &&
           Link(sprite, kSpriteVertex, kSpriteFragment, false, "", error);
}

// Fills its own fields, so a failure here leaves the programs from Build usable.
bool GlShaderSet::BuildBothEyes(std::string& error) {
    return LinkMeshes(meshBothEyes, true, error) &&
           Link(spriteBothEyes, kSpriteVertex, kSpriteFragment, true, "", error);
}

// Names must match exactly, including case; any other name is drawn as Lit.
SurfaceMode SurfaceModeOf(const std::string& shaderName) {
    if (shaderName == "Unlit" || shaderName == "Sprites/Default") return SurfaceMode::Unlit;
    if (shaderName == "Water") return SurfaceMode::Water;
    if (shaderName == "Caustics") return SurfaceMode::Caustics;
    return SurfaceMode::Lit;
}

}  // namespace salvo
