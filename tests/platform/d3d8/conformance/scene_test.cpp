// The scene parser: every line kind read as the format says, and a malformed scene refused
// with the line and the reason.
#include <gtest/gtest.h>

#include <string>

#include "tests/platform/d3d8/conformance/scene.h"

namespace conformance {
namespace {

// The header lines every scene has.
const std::string kHead =
    "size 320 240\n"
    "clear 40 90 160 z\n"
    "eye 0 0 -4\n"
    "proj 0.1 1000 1.333333 0.785398185\n"
    "texture NONE\n"
    "fvf 0x042\n"
    "mode 0\n";

const std::string kTriangle =
    "prim 0x00\n"
    "v -1 -1 0 0xFFFF0000\n"
    "v 0 1 0 0xFF00FF00\n"
    "v 1 -1 0 0xFF0000FF\n";

// Two primitives of different kinds follow one header, so the test also shows how vertices of
// consecutive calls share one array. The viewport and clearrect lines are left to
// ReadsViewportClearRectsAndTwoCoordinateSets.
TEST(SceneParser, ReadsEveryLineKind) {
    // The first two lines carry a whole-line and a trailing comment, which must not count as
    // values. The numbers mix decimal and hexadecimal on purpose: the blue component 0x03 has to
    // come out as 3.
    const std::string text =
        "# a comment line\n"
        "size 64 32   # trailing comment\n"
        "clear 1 2 0x03 z 0.5\n"
        "eye 1.5 -2 -4\n"
        "proj 0.1 1000 2 0.5\n"
        "texture gen:alpha16\n"
        "fvf 0x142\n"
        "mode 2\n"
        "stage 12 2 0 2 2 0\n"
        "tss 13 4\n"
        "tss 15 4280336448\n"
        "rs 27 1\n"
        "rs 171 3\n"
        "prim 0x1B\n"
        "v 1 2 3 0x80FF8040 0.25 0.75\n"
        "v 4 5 6 0x80FF8040 0 1\n"
        "v 7 8 9 0x80FF8040 1 0\n"
        "v 10 11 12 0x80FF8040 1 1\n"
        "draw LINESTRIP 2 0x20\n"
        "v 0 0 0 0xFF000000 0 0\n"
        "v 1 0 0 0xFF000000 0 0\n"
        "v 1 1 0 0xFF000000 0 0\n";
    Scene s;
    std::string error;
    // An assertion rather than an expectation, because the scene's contents are unspecified after
    // a failed parse and the checks below would then mean nothing.
    ASSERT_TRUE(parseScene(text, s, error)) << error;
    EXPECT_EQ(s.width, 64);
    EXPECT_EQ(s.height, 32);
    EXPECT_EQ(s.clearRed, 1);
    EXPECT_EQ(s.clearBlue, 3);
    EXPECT_TRUE(s.clearDepth);
    EXPECT_FLOAT_EQ(s.clearZ, 0.5f);
    EXPECT_FLOAT_EQ(s.eye[0], 1.5f);
    EXPECT_FLOAT_EQ(s.aspect, 2.0f);
    EXPECT_EQ(s.texture, TextureKind::Generated);
    EXPECT_EQ(s.textureName, "alpha16");
    EXPECT_EQ(s.fvf, 0x142u);
    EXPECT_EQ(s.mode, 2);
    ASSERT_TRUE(s.hasStage);
    EXPECT_EQ(s.stage[0], 12u);
    ASSERT_EQ(s.stageStates.size(), 2u);
    // The decimal 4280336448 in the text is 0xFF20C040, which is above the largest signed 32-bit
    // value, so state values have to be read as unsigned. Being second in the vector also shows
    // that file order is kept.
    EXPECT_EQ(s.stageStates[1], (std::pair<uint32_t, uint32_t>{15, 0xFF20C040u}));
    ASSERT_EQ(s.renderStates.size(), 2u);
    EXPECT_EQ(s.renderStates[1], (std::pair<uint32_t, uint32_t>{171, 3}));
    ASSERT_EQ(s.primitives.size(), 2u);
    // The prim line names no type. Its flags 0x1B are 0x01 + 0x02 + 0x08 + 0x10, and the quad bit
    // 0x01 turns it into a strip of two triangles over four vertices.
    EXPECT_EQ(s.primitives[0].type, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(s.primitives[0].count, 2u);
    EXPECT_EQ(s.primitives[0].flags, 0x1Bu);
    EXPECT_EQ(s.primitives[1].type, D3DPT_LINESTRIP);
    EXPECT_EQ(s.primitives[1].count, 2u);
    // The quad before it used vertices 0 to 3, so the line strip starts at index 4. Two connected
    // lines need three vertices, which makes the total of seven checked below.
    EXPECT_EQ(s.primitives[1].firstVertex, 4u);
    EXPECT_EQ(s.primitives[1].vertexCount, 3u);
    ASSERT_EQ(s.vertices.size(), 7u);
    EXPECT_EQ(s.vertices[0].color, 0x80FF8040u);
    EXPECT_FLOAT_EQ(s.vertices[0].u, 0.25f);
    EXPECT_FLOAT_EQ(s.vertices[3].z, 12.0f);
}

TEST(SceneParser, ClearWithoutDepthAndFileTexture) {
    // The valid scene is edited in place instead of being written out again. Each length passed to
    // replace must equal that of the text searched for (17 and 12 here), or a piece of the old
    // line stays behind. If kHead changes and find misses, replace throws out_of_range, so the
    // test cannot quietly run on the unedited header.
    std::string text = kHead + kTriangle;
    text.replace(text.find("clear 40 90 160 z"), 17, "clear 40 90 160 noz");
    text.replace(text.find("texture NONE"), 12, "texture ../assets/check.bmp");
    Scene s;
    std::string error;
    ASSERT_TRUE(parseScene(text, s, error)) << error;
    EXPECT_FALSE(s.clearDepth);
    EXPECT_EQ(s.texture, TextureKind::File);
    // The path comes back exactly as written, with its leading "..", and is not yet joined to the
    // scene file's folder.
    EXPECT_EQ(s.texturePath, "../assets/check.bmp");
}

// The lines of the later format: two coordinate sets, a viewport, Clear with rectangles (any
// number of lines, none or several rectangles each, negative coordinates kept) and the
// generated textures read from files.
TEST(SceneParser, ReadsViewportClearRectsAndTwoCoordinateSets) {
    // A clearrect line has five leading values (flags, three colour components, depth) and then
    // four per rectangle. The first line therefore carries 13 values, 5 + 2 * 4, the second stops
    // after the depth and the third holds a single rectangle.
    std::string text = kHead +
                       "viewport 10 20 300 200 0.2 0.6\n"
                       "clearrect 1 200 60 30 1 20 20 140 120 180 30 200 60\n"
                       "clearrect 2 0 0 0 0.25\n"
                       "clearrect 3 1 2 3 0.5 -10 -5 400 230\n"
                       "prim 0x10\n"
                       "v -1 -1 0 0xFF102030 0 1 2 0\n"
                       "v 0 1 0 0xFF102030 0.5 0 1 0.25\n"
                       "v 1 -1 0 0xFF102030 1 1 0 1\n";
    // The vertices above have eight values each, so the format must become 0x242, the one with two
    // coordinate sets. Under the header's 0x042 their shape would be refused.
    text.replace(text.find("fvf 0x042"), 9, "fvf 0x242");
    text.replace(text.find("texture NONE"), 12, "texture gen:dxt5");
    Scene s;
    std::string error;
    ASSERT_TRUE(parseScene(text, s, error)) << error;
    EXPECT_EQ(s.fvf, 0x242u);
    // The count sits in bits 8 to 11 of the format: 0x242 & 0xF00 is 0x200, and shifted right by 8
    // that gives 2.
    EXPECT_EQ(coordinateSets(s.fvf), 2);
    EXPECT_EQ(s.textureName, "dxt5");
    EXPECT_EQ(rawTextureFormat(s.textureName), D3DFMT_DXT5);
    ASSERT_TRUE(s.hasViewport);
    EXPECT_EQ(s.viewport.x, 10u);
    EXPECT_EQ(s.viewport.height, 200u);
    EXPECT_FLOAT_EQ(s.viewport.minZ, 0.2f);
    EXPECT_FLOAT_EQ(s.viewport.maxZ, 0.6f);
    ASSERT_EQ(s.clearRects.size(), 3u);
    EXPECT_EQ(s.clearRects[0].flags, 1u);
    EXPECT_EQ(s.clearRects[0].red, 200);
    ASSERT_EQ(s.clearRects[0].rects.size(), 2u);
    // The second rectangle is 180 30 200 60, so x1 and y2 are its first and last numbers. Checking
    // both ends catches a parser that is off by one value between rectangles.
    EXPECT_EQ(s.clearRects[0].rects[1].x1, 180);
    EXPECT_EQ(s.clearRects[0].rects[1].y2, 60);
    EXPECT_TRUE(s.clearRects[1].rects.empty());
    EXPECT_FLOAT_EQ(s.clearRects[1].depth, 0.25f);
    ASSERT_EQ(s.clearRects[2].rects.size(), 1u);
    // The rectangle reaches past the left edge and past the 320 pixel width, and both coordinates
    // must survive: the parser does not clip to the scene.
    EXPECT_EQ(s.clearRects[2].rects[0].x1, -10);
    EXPECT_EQ(s.clearRects[2].rects[0].x2, 400);
    ASSERT_EQ(s.vertices.size(), 3u);
    EXPECT_FLOAT_EQ(s.vertices[0].u1, 2.0f);
    EXPECT_FLOAT_EQ(s.vertices[1].u, 0.5f);
    EXPECT_FLOAT_EQ(s.vertices[1].v1, 0.25f);
}

// Every generated texture name the format lists, and the format of those read from files.
TEST(SceneParser, KnowsEveryGeneratedTexture) {
    // These names are known but have no raw file behind them, so D3DFMT_UNKNOWN is the right
    // answer for them and not a sign of a bad name. Callers need isGeneratedTexture to tell the
    // two apart.
    for (const char* name : {"colors4", "alpha16", "levels64"}) {
        EXPECT_TRUE(isGeneratedTexture(name)) << name;
        EXPECT_EQ(rawTextureFormat(name), D3DFMT_UNKNOWN) << name;
    }
    const std::pair<const char*, D3DFORMAT> files[] = {{"r5g6b5", D3DFMT_R5G6B5},
                                                       {"x1r5g5b5", D3DFMT_X1R5G5B5},
                                                       {"a1r5g5b5", D3DFMT_A1R5G5B5},
                                                       {"a4r4g4b4", D3DFMT_A4R4G4B4},
                                                       {"a8", D3DFMT_A8},
                                                       {"l8", D3DFMT_L8},
                                                       {"a8l8", D3DFMT_A8L8},
                                                       {"dxt1", D3DFMT_DXT1},
                                                       {"dxt3", D3DFMT_DXT3},
                                                       {"dxt5", D3DFMT_DXT5}};
    for (const auto& [name, format] : files) {
        EXPECT_TRUE(isGeneratedTexture(name)) << name;
        EXPECT_EQ(rawTextureFormat(name), format) << name;
    }
    // Both are names of real Direct3D formats, yet not of textures in the list. The lookup must go
    // by the list and not accept whatever looks like a format.
    EXPECT_FALSE(isGeneratedTexture("dxt2"));
    EXPECT_FALSE(isGeneratedTexture("a8r8g8b8"));
}

// Vertex counts of every primitive type of a draw line.
struct DrawCase {
    // Becomes the suffix of the test's name, so it has to be unique in the list and made of
    // letters and digits.
    const char* name;
    const char* type;
    // Counts primitives, not vertices, as the draw line does.
    int count;
    // Follows from the count n: n for points, 2n for a line list, n + 1 for a line strip, 3n for a
    // triangle list, and n + 2 for a triangle strip or fan.
    int vertices;
};

class SceneDraws : public ::testing::TestWithParam<DrawCase> {};

// Tries the exact vertex count first and then one fewer, so a type whose formula is too small or
// too large fails on one side or the other.
TEST_P(SceneDraws, ReadTheVerticesTheTypeNeeds) {
    const DrawCase& c = GetParam();
    std::string text = kHead + "draw " + c.type + " " + std::to_string(c.count) + " 0x00\n";
    // All vertices are the same point, since only their number matters to the parser here.
    for (int i = 0; i < c.vertices; ++i) text += "v 0 0 0 0xFF000000\n";
    Scene s;
    std::string error;
    ASSERT_TRUE(parseScene(text, s, error)) << error;
    EXPECT_EQ(s.primitives.at(0).vertexCount, static_cast<uint32_t>(c.vertices));
    // One vertex short is refused.
    text = text.substr(0, text.rfind("v 0"));
    // Cutting at the last "v 0" drops the final vertex line whole. The scene object is reused, and
    // only the return value is checked because its contents mean nothing after a failure.
    EXPECT_FALSE(parseScene(text, s, error));
}

INSTANTIATE_TEST_SUITE_P(Types, SceneDraws,
                         ::testing::Values(DrawCase{"PointList", "POINTLIST", 3, 3},
                                           DrawCase{"LineList", "LINELIST", 2, 4},
                                           DrawCase{"LineStrip", "LINESTRIP", 3, 4},
                                           DrawCase{"TriangleList", "TRIANGLELIST", 2, 6},
                                           DrawCase{"TriangleStrip", "TRIANGLESTRIP", 3, 5},
                                           DrawCase{"TriangleFan", "TRIANGLEFAN", 4, 6}),
                         [](const auto& info) { return std::string(info.param.name); });

// Malformed scenes: the text, the line the error names, and a word of the reason.
struct Malformed {
    const char* name;
    // An owned string, because the rows are put together from kHead, kTriangle and fragments. The
    // name and the reason can stay pointers to literals.
    std::string text;
    int line;  // 0: the error is about the whole file
    const char* reason;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Malformed. Without it a failing case would be shown as the raw bytes of the struct.
void PrintTo(const Malformed& m, std::ostream* os) { *os << m.name; }

class SceneRefusals : public ::testing::TestWithParam<Malformed> {};

TEST_P(SceneRefusals, NameTheLineAndTheReason) {
    const Malformed& m = GetParam();
    Scene s;
    std::string error;
    // Stops the case if the scene is accepted, since there would be no error text to examine.
    ASSERT_FALSE(parseScene(m.text, s, error));
    if (m.line > 0) {
        EXPECT_EQ(error.rfind("line " + std::to_string(m.line) + ":", 0), 0u) << error;
    }
    // The reason is matched as a substring, so a message may be reworded around it as long as
    // these words stay.
    EXPECT_NE(error.find(m.reason), std::string::npos) << error;
}

// kHead is 7 lines, so its lines are 1..7 and the first primitive's line is 8.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneRefusals,
    ::testing::Values(
        Malformed{"UnknownKey", kHead + "colour 1 2 3\n" + kTriangle, 8, "unknown line kind"},
        Malformed{"KeyTwice", kHead + "mode 0\n" + kTriangle, 8, "given twice"},
        Malformed{"MissingKey", kHead.substr(kHead.find('\n') + 1) + kTriangle, 0, "'size'"},
        Malformed{"NoPrimitive", kHead, 0, "no prim"},
        Malformed{"WrongTokenCount", "size 320\n" + kHead.substr(kHead.find('\n') + 1) + kTriangle,
                  1, "takes 2 values"},
        Malformed{"NotANumber", kHead + "prim 0x00\nv -1 x 0 0xFF\nv 0 1 0 0xFF\nv 1 -1 0 0xFF\n",
                  9, "not a number"},
        Malformed{"ColourTooLarge",
                  kHead + "prim 0x00\nv -1 -1 0 0x1FFFFFFFF\nv 0 1 0 0xFF\nv 1 -1 0 0xFF\n", 9,
                  "unsigned 32-bit"},
        Malformed{"NegativeInteger", kHead + "rs 27 -1\n" + kTriangle, 8, "unsigned 32-bit"},
        Malformed{"ComponentAbove255",
                  "size 320 240\nclear 256 0 0 z\n" + kHead.substr(kHead.find("eye")) + kTriangle,
                  2, "above 255"},
        Malformed{"ClearWithoutZWord",
                  "size 320 240\nclear 1 2 3 depth\n" + kHead.substr(kHead.find("eye")) + kTriangle,
                  2, "'z' or 'noz'"},
        Malformed{"BadFvf", kHead.substr(0, kHead.find("fvf")) + "fvf 0x002\nmode 0\n" + kTriangle,
                  6, "fvf must be"},
        Malformed{"BadMode", kHead.substr(0, kHead.find("mode")) + "mode 1\n" + kTriangle, 7,
                  "mode must be"},
        Malformed{"UnknownGeneratedTexture",
                  kHead.substr(0, kHead.find("texture")) + "texture gen:noise\n" +
                      kHead.substr(kHead.find("fvf")) + kTriangle,
                  5, "unknown generated texture"},
        Malformed{"StateTwice", kHead + "rs 27 1\nrs 27 0\n" + kTriangle, 9, "given twice"},
        Malformed{"FillModeInAnRsLine", kHead + "rs 8 2\n" + kTriangle, 8, "primitive flags"},
        Malformed{"VertexOutsidePrimitive", kHead + "v 0 0 0 0xFF\n" + kTriangle, 8,
                  "outside any prim"},
        Malformed{"TooManyVertices", kHead + kTriangle + "v 0 0 0 0xFF\n", 12, "more vertices"},
        Malformed{"TooFewVertices",
                  kHead + "prim 0x01\nv 0 0 0 0xFF\nv 0 0 0 0xFF\nv 0 0 0 0xFF\n" + kTriangle, 8,
                  "needs 4 vertices"},
        Malformed{"VertexShapeOfAnotherFormat",
                  kHead + "prim 0x00\nv 0 0 0 0 0\nv 0 0 0 0 0\nv 0 0 0 0 0\n", 9,
                  "'x y z colour'"},
        Malformed{"UnknownFlags",
                  kHead + "prim 0x40\n" + kTriangle.substr(kTriangle.find('\n') + 1), 8,
                  "unknown bits"},
        Malformed{"DrawWithQuadBit", kHead + "draw LINELIST 1 0x01\nv 0 0 0 0xFF\nv 0 0 0 0xFF\n",
                  8, "quad bit"},
        Malformed{"UnknownPrimitiveType", kHead + "draw QUADLIST 1 0x00\n", 8,
                  "unknown primitive type"},
        Malformed{"ZeroDrawCount", kHead + "draw POINTLIST 0 0x00\n", 8, "draw count"},
        Malformed{"ViewportTwice",
                  kHead + "viewport 0 0 8 8 0 1\nviewport 0 0 8 8 0 1\n" + kTriangle, 9,
                  "given twice"},
        Malformed{"ViewportShort", kHead + "viewport 0 0 8 8 0\n" + kTriangle, 8, "takes 6 values"},
        Malformed{"ViewportNegativeOrigin", kHead + "viewport -1 0 8 8 0 1\n" + kTriangle, 8,
                  "unsigned 32-bit"},
        Malformed{"ClearRectWithoutDepth", kHead + "clearrect 1 0 0 0\n" + kTriangle, 8,
                  "whole rectangles"},
        Malformed{"ClearRectHalfARectangle", kHead + "clearrect 1 0 0 0 1 0 0 8\n" + kTriangle, 8,
                  "whole rectangles"},
        Malformed{"ClearRectUnknownFlags", kHead + "clearrect 4 0 0 0 1\n" + kTriangle, 8,
                  "clearrect flags"},
        Malformed{"ClearRectNoFlags", kHead + "clearrect 0 0 0 0 1\n" + kTriangle, 8,
                  "clearrect flags"},
        Malformed{"ClearRectCoordinateNotInteger",
                  kHead + "clearrect 1 0 0 0 1 0 0 8.5 8\n" + kTriangle, 8, "32-bit integer"},
        Malformed{"ClearRectCoordinateTooLarge",
                  kHead + "clearrect 1 0 0 0 1 0 0 2147483648 8\n" + kTriangle, 8,
                  "32-bit integer"},
        Malformed{"TwoSetsVertexWithOneSet",
                  kHead.substr(0, kHead.find("fvf")) + "fvf 0x242\nmode 0\nprim 0x00\n" +
                      "v 0 0 0 0xFF 0 0\nv 0 0 0 0xFF 0 0\nv 0 0 0 0xFF 0 0\n",
                  9, "'x y z colour u0 v0 u1 v1'"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace conformance
