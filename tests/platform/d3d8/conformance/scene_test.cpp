// The scene parser: every line kind read as the format says, and a malformed scene refused
// with the line and the reason.
#include <gtest/gtest.h>

#include <string>

#include "scene.h"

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

// The values differ from the Scene defaults where they are checked, so a line that was accepted
// but not stored would show up.
TEST(SceneParser, ReadsEveryLineKind) {
    // fvf 0x142 is the format with both colour and texture coordinates, so each vertex line here
    // has six values. Numbers are mixed between decimal and hex to cover both readings.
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
    // A failed parse leaves the scene unspecified, so the test stops here instead of checking its
    // fields.
    ASSERT_TRUE(parseScene(text, s, error)) << error;
    EXPECT_EQ(s.width, 64);
    EXPECT_EQ(s.height, 32);
    EXPECT_EQ(s.clearRed, 1);
    // Written as 0x03 in the text: colour components take hex too.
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
    // The size is asserted because the next line indexes into the vector; the same holds for the
    // other size assertions below.
    ASSERT_EQ(s.stageStates.size(), 2u);
    // 4280336448 is 0xFF20C040 in decimal. It lies above the signed 32-bit range, so it shows that
    // state values are read as unsigned.
    EXPECT_EQ(s.stageStates[1], (std::pair<uint32_t, uint32_t>{15, 0xFF20C040u}));
    ASSERT_EQ(s.renderStates.size(), 2u);
    EXPECT_EQ(s.renderStates[1], (std::pair<uint32_t, uint32_t>{171, 3}));
    ASSERT_EQ(s.primitives.size(), 2u);
    // 0x1B is 0x10 + 0x08 + 0x02 + 0x01. The lowest bit is kQuad, which turns the prim line into a
    // strip of 2 triangles.
    EXPECT_EQ(s.primitives[0].type, D3DPT_TRIANGLESTRIP);
    EXPECT_EQ(s.primitives[0].count, 2u);
    EXPECT_EQ(s.primitives[0].flags, 0x1Bu);
    EXPECT_EQ(s.primitives[1].type, D3DPT_LINESTRIP);
    EXPECT_EQ(s.primitives[1].count, 2u);
    // The quad before it took vertices 0 to 3.
    EXPECT_EQ(s.primitives[1].firstVertex, 4u);
    // A line strip of 2 segments shares its middle point, so it reads 2 + 1 vertices.
    EXPECT_EQ(s.primitives[1].vertexCount, 3u);
    // 4 for the quad and 3 for the line strip.
    ASSERT_EQ(s.vertices.size(), 7u);
    EXPECT_EQ(s.vertices[0].color, 0x80FF8040u);
    EXPECT_FLOAT_EQ(s.vertices[0].u, 0.25f);
    EXPECT_FLOAT_EQ(s.vertices[3].z, 12.0f);
}

// Changes two header lines of a scene that is otherwise valid, so only the forms under test differ
// from kHead.
TEST(SceneParser, ClearWithoutDepthAndFileTexture) {
    std::string text = kHead + kTriangle;
    // 17 is the length of the text searched for, so the whole line is replaced and its newline
    // stays; the 12 below works the same way.
    text.replace(text.find("clear 40 90 160 z"), 17, "clear 40 90 160 noz");
    text.replace(text.find("texture NONE"), 12, "texture ../assets/check.bmp");
    Scene s;
    std::string error;
    ASSERT_TRUE(parseScene(text, s, error)) << error;
    EXPECT_FALSE(s.clearDepth);
    EXPECT_EQ(s.texture, TextureKind::File);
    // The path is kept as written, with its "../" unresolved, and the parser does not need the
    // file to exist.
    EXPECT_EQ(s.texturePath, "../assets/check.bmp");
}

// Vertex counts of every primitive type of a draw line.
struct DrawCase {
    // Becomes the last part of the test's name, so it may hold only characters that GoogleTest
    // allows there.
    const char* name;
    // The word as a draw line spells it.
    const char* type;
    int count;
    int vertices;
};

class SceneDraws : public ::testing::TestWithParam<DrawCase> {};

TEST_P(SceneDraws, ReadTheVerticesTheTypeNeeds) {
    const DrawCase& c = GetParam();
    // kHead supplies every required key, so the vertex count is the one thing that can make this
    // scene fail.
    std::string text = kHead + "draw " + c.type + " " + std::to_string(c.count) + " 0x00\n";
    // The vertices may all coincide, because the parser counts them and does not look at their
    // geometry.
    for (int i = 0; i < c.vertices; ++i) text += "v 0 0 0 0xFF000000\n";
    Scene s;
    std::string error;
    ASSERT_TRUE(parseScene(text, s, error)) << error;
    EXPECT_EQ(s.primitives.at(0).vertexCount, static_cast<uint32_t>(c.vertices));
    // One vertex short is refused.
    text = text.substr(0, text.rfind("v 0"));
    // The text now ends inside the primitive, so the shortage is found at the end of the file.
    // Reusing s is fine because parseScene resets it.
    EXPECT_FALSE(parseScene(text, s, error));
}

// The counts are above 1 so that the formulas give distinct results: 2 triangles as a list need 6
// vertices, while a strip of 3 needs 5 and a fan of 4 needs 6.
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
    // A std::string rather than a pointer, because the cases are joined together from pieces of
    // kHead and kTriangle.
    std::string text;
    int line;  // 0: the error is about the whole file
    // Matched as a part of the message, so the rest of the wording can change without breaking the
    // case.
    const char* reason;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the same namespace as
// Malformed. It makes a failure show the case's name instead of the raw contents of the struct.
void PrintTo(const Malformed& m, std::ostream* os) { *os << m.name; }

class SceneRefusals : public ::testing::TestWithParam<Malformed> {};

// Checks the reason as well as the refusal, so a scene turned away for some other mistake in its
// text does not pass.
TEST_P(SceneRefusals, NameTheLineAndTheReason) {
    const Malformed& m = GetParam();
    Scene s;
    std::string error;
    ASSERT_FALSE(parseScene(m.text, s, error));
    // Errors about the whole file carry no line prefix, so for them only the reason is checked.
    if (m.line > 0) {
        EXPECT_EQ(error.rfind("line " + std::to_string(m.line) + ":", 0), 0u) << error;
    }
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
        Malformed{"ZeroDrawCount", kHead + "draw POINTLIST 0 0x00\n", 8, "draw count"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace conformance
