// textured_shapes_test.cpp: dxTrianguloTex and dxCuadradoTex: vertices, texture and the
// mapping of a pixel rectangle onto the quad's corners.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <ostream>
#include <string>

#include "shapes/dxCuadradoTex.h"
#include "shapes/dxTrianguloTex.h"
#include "tests/support/fake_texture.h"
#include "tests/support/shape_probe.h"

namespace {

using fakes::FakeTexture;
using probe::texRecords;
using probe::verticesLeft;

// ---------------------------------------------------------------------------------------------
// Vertices of both textured shapes: one SetVertex finishes a vertex.
template <class Shape>
class TexturedShapeTest : public ::testing::Test {
protected:
    // Taken from the probe's per-class table: 3 for the triangle, 4 for the quad. The tests write
    // this->kVertices because the base class depends on the template parameter, so the bare name
    // would not be found.
    static constexpr int kVertices = probe::kVertexCount<Shape>;
};

using TexturedShapes = ::testing::Types<dxTrianguloTex, dxCuadradoTex>;
TYPED_TEST_SUITE(TexturedShapeTest, TexturedShapes);

TYPED_TEST(TexturedShapeTest, NewShapeHasNoTextureAndAllRecordsZero) {
    TypeParam shape(0);
    EXPECT_EQ(shape.GetTexture(), nullptr);
    EXPECT_EQ(shape.GetFlags(), 0u);
    EXPECT_EQ(shape.IsComplete(), E_FAIL);
    // Checks only the records the shape really has, 3 x 20 = 60 bytes for the triangle and 4 x 20
    // = 80 for the quad, so the read stays inside the array.
    EXPECT_TRUE(probe::allZero(shape, this->kVertices * sizeof(dxVerticeTex)));
    EXPECT_EQ(verticesLeft(shape), this->kVertices);
}

TYPED_TEST(TexturedShapeTest, StoresItsFlagsUnchanged) {
    // The last value has every bit set, so a constructor that masked or altered any flag would
    // show.
    for (DWORD flags : {0x00u, PF_WIREFRAME | PF_CULL_CW, 0xFFFFFFFFu}) {
        TypeParam shape(flags);
        EXPECT_EQ(shape.GetFlags(), flags);
    }
}

TYPED_TEST(TexturedShapeTest, SetVertexAloneFinishesEachVertex) {
    TypeParam shape(0);
    for (int i = 0; i < this->kVertices; ++i) {
        // Asked before every SetVertex, so the shape is seen incomplete with 0 up to kVertices - 1
        // vertices.
        EXPECT_EQ(shape.IsComplete(), E_FAIL);
        // Each axis gets a different multiple, for example (2, 4, 6) for vertex 2, so swapped axes
        // or records would show. These small whole numbers are exact in a float, which lets the
        // checks below compare with EXPECT_EQ.
        ASSERT_EQ(shape.SetVertex(static_cast<float>(i), 2.0f * i, 3.0f * i), S_OK);
    }
    EXPECT_EQ(shape.IsComplete(), S_OK);
    const dxVerticeTex* v = texRecords(shape);
    for (int i = 0; i < this->kVertices; ++i) {
        EXPECT_EQ(v[i].x, static_cast<float>(i));
        EXPECT_EQ(v[i].y, 2.0f * i);
        EXPECT_EQ(v[i].z, 3.0f * i);
        EXPECT_EQ(v[i].u, 0.0f);
        EXPECT_EQ(v[i].v, 0.0f);
    }

    // Sized for the quad, the larger shape. For the triangle only the first three records are
    // copied and compared, so the uninitialised tail is never read.
    unsigned char before[4 * sizeof(dxVerticeTex)];
    std::memcpy(before, shape.GetVertices(), this->kVertices * sizeof(dxVerticeTex));
    // On a full shape both setters must refuse. The value 9 occurs in no stored record, so a
    // refused call that still wrote into the array would fail the memcmp.
    EXPECT_EQ(shape.SetVertex(9, 9, 9), E_FAIL);
    EXPECT_EQ(shape.SetColor(9, 9, 9), E_FAIL);
    EXPECT_EQ(std::memcmp(before, shape.GetVertices(), this->kVertices * sizeof(dxVerticeTex)), 0);
    EXPECT_EQ(shape.IsComplete(), S_OK);
}

TYPED_TEST(TexturedShapeTest, GetVerticesIsTheTexturedArrayNotTheColouredOne) {
    TypeParam shape(0);
    ASSERT_EQ(shape.SetColor(255, 255, 255), S_OK);  // writes the coloured array only
    EXPECT_TRUE(probe::allZero(shape, this->kVertices * sizeof(dxVerticeTex)));

    // Byte pointers to the object and its records show that the array lies wholly inside the shape
    // rather than in a separate block. The end may coincide with the object's end, hence LE.
    const char* begin = reinterpret_cast<const char*>(&shape);
    const char* records = static_cast<const char*>(shape.GetVertices());
    EXPECT_GE(records, begin);
    EXPECT_LE(records + this->kVertices * sizeof(dxVerticeTex), begin + sizeof(shape));
}

TYPED_TEST(TexturedShapeTest, SetColorUsesUpTheCurrentVertex) {
    TypeParam shape(0);
    ASSERT_EQ(shape.SetColor(255, 255, 255), S_OK);
    // Starts at 1 because SetColor has already finished vertex 0. For a quad, one SetColor and
    // three SetVertex calls make up the four vertices.
    for (int i = 1; i < this->kVertices; ++i)
        ASSERT_EQ(shape.SetVertex(static_cast<float>(i), 0, 0), S_OK);
    EXPECT_EQ(shape.IsComplete(), S_OK);
    EXPECT_EQ(verticesLeft(shape), 0);

    const dxVerticeTex* v = texRecords(shape);
    EXPECT_EQ(v[0].x, 0.0f);  // skipped: keeps its position
    for (int i = 1; i < this->kVertices; ++i) EXPECT_EQ(v[i].x, static_cast<float>(i));
}

TEST(TexturedTriangle, IsCompleteAfterThreeVerticesAndRefusesTheFourth) {
    dxTrianguloTex triangle(0);
    // The count is a literal 3 here, so this test does not rest on the probe's table as the typed
    // tests do.
    for (int i = 0; i < 3; ++i) ASSERT_EQ(triangle.SetVertex(1, 1, 1), S_OK);
    EXPECT_EQ(triangle.IsComplete(), S_OK);
    EXPECT_EQ(triangle.SetVertex(1, 1, 1), E_FAIL);
}

// ---------------------------------------------------------------------------------------------
// SetTexture: u = pixel x / level-0 width, v = pixel y / level-0 height, for the corners
// (x, y), (x, y + height), (x + width, y), (x + width, y + height), in that vertex order.
struct Uv {
    float u, v;
};

// One row of the table below: a level-0 size, a pixel rectangle and the four coordinates expected
// in vertex order. The name also becomes the test's suffix, so it must be unique and hold only
// characters GoogleTest accepts in a name.
struct MappingCase {
    const char* name;
    UINT textureWidth, textureHeight;
    INT x, y, width, height;
    Uv expected[4];
};
// GoogleTest finds this overload by argument-dependent lookup; without it a failing case would be
// printed as the raw bytes of the struct.
void PrintTo(const MappingCase& c, std::ostream* os) { *os << c.name; }

class TextureMappingTest : public ::testing::TestWithParam<MappingCase> {};

TEST_P(TextureMappingTest, MapsTheRectangleOntoTheFourCorners) {
    const MappingCase& c = GetParam();
    FakeTexture texture(c.textureWidth, c.textureHeight);
    dxCuadradoTex quad(0);
    ASSERT_EQ(quad.SetTexture(&texture, c.x, c.y, c.width, c.height), S_OK);
    EXPECT_EQ(quad.GetTexture(), &texture);
    // The fake counts every GetLevelDesc call, failed ones included, so this pins SetTexture to a
    // single size query.
    EXPECT_EQ(texture.levelDescCalls(), 1);

    const dxVerticeTex* v = texRecords(quad);
    for (int i = 0; i < 4; ++i) {
        // Allows a few units in the last place, since thirds have no exact float and may round
        // differently depending on how the quotient is formed. Positions are compared exactly, as
        // nothing should have written them.
        EXPECT_FLOAT_EQ(v[i].u, c.expected[i].u) << "vertex " << i;
        EXPECT_FLOAT_EQ(v[i].v, c.expected[i].v) << "vertex " << i;
        EXPECT_EQ(v[i].x, 0.0f);  // positions untouched
        EXPECT_EQ(v[i].y, 0.0f);
        EXPECT_EQ(v[i].z, 0.0f);
    }
    EXPECT_EQ(verticesLeft(quad), 4);  // vertex count untouched
}

INSTANTIATE_TEST_SUITE_P(
    Rectangles, TextureMappingTest,
    ::testing::Values(
        // The demo scene: the whole 256 x 256 texture.
        MappingCase{"WholeTexture", 256, 256, 0, 0, 256, 256, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
        // 64/256, 32/128 and (64+128)/256, (32+64)/128.
        MappingCase{"InnerRectangle",
                    256,
                    128,
                    64,
                    32,
                    128,
                    64,
                    {{0.25f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.25f}, {0.75f, 0.75f}}},
        // Beyond the texture: 512/256 = 2, not clamped.
        MappingCase{"BeyondTheTexture", 256, 256, 0, 0, 512, 512, {{0, 0}, {0, 2}, {2, 0}, {2, 2}}},
        // Negative corner: -128/256, -64/256; the far corner is (0, 0).
        MappingCase{"NegativeCorner",
                    256,
                    256,
                    -128,
                    -64,
                    128,
                    64,
                    {{-0.5f, -0.25f}, {-0.5f, 0}, {0, -0.25f}, {0, 0}}},
        // Floating-point, not integer, division: 1/3 and 2/3 rather than 0.
        MappingCase{"ThirdsOfASmallTexture",
                    3,
                    3,
                    1,
                    1,
                    1,
                    1,
                    {{1.0f / 3, 1.0f / 3},
                     {1.0f / 3, 2.0f / 3},
                     {2.0f / 3, 1.0f / 3},
                     {2.0f / 3, 2.0f / 3}}},
        // Width and height divide separately: 256/512 = 0.5 across, 256/256 = 1 down.
        MappingCase{
            "WideTexture", 512, 256, 0, 0, 256, 256, {{0, 0}, {0, 1}, {0.5f, 0}, {0.5f, 1}}},
        // INT_MAX + 1 wraps to INT_MIN in 32-bit arithmetic: -2^31 / 256 = -2^23; INT_MAX
        // itself becomes the float 2^31, so 2^31 / 256 = 2^23.
        MappingCase{"SumWrapsAt32Bits",
                    256,
                    256,
                    INT_MAX,
                    0,
                    1,
                    256,
                    {{8388608.0f, 0}, {8388608.0f, 1}, {-8388608.0f, 0}, {-8388608.0f, 1}}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Refusals: nothing changes.
class TextureRefusalTest : public ::testing::Test {
protected:
    // A quad with its corners set and a first texture already mapped.
    void SetUp() override {
        // Only two of the four vertices are filled, which is why expectUnchanged looks for two
        // left: a refusal that moved the counter either way would show.
        ASSERT_EQ(quad.SetVertex(-1, -1, 0), S_OK);
        ASSERT_EQ(quad.SetVertex(-1, 1, 0), S_OK);
        // 64/256 = 0.25 and 128/256 = 0.5, so each stored coordinate is non-zero and a refused
        // call that cleared them would be noticed.
        ASSERT_EQ(quad.SetTexture(&first, 64, 64, 64, 64), S_OK);
        // Must come after the setters above, since it is the state every refusal is compared with.
        std::memcpy(before, quad.GetVertices(), sizeof(before));
    }
    // Compares the three things SetTexture could disturb: the texture pointer, all four records
    // byte for byte, and the vertex counter. It can be called repeatedly, because the counter is
    // read on a copy.
    void expectUnchanged() {
        EXPECT_EQ(quad.GetTexture(), &first);
        EXPECT_EQ(std::memcmp(before, quad.GetVertices(), sizeof(before)), 0);
        EXPECT_EQ(verticesLeft(quad), 2);
    }

    // Declared before the quad, so it is destroyed after it and the pointer the quad holds stays
    // valid for the quad's whole life.
    FakeTexture first{256, 256};
    dxCuadradoTex quad{0};
    unsigned char before[4 * sizeof(dxVerticeTex)];
};

TEST_F(TextureRefusalTest, NullTextureIsRefused) {
    EXPECT_EQ(quad.SetTexture(nullptr, 0, 0, 256, 256), E_FAIL);
    expectUnchanged();
}

TEST_F(TextureRefusalTest, TextureWhoseLevelDescriptionFailsIsRefused) {
    FakeTexture broken(128, 128);
    broken.setLevelDescResult(D3DERR_INVALIDCALL);
    // The fake leaves the description unfilled when it fails, so there is no size to divide by.
    // The expected answer is E_FAIL, not the D3DERR_INVALIDCALL that the texture reported.
    EXPECT_EQ(quad.SetTexture(&broken, 0, 0, 128, 128), E_FAIL);
    expectUnchanged();
}

TEST_F(TextureRefusalTest, TextureWithAnEmptyLevelZeroIsRefused) {
    // GetLevelDesc succeeds for these, so the size itself must be checked: dividing by a zero side
    // would give infinity for 16/0 and NaN for 0/0. One zero side is enough to refuse. The same
    // quad serves all three passes because each refusal leaves it as it was.
    for (auto [w, h] : {std::pair<UINT, UINT>{0, 256}, {256, 0}, {0, 0}}) {
        FakeTexture empty(w, h);
        EXPECT_EQ(quad.SetTexture(&empty, 0, 0, 16, 16), E_FAIL) << w << " x " << h;
        expectUnchanged();
    }
}

TEST(TexturedQuad, NullTextureOnANewQuadLeavesNoTextureAndZeroCoordinates) {
    dxCuadradoTex quad(0);
    EXPECT_EQ(quad.SetTexture(nullptr, 0, 0, 256, 256), E_FAIL);
    EXPECT_EQ(quad.GetTexture(), nullptr);
    EXPECT_TRUE(probe::allZero(quad, 4 * sizeof(dxVerticeTex)));
}

TEST(TexturedQuad, SecondSetTextureReplacesTheTextureAndAllCoordinates) {
    FakeTexture a(256, 256), b(128, 64);
    dxCuadradoTex quad(0);
    // This first mapping yields only 0 and 1, values absent from the expected table below, so any
    // coordinate left over from it would show.
    ASSERT_EQ(quad.SetTexture(&a, 0, 0, 256, 256), S_OK);
    ASSERT_EQ(quad.SetTexture(&b, 32, 16, 32, 16), S_OK);
    EXPECT_EQ(quad.GetTexture(), &b);
    // 32/128 = 0.25, 64/128 = 0.5 across; 16/64 = 0.25, 32/64 = 0.5 down.
    const dxVerticeTex* v = texRecords(quad);
    const Uv expected[4] = {{0.25f, 0.25f}, {0.25f, 0.5f}, {0.5f, 0.25f}, {0.5f, 0.5f}};
    for (int i = 0; i < 4; ++i) {
        // Exact comparison is fine here: quarters and halves are represented exactly in a float.
        EXPECT_EQ(v[i].u, expected[i].u) << i;
        EXPECT_EQ(v[i].v, expected[i].v) << i;
    }
}

TEST(TexturedQuad, TakesAndDropsNoReferenceOnItsTexture) {
    FakeTexture texture(256, 256);
    {
        // The inner scope destroys the quad before the counts are read, so a Release made by its
        // destructor would be counted too.
        dxCuadradoTex quad(0);
        ASSERT_EQ(quad.SetTexture(&texture, 0, 0, 256, 256), S_OK);
    }
    // The two counts are checked separately, not as a balance, so even a matched AddRef and
    // Release would fail.
    EXPECT_EQ(texture.addRefs(), 0);
    EXPECT_EQ(texture.releases(), 0);
}

TEST(TexturedQuad, SetVertexKeepsTheTextureCoordinates) {
    FakeTexture texture(256, 128);
    dxCuadradoTex quad(0);
    ASSERT_EQ(quad.SetTexture(&texture, 64, 32, 128, 64), S_OK);
    ASSERT_EQ(quad.SetVertex(5, 6, 7), S_OK);
    // Record 0 now holds data from both calls: the position from SetVertex, and 64/256 = 0.25 and
    // 32/128 = 0.25 from the earlier SetTexture.
    const dxVerticeTex& v0 = texRecords(quad)[0];
    EXPECT_EQ(v0.x, 5.0f);
    EXPECT_EQ(v0.u, 0.25f);
    EXPECT_EQ(v0.v, 0.25f);
}

// The demo square: texture 256 x 256, rectangle (0, 0, 256, 256), corners in strip order.
void setDemoCorners(dxCuadradoTex& quad) {
    // A failed ASSERT returns from this helper only, not from the calling test. The calls fill
    // records 0 to 3 in turn, so their order decides which texture corner each position receives.
    ASSERT_EQ(quad.SetVertex(-1, -1, 0), S_OK);
    ASSERT_EQ(quad.SetVertex(-1, 1, 0), S_OK);
    ASSERT_EQ(quad.SetVertex(1, -1, 0), S_OK);
    ASSERT_EQ(quad.SetVertex(1, 1, 0), S_OK);
}

TEST(TexturedQuad, DemoSquareHoldsTheExpectedEightyBytes) {
    FakeTexture texture(256, 256);
    dxCuadradoTex quad(0);
    ASSERT_EQ(quad.SetTexture(&texture, 0, 0, 256, 256), S_OK);
    setDemoCorners(quad);
    ASSERT_EQ(quad.IsComplete(), S_OK);

    // Each row is one record in memory order: x, y, z, u, v, five floats or 20 bytes. The memcmp
    // below compares bits, so even a -0.0f in place of 0 would fail.
    const float expected[20] = {
        -1, -1, 0, 0, 0,  // lower left: the texture's top-left corner
        -1, 1,  0, 0, 1,  // upper left
        1,  -1, 0, 1, 0,  // lower right
        1,  1,  0, 1, 1,  // upper right
    };
    static_assert(sizeof(expected) == 80);
    EXPECT_EQ(std::memcmp(quad.GetVertices(), expected, sizeof(expected)), 0);
}

TEST(TexturedQuad, SetTextureBeforeOrAfterTheVerticesGivesTheSameArray) {
    FakeTexture texture(256, 128);
    dxCuadradoTex before(0), after(0);
    ASSERT_EQ(before.SetTexture(&texture, 64, 32, 128, 64), S_OK);
    setDemoCorners(before);
    setDemoCorners(after);
    ASSERT_EQ(after.SetTexture(&texture, 64, 32, 128, 64), S_OK);
    // Both orders agree only if SetVertex leaves u and v alone and SetTexture leaves positions
    // alone. The 80 bytes cover all four records.
    EXPECT_EQ(std::memcmp(before.GetVertices(), after.GetVertices(), 80), 0);
}

}  // namespace
