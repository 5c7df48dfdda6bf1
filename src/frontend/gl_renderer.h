// The OpenGL renderer of the engine's render state: every camera of the current device in draw
// order, into the screen or its render target, within its viewport, after clearing as its flags
// say; the renderers it sees (culling mask, per-layer cull distances, frustum) lit by the ambient
// light, the sun (with a shadow map when the quality settings and the light ask for it) and the
// nearest point lights up to the pixel-light count, fogged to the far clip; the sky; sprites; and
// the camera's image effects drawn with real shaders through the engine's temporary targets.
// Needs a current OpenGL 3.3 core context.
#pragma once

#include <epoxy/gl.h>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include <glm/mat3x3.hpp>
#include <glm/mat4x4.hpp>

#include "engine/physics/geometry.h"
#include "engine/render/mesh.h"

namespace engine {
class Camera;
class Light;
class Material;
class Renderer;
struct RenderTexture;
struct Texture;
}  // namespace engine

namespace frontend {

struct TerrainBlock;

// A mesh on the GPU: vertex array, buffers and index count.
struct GpuMesh {
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei count = 0;
};

class GlRenderer {
public:
    struct Stats {
        int cameras = 0;
        int drawCalls = 0;
        int instances = 0;  // copies drawn: one draw call draws one or more
        std::int64_t triangles = 0;
    };

    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Draws the current device's cameras; those without a target into the bound default
    // framebuffer of `width` x `height` pixels. A frame without cameras is black.
    void drawFrame(int width, int height);

    // The GL texture showing an engine texture: a render target's image, or a picture's pixels
    // (white for one without them). For the UI to draw render targets and pictures.
    GLuint textureFor(const engine::Texture& texture);

    const Stats& stats() const { return stats_; }

private:
    struct Program {
        GLuint id = 0;
        std::map<std::string, GLint, std::less<>> uniforms;
        const engine::Material* material = nullptr;  // the material whose uniforms are set now
        GLint at(const char* name);
    };
    using Gpu = GpuMesh;
    struct TerrainGpu {
        Gpu gpu;
        engine::Bounds bounds;
        std::uint32_t levelStart[4] = {};
        std::uint32_t levelCount[4] = {};
    };
    struct Target {
        GLuint fbo = 0, color = 0, depth = 0;
        int width = 0, height = 0;
        bool hdr = false;
        std::uint64_t lastUsed = 0;
    };
    struct Picture {
        GLuint texture = 0;
        const void* pixels = nullptr;
        std::size_t size = 0;
        std::uint64_t lastUsed = 0;
    };
    struct Lights {
        const engine::Light* sun = nullptr;
        std::vector<const engine::Light*> points;
    };
    // What the vertex shaders read per instance.
    struct Instance {
        glm::mat4 model;
        glm::mat3 normal;
    };
    // Draws with equal keys differ only in where they stand.
    struct DrawKey {
        const Gpu* gpu = nullptr;
        std::uint32_t first = 0;
        GLsizei count = 0;
        const engine::Material* material = nullptr;
        bool operator==(const DrawKey&) const = default;
    };
    struct DrawKeyHash {
        std::size_t operator()(const DrawKey& k) const;
    };
    struct Draw {
        DrawKey key;
        glm::mat4 model;
    };
    struct View {
        glm::mat4 viewProjection;
        glm::vec3 eye;
        float farClip = 1000.0f;
        float pixelAngle = 0.0f;  // radians a pixel covers; 0 when size on screen does not shrink
    };

    void drawCamera(engine::Camera& camera, GLuint fbo, int x, int y, int width, int height);
    void drawSky(const engine::Camera& camera, const Lights& lights, const glm::mat4& viewProjection);
    bool renderShadows(const engine::Camera& camera, const Lights& lights, const View& cameraView, glm::mat4& shadowMatrix);
    // Drawing goes through a queue: the passes queue what they see, then flush draws it, copies of
    // one mesh with one material together in a single instanced draw.
    void queueRenderer(const engine::Renderer& renderer, const View& view, bool transparent);
    void queuePart(const engine::Renderer& renderer, const engine::MeshPart& part, const engine::Material* material, const View& view);
    // Draws the queue in `pass` and empties it. `regroup` gathers equal draws from all over the
    // queue, each group where its first draw stood (for opaque and depth-only passes, where order only
    // saves shading); without it only neighbours are joined, so the order is kept exactly.
    enum class Pass { Surface, Picture, Depth };
    void flush(Pass pass, bool regroup);
    // Blended, without depth writes, with the picture program: transparent materials and sprites.
    void beginSeeThrough(const View& view);
    void drawSprites(const engine::Camera& camera, const View& view, float aspect);
    void setSurfaceUniforms(Program& program, const View& view, const Lights& lights, const glm::mat4& shadowMatrix);
    void setMaterial(Program& program, const engine::Material* material, bool picture);
    void blit(const engine::RenderTexture& source, engine::RenderTexture& destination, const engine::Material* material, int pass);
    void copyInto(GLuint sourceTexture, GLuint fbo, int x, int y, int width, int height);
    // An image pass (see the image shader) from a texture into a framebuffer's viewport: set up,
    // then drawn once its uniforms are set.
    void imagePass(GLuint sourceTexture, GLuint fbo, int x, int y, int width, int height, int pass);
    void finishImagePass();
    // `instances` copies of a mesh's indices [first, first + count) placed by the instance data
    // from `firstInstance` on.
    void draw(const Gpu& gpu, GLsizei count, std::uint32_t first, std::size_t firstInstance, GLsizei instances);
    // One copy of a whole mesh at `model`.
    void drawOne(const Gpu& gpu, const glm::mat4& model);
    void uploadInstances();

    Target& targetFor(const engine::RenderTexture& texture);
    const Gpu& primitive(engine::PrimitiveType type, float capsuleHeight, int segments);
    const Gpu& meshFor(const std::shared_ptr<const engine::Mesh>& mesh);
    const std::vector<TerrainGpu>& terrainFor(const std::shared_ptr<const engine::Heightfield>& field);
    void dropUnused();
    static void releaseTarget(const Target& target);
    Lights findLights(const engine::Camera& camera) const;

    static constexpr int kSurfaceModes = 4;  // standard, terrain, water, unlit
    Program surfaces_[2][kSurfaceModes];  // without and with the sun's shadow
    bool shadowed_ = false;               // the camera being drawn has the shadow map
    Program picture_, depth_, sky_, image_;
    GLuint emptyVao_ = 0;
    GLuint white_ = 0;
    GLuint shadowFbo_ = 0, shadowMap_ = 0;
    static constexpr int kShadowSize = 2048;
    std::map<std::tuple<int, int, int>, Gpu> primitives_;  // by type, capsule height, sides
    std::map<const engine::Mesh*, std::pair<std::weak_ptr<const engine::Mesh>, Gpu>> meshes_;
    std::map<const engine::Heightfield*, std::pair<std::weak_ptr<const engine::Heightfield>, std::vector<TerrainGpu>>> terrains_;
    std::map<const engine::RenderTexture*, Target> targets_;
    std::map<const engine::Texture*, Picture> pictures_;
    std::set<std::string> unknownEffects_;  // image-effect shaders logged once as not drawn
    std::vector<engine::Renderer*> visible_;
    std::vector<std::pair<float, const engine::Renderer*>> order_;
    std::vector<Draw> draws_;           // the queue
    std::vector<Instance> instances_;   // its instance data, in drawing order
    std::unordered_map<DrawKey, std::size_t, DrawKeyHash> groups_;  // flush's working space
    std::vector<std::size_t> groupOf_, groupStart_;
    std::vector<Draw> regrouped_;
    GLuint instanceBuffer_ = 0;
    std::uint64_t frame_ = 0;
    float time_ = 0.0f;
    Stats stats_;
};

}  // namespace frontend
