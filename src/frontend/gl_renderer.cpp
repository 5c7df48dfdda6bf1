// The OpenGL renderer: see gl_renderer.h.
#include "frontend/gl_renderer.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <stdexcept>

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/device.h"
#include "engine/game_object.h"
#include "engine/log.h"
#include "engine/render/image_effects.h"
#include "engine/render/material.h"
#include "engine/render/render_settings.h"
#include "engine/render/renderers.h"
#include "engine/render/shaders.h"
#include "engine/render/visibility.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "frontend/gl_shaders.h"
#include "frontend/mesh_data.h"

namespace frontend {

namespace {

// Draws the world for each camera in turn, into the window or a render texture. A camera's pass
// renders the sun's shadow map, clears its rectangle, then draws opaque parts, sky, see-through
// parts and sprites. Parts are first queued as draws, which a flush groups by mesh and material
// and sends as instanced calls; the queue is empty again before the next pass begins. Cameras with
// image effects draw into a temporary image that is copied back afterwards. GPU copies of meshes,
// terrain, pictures and targets are cached, and swept at the end of some frames.
constexpr int kMaxPointLights = 8;
constexpr std::uint64_t kKeepUnusedFrames = 120;  // GPU copies unused this long are let go
// The vertex shaders' per-instance inputs: a mat4 (four locations) and a mat3 (three).
constexpr GLuint kFirstInstanceAttribute = 3;
constexpr GLuint kInstanceAttributes = 7;

// Throws with the driver's log when a shader or program did not build.
void check(GLuint object, bool program, const char* what) {
    GLint ok = 0;
    if (program) glGetProgramiv(object, GL_LINK_STATUS, &ok);
    else glGetShaderiv(object, GL_COMPILE_STATUS, &ok);
    if (ok) return;
    char log[2048] = {};
    if (program) {
        glGetProgramInfoLog(object, sizeof log, nullptr, log);
        // Deleted before throwing, since the caller never gets to keep the id.
        glDeleteProgram(object);
    } else {
        glGetShaderInfoLog(object, sizeof log, nullptr, log);
        glDeleteShader(object);
    }
    throw std::runtime_error(std::string(what) + log);
}

// `sources` are joined in order.
GLuint compile(GLenum kind, std::initializer_list<const char*> sources) {
    const GLuint shader = glCreateShader(kind);
    // The null lengths mean that each piece ends at its own zero byte. Passing pieces lets the
    // #version line stay first, with the #define lines between it and the shared body.
    glShaderSource(shader, static_cast<GLsizei>(sources.size()), sources.begin(), nullptr);
    glCompileShader(shader);
    check(shader, false, "a shader does not compile: ");
    return shader;
}

GLuint link(const char* vertex, std::initializer_list<const char*> fragment) {
    const GLuint vs = compile(GL_VERTEX_SHADER, {vertex});
    const GLuint fs = compile(GL_FRAGMENT_SHADER, fragment);
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // An attached shader is only marked for deletion here; GL frees it together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    check(program, true, "a shader program does not link: ");
    return program;
}

// The surface mode of a material's shader (see the surface fragment shader).
int surfaceMode(const engine::Material* material) {
    // The number picks both the program in surfaces_ and the MODE it was compiled with, so the two
    // must stay in step. No material, or a shader not named here, gives the plain mode 0.
    if (!material) return 0;
    const std::string& shader = material->shader();
    if (shader == engine::shaders::kTerrain) return 1;
    if (shader == engine::shaders::kWater) return 2;
    if (shader == engine::shaders::kUnlit) return 3;
    return 0;
}

bool isTransparent(const engine::Material* material) {
    return material && material->shader() == engine::shaders::kTransparent;
}

// The fallback covers a missing material as well as a material without the property, so callers
// need no null check.
float floatOr(const engine::Material* m, const char* property, float fallback) {
    return m && m->hasProperty(property) ? m->getFloat(property) : fallback;
}

glm::vec3 colorOr(const engine::Material* m, const char* property, glm::vec3 fallback) {
    return m && m->hasProperty(property) ? glm::vec3(m->getVector(property)) : fallback;
}

// Out-of-range slots are pulled to the nearest material: with two materials, slot 5 gives the
// second and slot -1 the first. Null comes back for an empty list, and callers must expect it.
const engine::Material* slotMaterial(const engine::Renderer& renderer, int slot) {
    const auto& materials = renderer.sharedMaterials();
    if (materials.empty()) return nullptr;
    return materials[std::min(static_cast<std::size_t>(std::max(slot, 0)), materials.size() - 1)].get();
}

}  // namespace

// Asks the driver once per name and remembers the answer. A name the program does not use is
// remembered as -1, which glUniform calls ignore, so one setter can serve programs that lack some
// uniforms.
GLint GlRenderer::Program::at(const char* name) {
    const auto found = uniforms.find(name);
    if (found != uniforms.end()) return found->second;
    const GLint location = glGetUniformLocation(id, name);
    uniforms.emplace(name, location);
    return location;
}

namespace {

// Builds a vertex array with its own vertex and index buffers. The instance attributes are enabled
// here but get their pointers in draw(), so the mesh cannot be drawn before that.
GpuMesh upload(const MeshData& data) {
    GpuMesh gpu;
    glGenVertexArrays(1, &gpu.vao);
    glGenBuffers(1, &gpu.vbo);
    glGenBuffers(1, &gpu.ebo);
    glBindVertexArray(gpu.vao);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(Vertex)), data.vertices.data(), GL_STATIC_DRAW);
    // The index buffer's binding is part of the vertex array's state, so it has to happen while
    // that array is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.indices.size() * sizeof(std::uint32_t)), data.indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, normal)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
    // The placing matrices come per instance from the instance buffer (pointed at when drawn).
    for (GLuint location = kFirstInstanceAttribute; location < kFirstInstanceAttribute + kInstanceAttributes; ++location) {
        glEnableVertexAttribArray(location);
        // Divisor 1 steps the attribute once per instance instead of once per vertex.
        glVertexAttribDivisor(location, 1);
    }
    // Unbound so that later buffer bindings cannot alter this mesh's array.
    glBindVertexArray(0);
    gpu.count = static_cast<GLsizei>(data.indices.size());
    return gpu;
}

void release(const GpuMesh& gpu) {
    glDeleteVertexArrays(1, &gpu.vao);
    glDeleteBuffers(1, &gpu.vbo);
    glDeleteBuffers(1, &gpu.ebo);
}

}  // namespace

void GlRenderer::releaseTarget(const Target& target) {
    glDeleteFramebuffers(1, &target.fbo);
    glDeleteTextures(1, &target.color);
    glDeleteRenderbuffers(1, &target.depth);
}

// Compiles the programs and makes the fixed GL objects, so a context must be current. A shader
// that fails to build throws out of here.
GlRenderer::GlRenderer() {
    static constexpr const char* kModes[kSurfaceModes] = {"#define MODE 0\n", "#define MODE 1\n", "#define MODE 2\n", "#define MODE 3\n"};
    static constexpr const char* kShadows[2] = {"#define SHADOWS 0\n", "#define SHADOWS 1\n"};
    // Each surface mode is compiled twice, without and with shadows, so the choice is made by
    // picking a program and not by a branch in the shader.
    for (int shadowed = 0; shadowed < 2; ++shadowed)
        for (int mode = 0; mode < kSurfaceModes; ++mode)
            surfaces_[shadowed][mode].id =
                link(glsl::kSurfaceVertex, {"#version 330 core\n", kModes[mode], kShadows[shadowed], glsl::kSurfaceFragment});
    picture_.id = link(glsl::kSurfaceVertex, {glsl::kPictureFragment});
    depth_.id = link(glsl::kDepthVertex, {glsl::kDepthFragment});
    sky_.id = link(glsl::kFullscreenVertex, {glsl::kSkyFragment});
    image_.id = link(glsl::kFullscreenVertex, {glsl::kImageFragment});
    glGenVertexArrays(1, &emptyVao_);
    glGenBuffers(1, &instanceBuffer_);

    // A single white pixel, bound wherever a picture is absent or unusable, so the drawing code
    // always has a texture to bind.
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenTextures(1, &shadowMap_);
    glBindTexture(GL_TEXTURE_2D, shadowMap_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Sampling returns the result of comparing a given depth with the stored one, not the depth
    // itself. With linear filtering, GL may blend neighbouring results, which softens the shadow's
    // edge.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_, 0);
    // The framebuffer has no colour attachment; without these two calls GL 3.3 would count it as
    // incomplete.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Needs the context that made these objects to be current still, so the renderer must go before
// its window.
GlRenderer::~GlRenderer() {
    for (auto& [key, gpu] : primitives_) release(gpu);
    for (auto& [key, entry] : meshes_) release(entry.second);
    for (auto& [key, entry] : terrains_)
        for (TerrainGpu& block : entry.second) release(block.gpu);
    for (auto& [key, target] : targets_) releaseTarget(target);
    for (auto& [key, picture] : pictures_) glDeleteTextures(1, &picture.texture);
    glDeleteFramebuffers(1, &shadowFbo_);
    glDeleteTextures(1, &shadowMap_);
    glDeleteTextures(1, &white_);
    glDeleteVertexArrays(1, &emptyVao_);
    glDeleteBuffers(1, &instanceBuffer_);
    for (auto& programs : surfaces_)
        for (Program& p : programs) glDeleteProgram(p.id);
    for (Program* p : {&picture_, &depth_, &sky_, &image_}) glDeleteProgram(p->id);
}

// Needs the device to be current and the window's context bound. Leaves the default framebuffer
// bound with the full viewport, which the UI pass after it relies on.
void GlRenderer::drawFrame(int width, int height) {
    ++frame_;
    stats_ = {};
    engine::Device& device = engine::Device::current();
    time_ = device.time().time();
    engine::RenderTargets& targets = engine::renderTargets();
    // Lets the image effects call back into this renderer. The hook captures this, so it is taken
    // away again once the cameras are done.
    targets.drawBlit = [this](const engine::RenderTexture& s, engine::RenderTexture& d, const engine::Material* m, int pass) {
        blit(s, d, m, pass);
    };

    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    // glClear obeys the scissor rectangle, so the test goes off first and the whole window is
    // cleared, including what no camera covers.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    for (engine::Camera* camera : engine::Camera::drawOrder()) {
        GLuint fbo = 0;
        int targetWidth = width, targetHeight = height;
        if (camera->targetTexture) {
            Target& target = targetFor(*camera->targetTexture);
            fbo = target.fbo;
            targetWidth = target.width;
            targetHeight = target.height;
        }
        const engine::PixelRect rect = camera->pixelRect(targetWidth, targetHeight);
        // An empty rectangle has nothing to show, and its height would be a divisor in drawCamera.
        if (rect.width <= 0 || rect.height <= 0) continue;
        ++stats_.cameras;

        bool effects = false;
        for (engine::ImageEffect* effect : camera->gameObject().getComponents<engine::ImageEffect>())
            effects = effects || effect->isActiveAndEnabled();
        if (!effects) {
            drawCamera(*camera, fbo, rect.x, rect.y, rect.width, rect.height);
            continue;
        }
        // The camera draws into an image of its own that its effects then work on.
        std::shared_ptr<engine::RenderTexture> image = targets.getTemporary(rect.width, rect.height, 24);
        Target& imageTarget = targetFor(*image);
        // These clear modes keep the colour already there, so it is copied into the temporary
        // image first. Only colour is copied: a rectangle at (100, 50) lands at (0, 0) of the
        // image.
        if (camera->clearFlags == engine::CameraClearFlags::Depth || camera->clearFlags == engine::CameraClearFlags::Nothing) {
            // What the cameras before it drew is the background it draws over.
            glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, imageTarget.fbo);
            glBlitFramebuffer(rect.x, rect.y, rect.x + rect.width, rect.y + rect.height, 0, 0, rect.width, rect.height,
                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        // The image is exactly as large as the rectangle, so the camera draws from its corner here
        // and copyInto moves the result to the rectangle's place.
        drawCamera(*camera, imageTarget.fbo, 0, 0, rect.width, rect.height);
        std::shared_ptr<engine::RenderTexture> last = engine::applyImageEffects(*camera, image);
        copyInto(targetFor(*last).color, fbo, rect.x, rect.y, rect.width, rect.height);
        // With no change by the effects, last is the image itself, and it must be given back once,
        // not twice.
        if (last != image) targets.releaseTemporary(last);
        targets.releaseTemporary(image);
    }

    targets.drawBlit = nullptr;
    // The last camera may have left another target, blending or a closed depth mask behind; what
    // draws next on the window starts from a known state.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    // Done after the cameras, when no queued draw points at a cached mesh any more.
    if (frame_ % 60 == 0) dropUnused();
}

// The strongest active directional light becomes the sun; between equals the first found wins.
// Other lights compete for the limited point slots by how near their reach comes to the camera.
GlRenderer::Lights GlRenderer::findLights(const engine::Camera& camera) const {
    Lights lights;
    std::vector<const engine::Light*> points;
    for (const engine::Light* light : engine::Device::current().world().findObjectsOfType<engine::Light>()) {
        if (!light->isActiveAndEnabled() || light->intensity <= 0.0f) continue;
        if (light->type == engine::Light::Type::Directional) {
            if (!lights.sun || light->intensity > lights.sun->intensity) lights.sun = light;
        } else {
            points.push_back(light);
        }
    }
    const glm::vec3 eye = camera.transform().position();
    // Distance to the edge of the light's reach, negative inside it. A light 20 away with range 18
    // scores 2 and goes before one 10 away with range 4, which scores 6.
    const auto gap = [&](const engine::Light* l) { return glm::distance(eye, l->transform().position()) - l->range; };
    std::stable_sort(points.begin(), points.end(), [&](const engine::Light* a, const engine::Light* b) { return gap(a) < gap(b); });
    // The quality setting is held to 0..8, since setSurfaceUniforms fills arrays of
    // kMaxPointLights.
    const std::size_t count = std::min<std::size_t>(points.size(), static_cast<std::size_t>(
                                                                       std::clamp(engine::qualitySettings().pixelLightCount(), 0, kMaxPointLights)));
    lights.points.assign(points.begin(), points.begin() + static_cast<std::ptrdiff_t>(count));
    return lights;
}

void GlRenderer::drawCamera(engine::Camera& camera, GLuint fbo, int x, int y, int width, int height) {
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    // The last field is the angle one pixel covers: 60 degrees over 1080 rows is about 0.00097
    // radians. An orthographic camera gets 0, which switches off the small-object test and gives
    // round shapes their finest mesh.
    View view{camera.projectionMatrix(aspect) * camera.viewMatrix(), camera.transform().position(), camera.farClipPlane,
              camera.orthographic ? 0.0f : glm::radians(camera.fieldOfView) / static_cast<float>(height)};
    const Lights lights = findLights(camera);
    const engine::RenderSettings& settings = engine::renderSettings();

    glm::mat4 shadowMatrix(1.0f);
    // renderShadows stands last because it does the costly drawing: the cheap tests before it cut
    // the chain short. It also binds its own framebuffer and viewport, so the camera's target is
    // bound after it.
    const bool shadows = lights.sun && lights.sun->shadows != engine::Light::Shadows::None &&
                         engine::qualitySettings().shadows() != engine::ShadowQuality::Disable && !camera.orthographic &&
                         renderShadows(camera, lights, view, shadowMatrix);

    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(x, y, width, height);
    // The viewport does not limit glClear; the scissor does, so a camera covering part of the
    // target leaves the rest alone.
    glScissor(x, y, width, height);
    glEnable(GL_SCISSOR_TEST);
    // A depth clear does nothing while the depth mask is off.
    glDepthMask(GL_TRUE);
    // The sky is drawn after the opaque things, where they left the far plane's depth.
    const bool sky = camera.clearFlags == engine::CameraClearFlags::Skybox && settings.skybox;
    switch (camera.clearFlags) {
    case engine::CameraClearFlags::Skybox:
        // Colour is left uncleared, as the sky will fill every pixel the opaque things leave open.
        // Without a skybox material the case falls through to the plain background colour.
        if (sky) {
            glClear(GL_DEPTH_BUFFER_BIT);
            break;
        }
        [[fallthrough]];
    case engine::CameraClearFlags::SolidColor: {
        const engine::Color c = camera.backgroundColor;
        glClearColor(c.r, c.g, c.b, c.a);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
    }
    case engine::CameraClearFlags::Depth: glClear(GL_DEPTH_BUFFER_BIT); break;
    case engine::CameraClearFlags::Nothing: break;
    }

    glEnable(GL_DEPTH_TEST);
    // Less-or-equal, not less: the sky lies exactly at the cleared depth of 1 and would fail a
    // strict test.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);  // the engine's fronts are clockwise; the view keeps them so on screen
    glDisable(GL_BLEND);

    engine::collectVisible(camera, aspect, visible_);
    // Near things first, so that what they hide is never shaded; the ground and the sea, which
    // everything stands on, last.
    order_.clear();
    // Things too small to cover a pixel or two at their distance are left out.
    const float pixelAngle = view.pixelAngle;
    for (const engine::Renderer* renderer : visible_) {
        const engine::Bounds bounds = renderer->worldBounds();
        const float distance = engine::distanceToBounds(view.eye, bounds);
        // Half the bounds' diagonal against 1.5 pixels at that distance. At a pixel angle of 0.001
        // and distance 200 the limit is 0.3, so a thing with radius 0.1 is skipped.
        if (glm::length(bounds.size) * 0.5f < distance * pixelAngle * 1.5f) continue;
        // Anything wider than 200 units counts as ground or sea. The added 1e9 puts it behind
        // every ordinary distance in the sort.
        const bool ground = std::max(bounds.size.x, bounds.size.z) > 200.0f;
        order_.push_back({(ground ? 1e9f : 0.0f) + distance, renderer});
    }
    std::stable_sort(order_.begin(), order_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // flush() reads this to pick the program set, so it must be settled before the surface pass is
    // flushed.
    shadowed_ = shadows;
    // The frame-wide values go into every mode's program once per camera, whether or not it is
    // used. Forgetting the last material makes the first draw send its properties afresh, in case
    // they changed since the previous camera.
    for (Program& p : surfaces_[shadowed_ ? 1 : 0]) {
        glUseProgram(p.id);
        setSurfaceUniforms(p, view, lights, shadowMatrix);
        p.material = nullptr;
    }
    std::vector<std::pair<float, const engine::Renderer*>> transparent;
    // A renderer may mix both kinds of part. It is then queued now for its opaque parts and again
    // later for the see-through ones; queueRenderer picks by the flag.
    for (const auto& [key, renderer] : order_) {
        bool anyTransparent = false;
        for (const engine::MeshPart& part : renderer->mesh()->parts())
            anyTransparent = anyTransparent || isTransparent(slotMaterial(*renderer, part.materialSlot));
        if (anyTransparent) transparent.emplace_back(key, renderer);
        queueRenderer(*renderer, view, false);
    }
    // Regrouping is allowed here because the depth test gives the same picture in any order; the
    // near-first order only saves shading.
    flush(Pass::Surface, true);
    if (sky) drawSky(camera, lights, view.viewProjection);

    // See-through things last, the farthest first, without writing depth.
    if (!transparent.empty()) {
        std::stable_sort(transparent.begin(), transparent.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
        beginSeeThrough(view);
        // Flushed without regrouping below: blending depends on the order, so the far-to-near
        // sequence must survive.
        for (const auto& [distance, renderer] : transparent) queueRenderer(*renderer, view, true);
        flush(Pass::Picture, false);
    }
    drawSprites(camera, view, aspect);
    // The see-through passes turned depth writing off; left so, the next depth clear would have no
    // effect.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
}

// glUniform calls act on the program in use, so the caller must have bound p already.
void GlRenderer::setSurfaceUniforms(Program& p, const View& view, const Lights& lights, const glm::mat4& shadowMatrix) {
    const engine::RenderSettings& settings = engine::renderSettings();
    glUniformMatrix4fv(p.at("uViewProjection"), 1, GL_FALSE, glm::value_ptr(view.viewProjection));
    glUniformMatrix4fv(p.at("uShadowMatrix"), 1, GL_FALSE, glm::value_ptr(shadowMatrix));
    glUniform3fv(p.at("uAmbient"), 1, glm::value_ptr(glm::vec3(settings.ambientLight)));
    glUniform1i(p.at("uSunOn"), lights.sun ? 1 : 0);
    if (lights.sun) {
        const glm::vec3 direction = glm::normalize(lights.sun->transform().forward());
        glUniform3fv(p.at("uSunDirection"), 1, glm::value_ptr(direction));
        glUniform3fv(p.at("uSunColor"), 1, glm::value_ptr(glm::vec3(lights.sun->color) * lights.sun->intensity));
    }
    // The shadow map keeps unit 1, and unit 0 is made active again for the textures bound while
    // drawing.
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadowMap_);
    glUniform1i(p.at("uShadowMap"), 1);
    glActiveTexture(GL_TEXTURE0);
    glm::vec4 positions[kMaxPointLights];
    glm::vec3 colors[kMaxPointLights];
    const int count = static_cast<int>(lights.points.size());
    for (int i = 0; i < count; ++i) {
        const engine::Light& l = *lights.points[static_cast<std::size_t>(i)];
        // The range is kept above zero so that the shader never receives a light without reach.
        positions[i] = glm::vec4(l.transform().position(), std::max(l.range, 1e-3f));
        colors[i] = glm::vec3(l.color) * l.intensity;
    }
    glUniform1i(p.at("uPointCount"), count);
    // With no lights the arrays hold nothing set, so they are not sent; the count of 0 tells the
    // shader.
    if (count > 0) {
        glUniform4fv(p.at("uPointPositionRange"), count, glm::value_ptr(positions[0]));
        glUniform3fv(p.at("uPointColor"), count, glm::value_ptr(colors[0]));
    }
    glUniform1i(p.at("uFogOn"), settings.fog ? 1 : 0);
    glUniform3fv(p.at("uFogColor"), 1, glm::value_ptr(glm::vec3(settings.fogColor)));
    glUniform1f(p.at("uFogStart"), settings.fogStart);
    // Fog ends at this camera's far plane, so cameras with different planes fog differently under
    // the same settings.
    glUniform1f(p.at("uFogEnd"), view.farClip);
    glUniform3fv(p.at("uCameraPosition"), 1, glm::value_ptr(view.eye));
    glUniform1f(p.at("uTime"), time_);
}

// Sends a material's properties to the program in use. Surface programs remember their last
// material and skip a repeat; a null material is sent each time.
void GlRenderer::setMaterial(Program& p, const engine::Material* m, bool picture) {
    // Renderers drawn one after another often share their material.
    if (!picture && m && m == p.material) return;
    // The picture program remembers nothing, because drawSprites writes the same uniforms directly
    // and a remembered material could be out of date.
    p.material = picture ? nullptr : m;
    const engine::Color color = m ? m->color() : engine::colors::white;
    glUniform4fv(p.at("uColor"), 1, glm::value_ptr(color));
    if (picture) {
        const std::shared_ptr<const engine::Texture> texture = m ? m->getTexture("_MainTex") : nullptr;
        // Binds to the active unit, which is kept at 0 outside the short stretches that use unit
        // 1.
        glBindTexture(GL_TEXTURE_2D, texture ? textureFor(*texture) : white_);
        glUniform1i(p.at("uTexture"), 0);
        const glm::vec2 scale = m ? m->getTextureScale("_MainTex") : glm::vec2(1.0f);
        const glm::vec2 offset = m ? m->getTextureOffset("_MainTex") : glm::vec2(0.0f);
        glUniform4f(p.at("uTextureTransform"), scale.x, scale.y, offset.x, offset.y);
        return;
    }
    const int mode = surfaceMode(m);
    // Only terrain and water have properties of their own; the other modes need no more than the
    // colour sent above. The fallbacks apply property by property, so a material may set just
    // some.
    if (mode == 1) {
        glUniform1f(p.at("uSeaLevel"), floatOr(m, "_SeaLevel", 0.0f));
        glUniform1f(p.at("uSandHeight"), floatOr(m, "_SandHeight", 1.5f));
        glUniform1f(p.at("uHighHeight"), floatOr(m, "_HighHeight", 45.0f));
        glUniform1f(p.at("uRockSlope"), floatOr(m, "_RockSlope", 0.6f));
        glUniform3fv(p.at("uSandColor"), 1, glm::value_ptr(colorOr(m, "_SandColor", {0.82f, 0.76f, 0.56f})));
        glUniform3fv(p.at("uGrassColor"), 1, glm::value_ptr(colorOr(m, "_GrassColor", {0.33f, 0.52f, 0.24f})));
        glUniform3fv(p.at("uRockColor"), 1, glm::value_ptr(colorOr(m, "_RockColor", {0.45f, 0.43f, 0.4f})));
        glUniform3fv(p.at("uHighColor"), 1, glm::value_ptr(colorOr(m, "_HighColor", {0.5f, 0.55f, 0.4f})));
    } else if (mode == 2) {
        glUniform3fv(p.at("uDeepColor"), 1, glm::value_ptr(colorOr(m, "_DeepColor", {0.02f, 0.12f, 0.22f})));
        glUniform1f(p.at("uWaveScale"), floatOr(m, "_WaveScale", 0.0f));
    }
}

// Takes only the parts whose transparency matches the flag, so calling it once with each value
// queues every part exactly once.
void GlRenderer::queueRenderer(const engine::Renderer& renderer, const View& view, bool transparent) {
    for (const engine::MeshPart& part : renderer.mesh()->parts()) {
        const engine::Material* material = slotMaterial(renderer, part.materialSlot);
        if (isTransparent(material) != transparent) continue;
        queuePart(renderer, part, material, view);
    }
}

// Chooses the mesh and detail for a part and adds it to draws_; nothing reaches GL until flush().
// A draw keeps a pointer to the cached GPU mesh, which must therefore stay in place until then.
void GlRenderer::queuePart(const engine::Renderer& renderer, const engine::MeshPart& part, const engine::Material* material,
                           const View& view) {
    const engine::Shape& shape = part.shape;
    const glm::mat4 model = renderer.partToWorld(part);
    const auto queue = [&](const Gpu& gpu, const glm::mat4& placed, GLsizei count, std::uint32_t first) {
        draws_.push_back({{&gpu, first, count, material}, placed});
    };
    switch (shape.kind()) {
    case engine::Shape::Kind::Primitive: {
        const glm::vec3 size = shape.size();
        // Round shapes get fewer sides the fewer pixels they cover; boxes and planes have none, so
        // all their copies share one mesh.
        const bool round = shape.primitiveType() != engine::PrimitiveType::Box && shape.primitiveType() != engine::PrimitiveType::Plane;
        int segments = 0;
        if (round) {
            // Size on screen decides the sides. A sphere of radius 1 with its surface 20 away, at
            // a pixel angle of 0.001, covers 1 / 20 / 0.001 = 50 pixels and gets 12. The floor of
            // 0.01 handles a camera inside the shape.
            const float radius = glm::length(glm::mat3(model) * size) * 0.5f;
            const float distance = std::max(glm::distance(glm::vec3(model[3]), view.eye) - radius, 0.01f);
            const float pixels = view.pixelAngle > 0.0f ? radius / distance / view.pixelAngle : 1e9f;
            segments = pixels > 60.0f ? 24 : pixels > 15.0f ? 12 : 6;
        }
        if (shape.primitiveType() == engine::PrimitiveType::Capsule) {
            if (size.x <= 0.0f) return;
            // The mesh is built for the ratio of height to diameter and then scaled evenly by the
            // diameter. A size of 0.5 by 2 uses the mesh for ratio 4; stretching one common
            // capsule instead would squash its round ends.
            const Gpu& gpu = primitive(engine::PrimitiveType::Capsule, size.y / size.x, segments);
            queue(gpu, glm::scale(model, glm::vec3(size.x)), gpu.count, 0);
            return;
        }
        // A plane may have zero height; for any other shape a zero side leaves nothing to draw.
        if (size.x <= 0.0f || size.z <= 0.0f || (size.y <= 0.0f && shape.primitiveType() != engine::PrimitiveType::Plane)) return;
        const Gpu& gpu = primitive(shape.primitiveType(), 0.0f, segments);
        const bool flat = shape.primitiveType() == engine::PrimitiveType::Plane;
        // A plane's height scale is forced to 1. A zero there would make the matrix singular, and
        // flush() inverts it for the normals.
        queue(gpu, glm::scale(model, flat ? glm::vec3(size.x, 1.0f, size.z) : size), gpu.count, 0);
        return;
    }
    case engine::Shape::Kind::Triangles: {
        if (!shape.mesh()) return;
        const Gpu& gpu = meshFor(shape.mesh());
        if (gpu.count > 0) queue(gpu, model, gpu.count, 0);
        return;
    }
    case engine::Shape::Kind::Heightfield: {
        if (!shape.heightfieldData() || shape.heightfieldData()->empty()) return;
        // Terrain is tested block by block, since the bounds of the whole field would nearly
        // always be in view.
        const engine::Frustum frustum = engine::Frustum::fromMatrix(view.viewProjection);
        for (const TerrainGpu& block : terrainFor(shape.heightfieldData())) {
            const engine::Bounds bounds = engine::transformBounds(block.bounds, model);
            if (!frustum.intersects(bounds)) continue;
            const float distance = engine::distanceToBounds(view.eye, bounds);
            if (distance > view.farClip) continue;
            // Measured to the block's bounds, so the block the camera stands in is at distance 0
            // and takes the finest level. A block 200 away takes level 2.
            const int level = distance < 60.0f ? 0 : distance < 160.0f ? 1 : distance < 360.0f ? 2 : 3;
            // All levels lie in one index buffer; start and count choose the level's stretch of
            // it.
            queue(block.gpu, model, static_cast<GLsizei>(block.levelCount[level]), block.levelStart[level]);
        }
        return;
    }
    }
}

// Mixes the mesh, material and index range into one value. A field added here must also take part
// in the key's equality, or equal keys could hash apart and fail to group.
std::size_t GlRenderer::DrawKeyHash::operator()(const DrawKey& k) const {
    std::size_t h = std::hash<const void*>{}(k.gpu);
    for (std::size_t part : {std::hash<const void*>{}(k.material), std::size_t{k.first}, static_cast<std::size_t>(k.count)})
        h ^= part + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

// Turns the queue into instanced calls: gather equal keys, upload all matrices at once, then issue
// one call per run. Surface programs are bound here, but for the depth and picture passes the
// caller must have bound the program.
void GlRenderer::flush(Pass pass, bool regroup) {
    const auto same = [](const Draw& a, const Draw& b) { return a.key == b.key; };
    if (regroup && draws_.size() > 1) {
        // Each draw gets the number of its group, in the order the groups first appear; a counting
        // sort by it gathers the groups and keeps the queue's order within each.
        groups_.clear();
        groupOf_.clear();
        // A new key takes the number of groups so far: the queue A, B, A gives 0, 1, 0.
        for (const Draw& d : draws_) groupOf_.push_back(groups_.try_emplace(d.key, groups_.size()).first->second);
        // Counts are stored one place up, so the running sum turns them into starts. For A, B, A
        // the counts 0, 2, 1 become 0, 2, 3: A begins at 0 and B at 2.
        groupStart_.assign(groups_.size() + 1, 0);
        for (std::size_t group : groupOf_) ++groupStart_[group + 1];
        for (std::size_t g = 1; g < groupStart_.size(); ++g) groupStart_[g] += groupStart_[g - 1];
        regrouped_.resize(draws_.size());
        // Each placement moves its group's start on by one, so A, B, A comes out as the first A,
        // the second A, then B.
        for (std::size_t i = 0; i < draws_.size(); ++i) regrouped_[groupStart_[groupOf_[i]]++] = draws_[i];
        // Swapping keeps both vectors' memory for the next flush.
        draws_.swap(regrouped_);
    }
    const bool depthOnly = pass == Pass::Depth;
    const bool picture = pass == Pass::Picture;
    instances_.clear();
    // Instances follow the order of draws_, so a draw's index is also its instance's index.
    // Normals need the inverse transpose to stay at right angles under uneven scaling; the depth
    // pass has no use for them and skips the cost.
    for (const Draw& d : draws_)
        instances_.push_back({d.model, depthOnly ? glm::mat3(1.0f) : glm::mat3(glm::inverseTranspose(glm::mat3(d.model)))});
    uploadInstances();
    GLuint inUse = 0;
    for (std::size_t begin = 0; begin < draws_.size();) {
        // Extends the run over neighbours with the same key. Without regrouping only draws already
        // side by side are merged, so the order on screen does not change.
        std::size_t end = begin + 1;
        while (end < draws_.size() && same(draws_[begin], draws_[end])) ++end;
        const DrawKey& d = draws_[begin].key;
        if (pass == Pass::Surface) {
            Program& program = surfaces_[shadowed_ ? 1 : 0][surfaceMode(d.material)];
            if (program.id != inUse) glUseProgram(inUse = program.id);
            setMaterial(program, d.material, false);
        } else if (picture) {
            setMaterial(picture_, d.material, true);
        }
        draw(*d.gpu, d.count, d.first, begin, static_cast<GLsizei>(end - begin));
        begin = end;
    }
    // Emptied here so that the shadow pass's draws do not turn up again in the camera's own pass.
    draws_.clear();
}

// Respecifies the whole buffer instead of writing into it, so the driver can leave the old storage
// to draws still in flight.
void GlRenderer::uploadInstances() {
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance)), instances_.data(), GL_STREAM_DRAW);
}

// Draws a run of instances beginning at firstInstance. GL 3.3 has no base-instance argument, so
// the instance attributes are pointed at the run's first matrix before each call.
void GlRenderer::draw(const Gpu& gpu, GLsizei count, std::uint32_t first, std::size_t firstInstance, GLsizei instances) {
    glBindVertexArray(gpu.vao);
    // glVertexAttribPointer takes whichever buffer is bound to GL_ARRAY_BUFFER, so this must come
    // before the pointers are set.
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer_);
    const std::size_t base = firstInstance * sizeof(Instance);
    const auto at = [&](std::size_t offset) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(base + offset)); };
    // A matrix attribute is fed column by column: the model matrix fills locations 3 to 6, and the
    // normal matrix below it 7 to 9.
    for (GLuint column = 0; column < 4; ++column)
        glVertexAttribPointer(kFirstInstanceAttribute + column, 4, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              at(offsetof(Instance, model) + column * sizeof(glm::vec4)));
    for (GLuint column = 0; column < 3; ++column)
        glVertexAttribPointer(kFirstInstanceAttribute + 4 + column, 3, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              at(offsetof(Instance, normal) + column * sizeof(glm::vec3)));
    // GL wants the start in bytes, so an index offset of 300 becomes 1200.
    glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT, reinterpret_cast<void*>(static_cast<std::uintptr_t>(first) * sizeof(std::uint32_t)),
                            instances);
    ++stats_.drawCalls;
    stats_.instances += instances;
    stats_.triangles += static_cast<std::int64_t>(count / 3) * instances;
}

// Overwrites the shared instance list and buffer, so it must not come between a flush's upload and
// its draws. Its caller sets the program, colour and texture.
void GlRenderer::drawOne(const Gpu& gpu, const glm::mat4& model) {
    instances_.assign(1, {model, glm::mat3(1.0f)});  // sprites are not lit
    uploadInstances();
    draw(gpu, gpu.count, 0, 0, 1);
}

// Sets the blending state and leaves the picture program bound for the draws after it. Depth is
// still tested, so nearer opaque things hide these, but not written, so they do not hide one
// another. Culling is off so that flat things show from both sides.
void GlRenderer::beginSeeThrough(const View& view) {
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glUseProgram(picture_.id);
    glUniformMatrix4fv(picture_.at("uViewProjection"), 1, GL_FALSE, glm::value_ptr(view.viewProjection));
}

// Culls sprites by layer, distance and frustum, sorts them and draws them one at a time, because
// each carries its own colour and picture and the order matters for blending.
void GlRenderer::drawSprites(const engine::Camera& camera, const View& view, float aspect) {
    const engine::Frustum frustum = engine::Frustum::fromMatrix(camera.projectionMatrix(aspect) * camera.viewMatrix());
    std::vector<std::pair<std::pair<int, float>, const engine::SpriteRenderer*>> sprites;
    for (const engine::SpriteRenderer* sprite : engine::Device::current().world().findObjectsOfType<engine::SpriteRenderer>()) {
        if (!sprite->isActiveAndEnabled() || !camera.cullingMask.contains(sprite->gameObject().layer())) continue;
        const glm::mat4 m = sprite->transform().localToWorldMatrix() * glm::scale(glm::mat4(1.0f), glm::vec3(sprite->size, 1.0f));
        // The unit box has no depth, as a sprite is flat; the matrix gives it its size and place.
        const engine::Bounds bounds = engine::transformBounds(engine::Bounds{glm::vec3(0.0f), glm::vec3(1.0f, 1.0f, 0.0f)}, m);
        const float distance = engine::distanceToBounds(view.eye, bounds);
        if (distance > camera.viewDistance(sprite->gameObject().layer()) || !frustum.intersects(bounds)) continue;
        // The sorting order rules and distance breaks ties, negated to put the farthest first.
        // Order 0 at distance 10 is drawn before order 0 at 5, and both before order 1 at 50.
        sprites.push_back({{sprite->sortingOrder, -distance}, sprite});
    }
    if (sprites.empty()) return;
    std::stable_sort(sprites.begin(), sprites.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    beginSeeThrough(view);
    // A unit plane turned up to face along z: the sprite's x-y plane.
    const glm::mat4 upright = glm::rotate(glm::mat4(1.0f), glm::radians(-90.0f), glm::vec3(1.0f, 0.0f, 0.0f));
    const Gpu& quad = primitive(engine::PrimitiveType::Plane, 0.0f, 0);
    for (const auto& [order, sprite] : sprites) {
        // Reads from right to left: stand the plane up, stretch it to the sprite's size, then
        // place it in the world.
        const glm::mat4 m = sprite->transform().localToWorldMatrix() * glm::scale(glm::mat4(1.0f), glm::vec3(sprite->size, 1.0f)) * upright;
        glUniform4fv(picture_.at("uColor"), 1, glm::value_ptr(sprite->color));
        glBindTexture(GL_TEXTURE_2D, sprite->sprite ? textureFor(*sprite->sprite) : white_);
        glUniform1i(picture_.at("uTexture"), 0);
        glUniform4f(picture_.at("uTextureTransform"), 1.0f, 1.0f, 0.0f, 0.0f);
        drawOne(quad, m);
    }
}

// Fills what the opaque pass left open with a single triangle over the whole view. It has to run
// after those draws and before the see-through ones, which blend over it and write no depth to
// hold it back.
void GlRenderer::drawSky(const engine::Camera& camera, const Lights& lights, const glm::mat4& viewProjection) {
    const engine::RenderSettings& settings = engine::renderSettings();
    const engine::Material* m = settings.skybox.get();
    Program& p = sky_;
    glUseProgram(p.id);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDepthMask(GL_FALSE);
    // Directions only: the sky does not move with the camera.
    glm::mat4 rotationOnly = viewProjection * glm::translate(glm::mat4(1.0f), camera.transform().position());
    glUniform1f(p.at("uDepth"), 1.0f);  // at the far plane: shaded only where nothing nearer was drawn
    // The inverse lets the shader turn a screen position back into a viewing direction. The
    // translation just above cancels the one in the view matrix, leaving only rotation and
    // projection.
    glUniformMatrix4fv(p.at("uInverseViewProjection"), 1, GL_FALSE, glm::value_ptr(glm::inverse(rotationOnly)));
    glUniform3fv(p.at("uSkyTint"), 1, glm::value_ptr(colorOr(m, "_SkyTint", glm::vec3(0.5f))));
    glUniform3fv(p.at("uGroundColor"), 1, glm::value_ptr(colorOr(m, "_GroundColor", {0.37f, 0.35f, 0.34f})));
    glUniform1f(p.at("uExposure"), floatOr(m, "_Exposure", 1.3f));
    glUniform1f(p.at("uThickness"), std::clamp(floatOr(m, "_AtmosphereThickness", 1.0f), 0.0f, 5.0f));
    glUniform1i(p.at("uHigh"), m && m->shader() == engine::shaders::kSkyHigh ? 1 : 0);
    glUniform1f(p.at("uSunSize"), floatOr(m, "_SunSize", 0.04f));
    glUniform3fv(p.at("uCloudColor"), 1, glm::value_ptr(colorOr(m, "_CloudColor", glm::vec3(1.0f))));
    glUniform1f(p.at("uTime"), time_);
    // Without a sun the sky still needs a light: a fixed downward slant in white is used.
    const glm::vec3 sunDirection = lights.sun ? glm::normalize(lights.sun->transform().forward()) : glm::normalize(glm::vec3(0.3f, -0.6f, 0.5f));
    const glm::vec3 sunColor = lights.sun ? glm::vec3(lights.sun->color) * lights.sun->intensity : glm::vec3(1.0f);
    glUniform3fv(p.at("uSunDirection"), 1, glm::value_ptr(sunDirection));
    glUniform3fv(p.at("uSunColor"), 1, glm::value_ptr(sunColor));
    glUniform1i(p.at("uFogOn"), settings.fog ? 1 : 0);
    glUniform3fv(p.at("uFogColor"), 1, glm::value_ptr(glm::vec3(settings.fogColor)));
    // The core profile refuses to draw without a vertex array bound. This one has no attributes;
    // the vertex shader makes the three corners itself.
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    ++stats_.triangles;
    // Puts back depth writing and culling for the draws that follow.
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
}

// Renders the casters' depth as the sun sees them and gives back the matrix that leads from the
// world into the shadow map. Changes framebuffer, viewport and winding, all of which drawCamera
// sets again afterwards.
bool GlRenderer::renderShadows(const engine::Camera& camera, const Lights& lights, const View& cameraView, glm::mat4& shadowMatrix) {
    if (!lights.sun) return false;
    // A box of the sun's light around the camera: what is near enough for its shadow to matter.
    constexpr float kHalf = 45.0f, kDepth = 400.0f;
    const glm::vec3 direction = glm::normalize(lights.sun->transform().forward());
    // The box is moved 27 units ahead (45 * 0.6), as what lies behind the camera matters less.
    // With the sun at right angles to the view, it reaches from 18 behind to 72 in front.
    const glm::vec3 center = camera.transform().position() + camera.transform().forward() * (kHalf * 0.6f);
    // lookAt cannot build its axes when up runs along the viewing direction, so a nearly vertical
    // sun takes the x axis instead.
    const glm::vec3 up = std::abs(direction.y) > 0.99f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
    // The sun's eye is set back half the depth, 200 units, so casters above and before the centre
    // fall inside the box too.
    const glm::mat4 lightView = glm::lookAt(center - direction * (kDepth * 0.5f), center, up);
    const glm::mat4 lightProjection = glm::ortho(-kHalf, kHalf, -kHalf, kHalf, 1.0f, kDepth);
    const glm::mat4 lightViewProjection = lightProjection * lightView;
    // Clip coordinates run from -1 to 1 and texture coordinates from 0 to 1: halving and adding
    // 0.5 takes -1 to 0 and 1 to 1.
    const glm::mat4 bias = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) * glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
    shadowMatrix = bias * lightViewProjection;

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, kShadowSize, kShadowSize);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    // The sun's view is not mirrored as a camera's is, so fronts turn anticlockwise there; its
    // back faces cast, which keeps lit faces clear of acne.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glCullFace(GL_FRONT);
    glUseProgram(depth_.id);
    glUniformMatrix4fv(depth_.at("uViewProjection"), 1, GL_FALSE, glm::value_ptr(lightViewProjection));
    // The test is against the sun's box, not the camera's view, so things off screen can still
    // throw a shadow into it.
    const engine::Frustum frustum = engine::Frustum::fromMatrix(lightViewProjection);
    for (const engine::Renderer* renderer : engine::Device::current().world().findObjectsOfType<engine::Renderer>()) {
        if (!renderer->isActiveAndEnabled() || !renderer->castShadows || !renderer->mesh()) continue;
        if (!camera.cullingMask.contains(renderer->gameObject().layer())) continue;
        if (!frustum.intersects(renderer->worldBounds())) continue;
        for (const engine::MeshPart& part : renderer->mesh()->parts()) {
            // The ground takes shadows but casts none of its own (its hills face the sun anyway).
            if (part.shape.kind() == engine::Shape::Kind::Heightfield) continue;
            if (isTransparent(slotMaterial(*renderer, part.materialSlot))) continue;
            // The material is left out of the key because depth does not depend on it, so copies
            // with different materials still share one call.
            queuePart(*renderer, part, nullptr, cameraView);  // as detailed as the camera sees it
        }
    }
    // Flushed while the depth program is still bound, since flush() does not bind one for this
    // pass.
    flush(Pass::Depth, true);
    glCullFace(GL_BACK);
    return true;
}

// Sets up a full-screen pass but does not draw, so blit() can add its own uniforms before
// finishImagePass() issues the triangle. The two must be called as a pair.
void GlRenderer::imagePass(GLuint sourceTexture, GLuint fbo, int x, int y, int width, int height, int pass) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(x, y, width, height);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    glUseProgram(image_.id);
    glUniform1i(image_.at("uPass"), pass);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, sourceTexture);
    glUniform1i(image_.at("uSource"), 0);
}

void GlRenderer::finishImagePass() {
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    glEnable(GL_DEPTH_TEST);
}

// Pass 4 is the one used for a plain copy; blit() falls back to it as well.
void GlRenderer::copyInto(GLuint sourceTexture, GLuint fbo, int x, int y, int width, int height) {
    imagePass(sourceTexture, fbo, x, y, width, height, 4);
    finishImagePass();
}

// Carries out one step of an image effect. Only the bloom shader's passes 0 to 3 are drawn as
// such; anything else copies the image on, so a chain of effects does not break.
void GlRenderer::blit(const engine::RenderTexture& source, engine::RenderTexture& destination, const engine::Material* material,
                      int pass) {
    const GLuint sourceTexture = targetFor(source).color;
    Target& to = targetFor(destination);
    int mode = 4;
    if (material && material->shader() == engine::shaders::kFastBloom && pass >= 0 && pass <= 3) {
        mode = pass;
    } else if (material && !material->shader().empty() && unknownEffects_.insert(material->shader()).second) {
        engine::logWarning("The image effect shader \"" + material->shader() + "\" is not drawn here; its image passes through unchanged");
    }
    imagePass(sourceTexture, to.fbo, 0, 0, to.width, to.height, mode);
    // A mode other than 4 was chosen only with a material present, so the reads below need no null
    // check.
    if (mode != 4) {
        glUniform1f(image_.at("uSpread"), material->getFloat("_Spread"));
        glUniform4fv(image_.at("uThreshold"), 1, glm::value_ptr(material->getVector("_ThresholdParams")));
        glUniform1f(image_.at("uIntensity"), material->getFloat("_BloomIntensity"));
        const std::shared_ptr<const engine::Texture> bloom = material->getTexture("_BloomTex");
        // Unit 1 is selected before textureFor() runs: if that has to upload, it binds on the
        // active unit, and the source on unit 0 stays bound.
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, bloom ? textureFor(*bloom) : white_);
        glUniform1i(image_.at("uBloom"), 1);
        glActiveTexture(GL_TEXTURE0);
    }
    finishImagePass();
}

// Finds or makes the framebuffer behind a render texture, keyed by its address. Each call marks it
// as used this frame, which keeps dropUnused() away from it.
GlRenderer::Target& GlRenderer::targetFor(const engine::RenderTexture& texture) {
    const int width = std::clamp(texture.width, 1, 8192), height = std::clamp(texture.height, 1, 8192);
    const bool hdr = texture.format == engine::RenderTextureFormat::DefaultHDR;
    Target& target = targets_[&texture];
    target.lastUsed = frame_;
    // A change of size or format falls through and gives the same GL objects new storage, so their
    // ids stay the same.
    if (target.fbo && target.width == width && target.height == height && target.hdr == hdr) return target;
    if (!target.fbo) {
        glGenFramebuffers(1, &target.fbo);
        glGenTextures(1, &target.color);
        glGenRenderbuffers(1, &target.depth);
    }
    target.width = width;
    target.height = height;
    target.hdr = hdr;
    glBindTexture(GL_TEXTURE_2D, target.color);
    glTexImage2D(GL_TEXTURE_2D, 0, hdr ? GL_RGBA16F : GL_RGBA8, width, height, 0, GL_RGBA, hdr ? GL_FLOAT : GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindRenderbuffer(GL_RENDERBUFFER, target.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    // This can be reached in the middle of a camera's draws, through a material that shows a
    // render texture, so the framebuffer in use is noted and bound again.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, target.depth);
    // Fresh storage has undefined contents; clearing it means that a target read before anything
    // drew into it shows black.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    return target;
}

// Gives the GL name for either kind of texture. Render textures go to their target's colour image,
// and plain pictures are uploaded on first use.
GLuint GlRenderer::textureFor(const engine::Texture& texture) {
    if (const auto* target = dynamic_cast<const engine::RenderTexture*>(&texture)) return targetFor(*target).color;
    const bool valid = texture.width > 0 && texture.height > 0 && texture.width <= 8192 && texture.height <= 8192 &&
                       texture.pixels.size() == static_cast<std::size_t>(texture.width) * static_cast<std::size_t>(texture.height) * 4;
    // The byte count must match width * height * 4, since the upload reads that many bytes; a
    // mismatch gets the white pixel.
    if (!valid) return white_;
    Picture& picture = pictures_[&texture];
    picture.lastUsed = frame_;
    // The upload is repeated when the pixel buffer's address or length differs from the one last
    // sent; otherwise the picture is reused.
    if (picture.texture && picture.pixels == texture.pixels.data() && picture.size == texture.pixels.size()) return picture.texture;
    if (!picture.texture) glGenTextures(1, &picture.texture);
    picture.pixels = texture.pixels.data();
    picture.size = texture.pixels.size();
    glBindTexture(GL_TEXTURE_2D, picture.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texture.width, texture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, texture.pixels.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return picture.texture;
}

// Each shape and detail is uploaded once and kept until the renderer goes. The ratio is rounded so
// that near-equal capsules share a mesh: 2.004 and 2.0 both become 200. Other shapes use 0, so the
// ratio cannot split their key.
const GlRenderer::Gpu& GlRenderer::primitive(engine::PrimitiveType type, float capsuleHeight, int segments) {
    // Capsules differ by their height to diameter, kept to hundredths.
    const int shape = type == engine::PrimitiveType::Capsule ? static_cast<int>(std::lround(std::clamp(capsuleHeight, 1.0f, 100.0f) * 100.0f)) : 0;
    const auto key = std::make_tuple(static_cast<int>(type), shape, segments);
    auto found = primitives_.find(key);
    if (found != primitives_.end()) return found->second;
    return primitives_.emplace(key, upload(primitiveMesh(type, static_cast<float>(shape) / 100.0f, segments))).first->second;
}

// The key is a bare address, which a new mesh may get after an old one is freed. The weak pointer
// tells them apart: a dead or different owner fails the comparison, and the mesh is uploaded anew.
// A first lookup takes the same path, with nothing to release.
const GlRenderer::Gpu& GlRenderer::meshFor(const std::shared_ptr<const engine::Mesh>& mesh) {
    auto& entry = meshes_[mesh.get()];
    if (entry.first.lock() != mesh) {
        if (entry.second.vao) release(entry.second);
        entry.first = mesh;
        entry.second = upload(triangleMesh(*mesh));
    }
    return entry.second;
}

// Cached like meshFor(), but with many blocks per entry: when the field at this address is a
// different one, all its old blocks are released before the new ones are built.
const std::vector<GlRenderer::TerrainGpu>& GlRenderer::terrainFor(const std::shared_ptr<const engine::Heightfield>& field) {
    auto& entry = terrains_[field.get()];
    if (entry.first.lock() != field) {
        for (TerrainGpu& block : entry.second) release(block.gpu);
        entry.second.clear();
        entry.first = field;
        for (const TerrainBlock& block : terrainBlocks(*field)) {
            TerrainGpu gpu;
            gpu.gpu = upload(block.mesh);
            gpu.bounds = block.bounds;
            std::copy(std::begin(block.levelStart), std::end(block.levelStart), gpu.levelStart);
            std::copy(std::begin(block.levelCount), std::end(block.levelCount), gpu.levelCount);
            entry.second.push_back(gpu);
        }
    }
    return entry.second;
}

// Meshes and terrain go when their owner is gone, however recently drawn. Targets and pictures are
// held by address alone, with no owner to ask, so they go by age.
void GlRenderer::dropUnused() {
    std::erase_if(meshes_, [](auto& entry) {
        if (!entry.second.first.expired()) return false;
        release(entry.second.second);
        return true;
    });
    std::erase_if(terrains_, [](auto& entry) {
        if (!entry.second.first.expired()) return false;
        for (const TerrainGpu& block : entry.second.second) release(block.gpu);
        return true;
    });
    // The sweep runs every 60 frames, so a target last used in frame 100 survives frame 180 (80
    // frames) and goes at 240 (140). One needed again later is simply made anew.
    const auto stale = [this](std::uint64_t lastUsed) { return frame_ - lastUsed > kKeepUnusedFrames; };
    std::erase_if(targets_, [&](auto& entry) {
        if (!stale(entry.second.lastUsed)) return false;
        releaseTarget(entry.second);
        return true;
    });
    std::erase_if(pictures_, [&](auto& entry) {
        if (!stale(entry.second.lastUsed)) return false;
        glDeleteTextures(1, &entry.second.texture);
        return true;
    });
}

}  // namespace frontend
