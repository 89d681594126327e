// scene.h: a reference scene as its text file describes it (README.md of this folder, "Scene
// file"), and the parser that reads one.
//
// The parser takes every line kind of the format: size, clear (with or without depth), eye,
// proj, texture (a file, NONE or gen:NAME), fvf (four vertex formats), viewport, clearrect,
// mode, stage, tss, rs, prim, draw (every primitive type) and v. It refuses, with the line
// number and what is wrong, anything the format does not allow: unknown keys, a key given
// twice, a missing key, wrong token counts, numbers that do not parse or do not fit, vertices
// outside a primitive, a primitive with too few or too many vertices, and vertices whose shape
// does not match the vertex format.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <d3d8.h>

namespace conformance {

// One DrawPrimitive call of the scene.
struct Primitive {
    uint32_t flags = 0;  // kQuad, kWireframe, kCullCw, kCullCcw, kTextured, kPointFill
    D3DPRIMITIVETYPE type = D3DPT_TRIANGLELIST;
    uint32_t count = 1;        // primitives drawn
    uint32_t firstVertex = 0;  // index into Scene::vertices
    uint32_t vertexCount = 0;  // vertices the call reads
};

inline constexpr uint32_t kQuad = 0x01;
inline constexpr uint32_t kWireframe = 0x02;
inline constexpr uint32_t kCullCw = 0x04;
inline constexpr uint32_t kCullCcw = 0x08;
inline constexpr uint32_t kTextured = 0x10;
inline constexpr uint32_t kPointFill = 0x20;

// A vertex with every attribute any of the four formats has; the runner writes the ones of
// the scene's format.
struct SceneVertex {
    float x = 0, y = 0, z = 0;
    uint32_t color = 0xFFFFFFFFu;
    float u = 0, v = 0;    // coordinate set 0
    float u1 = 0, v1 = 0;  // coordinate set 1 (fvf 0x242)
};

// The vertex formats a scene may have: XYZ|DIFFUSE, XYZ|TEX1, XYZ|DIFFUSE|TEX1,
// XYZ|DIFFUSE|TEX2.
inline bool hasDiffuse(uint32_t fvf) { return (fvf & D3DFVF_DIFFUSE) != 0; }
inline int coordinateSets(uint32_t fvf) {
    return static_cast<int>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
}

// The viewport line: SetViewport after the first Clear.
struct SceneViewport {
    uint32_t x = 0, y = 0, width = 0, height = 0;
    float minZ = 0, maxZ = 1;
};

// A clearrect line: Clear(rects.size(), rects or NULL, flags, colour, depth, 0).
struct ClearRect {
    uint32_t flags = 0;  // D3DCLEAR_TARGET 1, D3DCLEAR_ZBUFFER 2, or both
    uint8_t red = 0, green = 0, blue = 0;
    float depth = 1.0f;
    std::vector<D3DRECT> rects;  // empty: the whole viewport
};

enum class TextureKind { None, File, Generated };

struct Scene {
    int width = 0, height = 0;
    uint8_t clearRed = 0, clearGreen = 0, clearBlue = 0;
    bool clearDepth = false;  // D3DCLEAR_ZBUFFER as well
    float clearZ = 1.0f;
    float eye[3] = {0, 0, 0};
    float zNear = 0, zFar = 0, aspect = 0, fovY = 0;
    TextureKind texture = TextureKind::None;
    std::string texturePath;  // File: the path as written, relative to the scene file
    std::string textureName;  // Generated: a name isGeneratedTexture knows
    uint32_t fvf = 0;         // 0x042, 0x102, 0x142 or 0x242
    int mode = 0;             // 0, or 2: everything in wireframe, untextured

    bool hasViewport = false;
    SceneViewport viewport;
    std::vector<ClearRect> clearRects;  // in file order

    bool hasStage = false;
    uint32_t stage[6] = {};  // COLOROP COLORARG1 COLORARG2 ALPHAOP ALPHAARG1 ALPHAARG2
    std::vector<std::pair<uint32_t, uint32_t>> stageStates;   // tss lines, in file order
    std::vector<std::pair<uint32_t, uint32_t>> renderStates;  // rs lines, in file order

    std::vector<Primitive> primitives;
    std::vector<SceneVertex> vertices;
};

// Parses the text of a scene file. On failure returns false and sets `error` to
// "line N: what is wrong" (or a message about the whole file); `out` is then unspecified.
bool parseScene(const std::string& text, Scene& out, std::string& error);

// The generated textures the format names: colors4, alpha16 and levels64 made from their
// description, the others read from assets/gen/NAME.raw.
bool isGeneratedTexture(const std::string& name);

// A generated texture whose texels are in a file, and its format (D3DFMT_UNKNOWN for the
// others).
D3DFORMAT rawTextureFormat(const std::string& name);

}  // namespace conformance
