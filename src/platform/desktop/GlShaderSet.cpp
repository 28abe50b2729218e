/*
 * Builds two OpenGL programs, one for meshes and one for sprites, from the GLSL text held here,
 * and turns a material's shader name into a mode of the mesh program. Build calls Link once per
 * program; Link compiles the vertex stage, then the fragment stage, links them and looks up one
 * shared list of uniform names. Failures come back as false with the GL log in error. Build and
 * the destructor both need a current GL context. The numbers compared with uMode in the shaders
 * must stay equal to the SurfaceMode and SpriteMode values.
 */
#include "platform/desktop/GlShaderSet.h"

#include <vector>

#include "platform/desktop/GlApi.h"

namespace salvo {
namespace {

// Vertex buffers for meshes must use these attribute locations. The inverse transpose keeps
// normals perpendicular under uneven scale: with scale (2,1,1), normal (1,1,0) becomes (0.5,1,0),
// and the fragment stage restores unit length.
constexpr const char* kMeshVertex = R"(layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec3 aColor;
uniform mat4 uModel;
uniform mat4 uViewProjection;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec3 vColor;
void main() {
    vec4 world = uModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = mat3(transpose(inverse(uModel))) * aNormal;
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * world;
}
)";

// Light is applied as dot(n, -uLightDirection), so the direction runs from the light to the
// surface and has to be of unit length. Emission is added before the cross mark and the haze, so
// both act on it too. At uv (0.7,0.7) the cross has bar 0 and extent 0.2, so the pixel is
// darkened. Haze with density 0.02 at distance 50 is 1 - exp(-1), about 0.63.
constexpr const char* kMeshFragment = R"(in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec3 vColor;
uniform int uMode;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform bool uCrossMark;
uniform sampler2D uTexture;
uniform bool uUseTexture;
uniform float uTime;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
uniform vec3 uCameraPosition;
uniform vec3 uFogColor;
uniform float uFogDensity;
out vec4 fragColor;

float causticPattern(vec2 p, float t) {
    float a = sin(p.x * 3.1 + t * 0.9) + sin(p.y * 2.7 - t * 0.7);
    float b = sin((p.x + p.y) * 2.3 + t * 1.3) + sin((p.x - p.y) * 3.7 - t * 1.1);
    return pow(clamp(1.0 - abs(a + b) * 0.35, 0.0, 1.0), 4.0);
}

void main() {
    vec4 base = uColor * vec4(vColor, 1.0);
    if (uUseTexture) base *= texture(uTexture, vUv);
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 rgb = base.rgb;
    float alpha = base.a;
    if (uMode == 0) {
        float diffuse = max(dot(n, -uLightDirection), 0.0);
        rgb = base.rgb * (uAmbient + uLightColor * diffuse);
    } else if (uMode == 2) {
        float ripple = 0.5 + 0.5 * sin(vWorld.x * 1.7 + uTime * 0.8) * sin(vWorld.z * 1.3 - uTime * 0.6);
        float diffuse = max(dot(n, -uLightDirection), 0.0);
        rgb = base.rgb * (uAmbient + uLightColor * diffuse) + vec3(0.08, 0.12, 0.14) * ripple;
    } else if (uMode == 3) {
        float light = causticPattern(vWorld.xz, uTime);
        rgb = base.rgb * (0.3 + 1.2 * light);
        alpha = base.a * light;
    }
    rgb += uEmission;
    if (uCrossMark) {
        vec2 p = vUv - 0.5;
        float bar = min(abs(p.x - p.y), abs(p.x + p.y));
        if (bar < 0.09 && max(abs(p.x), abs(p.y)) < 0.38) rgb *= 0.2;
    }
    if (uMode != 1) {
        // Underwater haze: far things sink into the water colour.
        float distance = length(vWorld - uCameraPosition);
        float fog = 1.0 - exp(-uFogDensity * distance);
        rgb = mix(rgb, uFogColor, clamp(fog, 0.0, 1.0));
    }
    fragColor = vec4(rgb, alpha);
}
)";

// Locations 1 and 2 differ from the mesh layout: uv comes second, and the colour carries alpha.
constexpr const char* kSpriteVertex = R"(layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * uModel * vec4(aPosition, 1.0);
}
)";

// Glyphs take their coverage from the red channel, which is the one the font atlas fills.
// Particles need no texture: at uv (0.75,0.5) r is 0.5 and alpha is scaled by 0.75, reaching 0 at
// the edge. Discarding near-transparent pixels also keeps them out of the depth buffer.
constexpr const char* kSpriteFragment = R"(in vec2 vUv;
in vec4 vColor;
uniform int uMode;
uniform vec4 uColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    vec4 c = vColor * uColor;
    if (uMode == 1) {
        c.a *= texture(uTexture, vUv).r;
    } else if (uMode == 2) {
        float r = length(vUv - vec2(0.5)) * 2.0;
        c.a *= clamp(1.0 - r * r, 0.0, 1.0);
    }
    if (c.a <= 0.002) discard;
    fragColor = c;
}
)";

// Returns the shader, owned by the caller, or 0 on failure; GL does not use 0 as a shader name.
unsigned Compile(GLenum type, const char* source, std::string& error) {
    const GLuint shader = glCreateShader(type);
    // GL joins the two strings in this order, so the shared header precedes the shader's own
    // declarations.
    const char* parts[] = {kGlslHeader, source};
    glShaderSource(shader, 2, parts, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == GL_TRUE) return shader;
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The extra zero byte keeps the text terminated even when GL reports a log length of 0.
    std::vector<char> log(static_cast<std::size_t>(length) + 1, '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    error = std::string("shader compile failed: ") + log.data();
    glDeleteShader(shader);
    return 0;
}

bool Link(GlProgram& program, const char* vertex, const char* fragment, std::string& error) {
    const unsigned vs = Compile(GL_VERTEX_SHADER, vertex, error);
    if (vs == 0) return false;
    const unsigned fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
    if (fs == 0) {
        glDeleteShader(vs);
        return false;
    }
    // The id is stored before the link is checked, so after a failed link the program still
    // belongs to GlShaderSet, whose destructor deletes it.
    program.id = glCreateProgram();
    glAttachShader(program.id, vs);
    glAttachShader(program.id, fs);
    glLinkProgram(program.id);
    // Attached shaders are only marked for deletion here and go away together with the program.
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
    // A name the program doesn't use yields -1, as uEmission does for sprites; GL ignores uniform
    // writes to location -1.
    const auto at = [&](const char* name) { return glGetUniformLocation(program.id, name); };
    program.model = at("uModel");
    program.viewProjection = at("uViewProjection");
    program.mode = at("uMode");
    program.color = at("uColor");
    program.emission = at("uEmission");
    program.crossMark = at("uCrossMark");
    program.texture = at("uTexture");
    program.useTexture = at("uUseTexture");
    program.time = at("uTime");
    program.lightDirection = at("uLightDirection");
    program.lightColor = at("uLightColor");
    program.ambient = at("uAmbient");
    program.cameraPosition = at("uCameraPosition");
    program.fogColor = at("uFogColor");
    program.fogDensity = at("uFogDensity");
    return true;
}

}  // namespace

GlShaderSet::~GlShaderSet() {
    if (mesh.id != 0) glDeleteProgram(mesh.id);
    if (sprite.id != 0) glDeleteProgram(sprite.id);
}

// A mesh failure skips the sprite program, so error keeps the first message.
bool GlShaderSet::Build(std::string& error) {
    return Link(mesh, kMeshVertex, kMeshFragment, error) &&
           Link(sprite, kSpriteVertex, kSpriteFragment, error);
}

// Names must match exactly, including case: "water" falls through to Lit, like other unknown
// names.
SurfaceMode SurfaceModeOf(const std::string& shaderName) {
    if (shaderName == "Unlit" || shaderName == "Sprites/Default") return SurfaceMode::Unlit;
    if (shaderName == "Water") return SurfaceMode::Water;
    if (shaderName == "Caustics") return SurfaceMode::Caustics;
    return SurfaceMode::Lit;
}

}  // namespace salvo
