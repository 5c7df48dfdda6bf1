// GLSL 3.30 sources of the world renderer's programs.
#pragma once

namespace frontend::glsl {

// Lit and unlit surfaces: standard, terrain, water, unlit (uMode 0..3), with the sun, its shadow,
// point lights, ambient light and fog.
inline constexpr const char* kSurfaceVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in mat4 aModel;         // per instance: where this copy stands
layout(location = 7) in mat3 aNormalMatrix;  // per instance: how its normals turn
uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vShadow;
void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vNormal = normalize(aNormalMatrix * aNormal);
    vUv = aUv;
    vShadow = uShadowMatrix * world;
    gl_Position = uViewProjection * world;
}
)";

// Built once per surface mode and shadowing: the source follows a "#version" line, a
// "#define MODE n" line (0 standard, 1 terrain, 2 water, 3 unlit) and a "#define SHADOWS 0|1" line,
// so each program shades only what it has to (llvmpipe would run every branch of a uniform `if`).
inline constexpr const char* kSurfaceFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vShadow;
out vec4 outColor;
uniform vec4 uColor;
uniform vec3 uAmbient;
uniform int uSunOn;
uniform vec3 uSunDirection;  // the way the light travels
uniform vec3 uSunColor;
uniform sampler2DShadow uShadowMap;
uniform int uPointCount;
uniform vec4 uPointPositionRange[8];
uniform vec3 uPointColor[8];
uniform int uFogOn;
uniform vec3 uFogColor;
uniform float uFogStart;
uniform float uFogEnd;
uniform vec3 uCameraPosition;
uniform float uTime;
// terrain
uniform float uSeaLevel;
uniform float uSandHeight;
uniform float uHighHeight;
uniform float uRockSlope;
uniform vec3 uSandColor;
uniform vec3 uGrassColor;
uniform vec3 uRockColor;
uniform vec3 uHighColor;
// water
uniform vec3 uDeepColor;
uniform float uWaveScale;

float shadowAt(vec3 n) {
#if !SHADOWS
    return 1.0;
#else
    vec3 p = vShadow.xyz / vShadow.w;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    float bias = 0.0015 + 0.003 * (1.0 - abs(dot(n, -uSunDirection)));
    vec2 texel = 1.0 / vec2(textureSize(uShadowMap, 0));
    float lit = 0.0;
    for (int x = -1; x <= 1; x += 2)
        for (int y = -1; y <= 1; y += 2)
            lit += texture(uShadowMap, vec3(p.xy + vec2(x, y) * texel * 0.75, p.z - bias));
    return lit * 0.25;
#endif
}

vec3 light(vec3 n, vec3 albedo, float shine) {
    vec3 total = uAmbient * albedo;
    if (uSunOn != 0) {
        float d = max(dot(n, -uSunDirection), 0.0);
        float s = shadowAt(n);
        total += albedo * uSunColor * d * s;
        if (shine > 0.0) {
            vec3 v = normalize(uCameraPosition - vWorld);
            vec3 h = normalize(v - uSunDirection);
            total += uSunColor * pow(max(dot(n, h), 0.0), shine) * s * 0.6;
        }
    }
    for (int i = 0; i < uPointCount; ++i) {
        vec3 toLight = uPointPositionRange[i].xyz - vWorld;
        float range = uPointPositionRange[i].w;
        float dist = length(toLight);
        if (dist >= range) continue;
        float fade = 1.0 - dist / range;
        total += albedo * uPointColor[i] * max(dot(n, toLight / max(dist, 1e-4)), 0.0) * fade * fade;
    }
    return total;
}

vec3 terrainColor(vec3 n) {
    float height = vWorld.y - uSeaLevel;
    vec3 c = mix(uSandColor, uGrassColor, smoothstep(uSandHeight - 0.4, uSandHeight + 0.4, height));
    c = mix(c, uHighColor, smoothstep(uHighHeight - 4.0, uHighHeight + 4.0, height));
    float slope = 1.0 - n.y;
    c = mix(c, uRockColor, smoothstep(uRockSlope - 0.08, uRockSlope + 0.08, slope));
    return c;
}

void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 color;
    float alpha = uColor.a;
#if MODE == 1
    color = light(n, terrainColor(n) * uColor.rgb, 0.0);
#elif MODE == 2
    {
        vec3 wn = n;
        if (uWaveScale > 0.0) {
            vec2 p = vWorld.xz * 0.15;
            wn = normalize(vec3(sin(p.x * 3.1 + uTime * 1.3) * 0.08 + sin(p.y * 1.7 + uTime * 0.9) * 0.05, 1.0,
                                cos(p.y * 2.3 + uTime * 1.1) * 0.08 + cos(p.x * 1.3 - uTime * 0.7) * 0.05) * vec3(uWaveScale, 1.0, uWaveScale));
        }
        float facing = clamp(dot(normalize(uCameraPosition - vWorld), wn), 0.0, 1.0);
        vec3 albedo = mix(uDeepColor, uColor.rgb, facing);
        color = light(wn, albedo, uWaveScale > 0.0 ? 90.0 : 0.0);
    }
#elif MODE == 3
    color = uColor.rgb;
#else
    color = light(n, uColor.rgb, 0.0);
#endif
    if (uFogOn != 0) {
        float f = clamp((length(uCameraPosition - vWorld) - uFogStart) / max(uFogEnd - uFogStart, 1e-3), 0.0, 1.0);
        color = mix(color, uFogColor, f);
    }
    outColor = vec4(color, alpha);
}
)";

// Pictures: sprites and transparent materials, "_MainTex" times the colour.
inline constexpr const char* kPictureFragment = R"(#version 330 core
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vShadow;
out vec4 outColor;
uniform vec4 uColor;
uniform sampler2D uTexture;
uniform vec4 uTextureTransform;  // scale xy, offset zw
void main() {
    vec4 c = texture(uTexture, vUv * uTextureTransform.xy + uTextureTransform.zw) * uColor;
    if (c.a <= 0.002) discard;
    outColor = c;
}
)";

// Depth only, for the sun's shadow map.
inline constexpr const char* kDepthVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 3) in mat4 aModel;  // per instance
uniform mat4 uViewProjection;
void main() { gl_Position = uViewProjection * aModel * vec4(aPosition, 1.0); }
)";
// The body is empty because a shadow map needs no colour: the rasteriser writes each fragment's
// depth by itself, and shadowAt in the surface shader later compares against that depth. Declaring
// an output here would add work with nothing to receive it, and a discard or a write to
// gl_FragDepth would cost the early depth test. The partner vertex shader reads only location 0
// and the matrix at location 3, which fills locations 3 to 6, the same slots the surface vertex
// shader uses, so one vertex layout and one instance layout serve both. The #version line has to
// stay first in the string.
inline constexpr const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

// A triangle that covers the viewport, with the direction each pixel looks in.
inline constexpr const char* kFullscreenVertex = R"(#version 330 core
out vec2 vUv;
uniform float uDepth;  // 0 for image passes; the sky sets 1, the far plane
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vUv = p * 0.5 + 0.5;
    gl_Position = vec4(p, uDepth, 1.0);
}
)";

// The skies: a scattering-like gradient by "_SkyTint", "_Exposure" and "_AtmosphereThickness",
// the ground colour below the horizon, the sun's glow; the high-quality sky adds a sun disc and
// drifting clouds.
inline constexpr const char* kSkyFragment = R"(#version 330 core
in vec2 vUv;
out vec4 outColor;
uniform mat4 uInverseViewProjection;
uniform vec3 uSkyTint;
uniform vec3 uGroundColor;
uniform float uExposure;
uniform float uThickness;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform int uHigh;
uniform float uSunSize;
uniform vec3 uCloudColor;
uniform float uTime;
uniform int uFogOn;
uniform vec3 uFogColor;

float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float noise(vec2 p) {
    vec2 i = floor(p), f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1, 0)), u.x), mix(hash(i + vec2(0, 1)), hash(i + vec2(1, 1)), u.x), u.y);
}
float fbm(vec2 p) {
    float v = 0.0, a = 0.5;
    for (int i = 0; i < 5; ++i) { v += a * noise(p); p *= 2.03; a *= 0.5; }
    return v;
}

void main() {
    vec4 far = uInverseViewProjection * vec4(vUv * 2.0 - 1.0, 1.0, 1.0);
    vec4 near = uInverseViewProjection * vec4(vUv * 2.0 - 1.0, -1.0, 1.0);
    vec3 dir = normalize(far.xyz / far.w - near.xyz / near.w);
    vec3 toSun = -uSunDirection;
    float up = dir.y;
    float day = clamp(toSun.y * 2.0 + 0.3, 0.05, 1.0);
    vec3 zenith = uSkyTint * vec3(0.55, 0.75, 1.25) * day;
    vec3 horizon = mix(vec3(0.9, 0.85, 0.75), uSkyTint * 1.4, 0.35) * day;
    // A thicker atmosphere reddens and brightens the horizon.
    horizon = mix(horizon, horizon * vec3(1.2, 0.8, 0.55), clamp((uThickness - 1.0) * 0.3, 0.0, 0.8));
    float t = pow(clamp(up, 0.0, 1.0), 0.45 / max(uThickness, 0.05));
    vec3 sky = mix(horizon, zenith, t);
    float sunDot = max(dot(dir, toSun), 0.0);
    sky += uSunColor * pow(sunDot, 24.0) * 0.35;
    if (uHigh != 0) {
        sky += uSunColor * smoothstep(1.0 - uSunSize * 0.1, 1.0 - uSunSize * 0.08, sunDot) * 4.0;
        if (up > 0.0) {
            vec2 at = dir.xz / (up + 0.15) * 1.6 + vec2(uTime * 0.01, 0.0);
            float cover = smoothstep(0.45, 0.8, fbm(at));
            sky = mix(sky, uCloudColor * (0.55 + 0.45 * day), cover * smoothstep(0.0, 0.2, up));
        }
    }
    vec3 ground = uGroundColor * day;
    vec3 color = mix(ground, sky, smoothstep(-0.02, 0.01, up));
    color *= uExposure * 0.8;
    if (uFogOn != 0) color = mix(color, uFogColor, (1.0 - smoothstep(0.0, 0.25, up)) * 0.8);
    outColor = vec4(color, 1.0);
}
)";

// Image passes: 0 bright parts, 1 blur down, 2 blur up, 3 add bloom; 4 a plain copy.
inline constexpr const char* kImageFragment = R"(#version 330 core
in vec2 vUv;
out vec4 outColor;
uniform sampler2D uSource;
uniform sampler2D uBloom;
uniform int uPass;
uniform float uSpread;
uniform vec4 uThreshold;  // "_ThresholdParams": x scale, y offset (-threshold)
uniform float uIntensity;
vec4 taps(float spread) {
    vec2 texel = spread / vec2(textureSize(uSource, 0));
    return (texture(uSource, vUv + texel * vec2(1, 1)) + texture(uSource, vUv + texel * vec2(-1, 1)) +
            texture(uSource, vUv + texel * vec2(1, -1)) + texture(uSource, vUv + texel * vec2(-1, -1))) * 0.25;
}
void main() {
    if (uPass == 0) {
        vec4 c = taps(uSpread);
        outColor = max(c * uThreshold.x + vec4(uThreshold.y), vec4(0.0));
    } else if (uPass == 1 || uPass == 2) {
        outColor = taps(uSpread * (uPass == 1 ? 1.0 : 0.5));
    } else if (uPass == 3) {
        outColor = texture(uSource, vUv) + texture(uBloom, vUv) * uIntensity;
    } else {
        outColor = texture(uSource, vUv);
    }
}
)";

}  // namespace frontend::glsl
