// assembly_test.cpp: what Build puts into a batch's arrays: the vertex records newest shape
// first, byte for byte, one flags word and (textured) one texture per primitive.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

#include "batch/dxBufferColor8.h"
#include "batch/dxBufferTextura.h"
#include "tests/support/fake_texture.h"
#include "tests/support/shape_makers.h"

namespace {

using fakes::FakeTexture;

// Primitive numbers run against the order of the Add calls: the triangle goes in first and the
// quad second, yet Build writes the quad as primitive 0. Code that pairs a primitive with its
// records has to start from the newest shape.
TEST(ColouredBatch, TriangleThenQuadAssemblesTheQuadFirst) {
    dxTriangulo t(PF_WIREFRAME | PF_CULL_CCW);
    dxCuadrado q(PF_CULL_CW);
    // The seed makes every record recognisable. Vertex i of seed s sits at (s + i, 10s + i, -s)
    // with colour bytes FF, s, i, AB, so vertex 3 of seed 2 is (5, 23, -2) with 0xFF0203AB. A
    // swapped shape or vertex therefore changes the compared bytes.
    makers::fillColoured(t, 3, 1);
    makers::fillColoured(q, 4, 2);
    dxBufferColor8 batch;
    ASSERT_EQ(batch.Add(&t), S_OK);
    ASSERT_EQ(batch.Add(&q), S_OK);

    // The counts are read before Build on purpose: they follow Add, while the arrays exist only
    // after Build.
    EXPECT_EQ(batch.GetTriangleCount(), 1);
    EXPECT_EQ(batch.GetQuadCount(), 1);
    EXPECT_EQ(batch.GetVertexCount(), 7);
    EXPECT_EQ(batch.Build(), 112);  // 7 records of 16 bytes

    // Primitive 0 is Q (records 0..3), primitive 1 is T (records 4..6).
    const dxVerticeColor expected[7] = {
        {2, 20, -2, 0xFF0200ABu}, {3, 21, -2, 0xFF0201ABu}, {4, 22, -2, 0xFF0202ABu},
        {5, 23, -2, 0xFF0203ABu}, {1, 10, -1, 0xFF0100ABu}, {2, 11, -1, 0xFF0101ABu},
        {3, 12, -1, 0xFF0102ABu},
    };
    // Stops the test here on a null array, which memcmp must not be given.
    ASSERT_NE(batch.GetVertexData(), nullptr);
    EXPECT_EQ(std::memcmp(batch.GetVertexData(), expected, sizeof(expected)), 0);
    // The quad gains PF_QUAD on top of its own culling bit; the triangle's word passes through
    // unchanged.
    EXPECT_EQ(batch.GetPrimitiveFlags(0), PF_CULL_CW | PF_QUAD);
    EXPECT_EQ(batch.GetPrimitiveFlags(1), PF_WIREFRAME | PF_CULL_CCW);  // exactly T's
}

// The texture coordinates come from the rectangle given to SetTexture, divided by the texture's
// size: 0/256 = 0 and 256/256 = 1. The four vertices take the corners in the order (0,0), (0,1),
// (1,0), (1,1), so SetVertex has to be called in that same order. Four records of five floats make
// 80 bytes.
TEST(TexturedBatch, DemoSquareAssemblesEightyBytesWithFlags0x11AndItsTexture) {
    FakeTexture texture(256, 256);
    dxCuadradoTex square(0);
    ASSERT_EQ(square.SetTexture(&texture, 0, 0, 256, 256), S_OK);
    ASSERT_EQ(square.SetVertex(-1, -1, 0), S_OK);
    ASSERT_EQ(square.SetVertex(-1, 1, 0), S_OK);
    ASSERT_EQ(square.SetVertex(1, -1, 0), S_OK);
    ASSERT_EQ(square.SetVertex(1, 1, 0), S_OK);
    dxBufferTextura batch;
    ASSERT_EQ(batch.Add(&square), S_OK);

    EXPECT_EQ(batch.GetTriangleCount(), 0);
    EXPECT_EQ(batch.GetQuadCount(), 1);
    EXPECT_EQ(batch.GetVertexCount(), 4);
    EXPECT_EQ(batch.Build(), 80);

    const float expected[20] = {
        -1, -1, 0, 0, 0,  //
        -1, 1,  0, 0, 1,  //
        1,  -1, 0, 1, 0,  //
        1,  1,  0, 1, 1,  //
    };
    EXPECT_EQ(std::memcmp(batch.GetVertexData(), expected, sizeof(expected)), 0);
    // 0x11 is PF_TEXTURED (0x10) plus PF_QUAD (0x01), as the square itself was made with no flags.
    EXPECT_EQ(batch.GetPrimitiveFlags(0), 0x11u);
    EXPECT_EQ(batch.GetTexture(0), &texture);
    // Neither the shape nor the batch takes a reference: both hand on a borrowed pointer, so
    // whoever owns the texture must keep it alive while they use it.
    EXPECT_EQ(texture.addRefs(), 0);
}

// PF_TEXTURED follows from the kind of shape, not from holding a texture: this triangle has none,
// and still gets 0x10. Its texture coordinates stay 0, and its 3 records of 20 bytes make 60.
TEST(TexturedBatch, OneTriangleAssemblesSixtyBytesWithFlags0x10) {
    dxTrianguloTex triangle(0);
    makers::fillTextured(triangle, 3, 4);
    dxBufferTextura batch;
    ASSERT_EQ(batch.Add(&triangle), S_OK);

    EXPECT_EQ(batch.GetTriangleCount(), 1);
    EXPECT_EQ(batch.GetQuadCount(), 0);
    EXPECT_EQ(batch.GetVertexCount(), 3);
    EXPECT_EQ(batch.Build(), 60);
    const float expected[15] = {4, 40, -4, 0, 0, 5, 41, -4, 0, 0, 6, 42, -4, 0, 0};
    EXPECT_EQ(std::memcmp(batch.GetVertexData(), expected, sizeof(expected)), 0);
    EXPECT_EQ(batch.GetPrimitiveFlags(0), 0x10u);
    EXPECT_EQ(batch.GetTexture(0), nullptr);  // the triangle holds none
}

TEST(TexturedBatch, MixedShapesLayOutNewestFirstWithEachTexture) {
    FakeTexture texB(64, 64), texD(32, 32);
    dxTrianguloTex a(0);
    dxCuadradoTex b(PF_WIREFRAME);
    dxTrianguloTex c(PF_CULL_CW);
    dxCuadradoTex d(0);
    ASSERT_EQ(b.SetTexture(&texB, 0, 0, 64, 64), S_OK);
    // The rectangle covers 16 of the texture's 32 texels each way, so d's far corners read 16/32 =
    // 0.5, where b's full rectangle gives 1.
    ASSERT_EQ(d.SetTexture(&texD, 0, 0, 16, 16), S_OK);
    makers::fillTextured(a, 3, 1);
    makers::fillTextured(b, 4, 2);
    makers::fillTextured(c, 3, 3);
    makers::fillTextured(d, 4, 4);
    dxBufferTextura batch;
    // The casts give the braced list a single element type; pointers to two different shape
    // classes would not deduce one.
    for (dxPoligono* s : {static_cast<dxPoligono*>(&a), static_cast<dxPoligono*>(&b),
                          static_cast<dxPoligono*>(&c), static_cast<dxPoligono*>(&d)})
        ASSERT_EQ(batch.Add(s), S_OK);

    EXPECT_EQ(batch.GetVertexCount(), 14);
    // 3 + 4 + 3 + 4 = 14 records of 20 bytes make 280. The check is an ASSERT because the memcmp
    // below reads that many bytes.
    ASSERT_EQ(batch.Build(), 280);

    // Primitive order d, c, b, a; records d 0..3, c 4..6, b 7..10, a 11..13.
    const dxVerticeTex expected[14] = {
        {4, 40, -4, 0, 0}, {5, 41, -4, 0, 0.5f}, {6, 42, -4, 0.5f, 0}, {7, 43, -4, 0.5f, 0.5f},
        {3, 30, -3, 0, 0}, {4, 31, -3, 0, 0},    {5, 32, -3, 0, 0},    {2, 20, -2, 0, 0},
        {3, 21, -2, 0, 1}, {4, 22, -2, 1, 0},    {5, 23, -2, 1, 1},    {1, 10, -1, 0, 0},
        {2, 11, -1, 0, 0}, {3, 12, -1, 0, 0},
    };
    EXPECT_EQ(std::memcmp(batch.GetVertexData(), expected, sizeof(expected)), 0);
    // Same order as the records, d to a: 0x10 | 0x01, 0x10 | 0x04, 0x10 | 0x02 | 0x01, and 0x10
    // alone.
    const DWORD flags[4] = {0x11, 0x14, 0x13, 0x10};
    IDirect3DTexture8* textures[4] = {&texD, nullptr, &texB, nullptr};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(batch.GetPrimitiveFlags(i), flags[i]) << "primitive " << i;
        EXPECT_EQ(batch.GetTexture(i), textures[i]) << "primitive " << i;
    }
}

// Build does not ask whether a shape is complete. All four records are copied, 4 * 16 = 64 bytes,
// and vertices that were never set arrive as zeros.
TEST(Batches, BuildCopiesIncompleteShapesAsTheyAre) {
    dxCuadrado q(0);
    ASSERT_EQ(q.SetVertex(1, 2, 3), S_OK);  // vertex 0 has a position, no colour; 1..3 zero
    dxBufferColor8 batch;
    ASSERT_EQ(batch.Add(&q), S_OK);
    ASSERT_EQ(batch.Build(), 64);
    const dxVerticeColor expected[4] = {{1, 2, 3, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    EXPECT_EQ(std::memcmp(batch.GetVertexData(), expected, sizeof(expected)), 0);
}

// Add does not look for duplicates. Each call adds a primitive with its own copy of the records,
// so one quad added twice gives 2 * 64 = 128 bytes. Both flags words are 0x08 | 0x01 = 0x09.
TEST(Batches, SameShapeAddedTwiceYieldsTwoIdenticalPrimitives) {
    dxCuadrado q(PF_CULL_CCW);
    makers::fillColoured(q, 4, 5);
    dxBufferColor8 batch;
    ASSERT_EQ(batch.Add(&q), S_OK);
    ASSERT_EQ(batch.Add(&q), S_OK);
    EXPECT_EQ(batch.GetQuadCount(), 2);
    ASSERT_EQ(batch.Build(), 128);
    const char* data = static_cast<const char*>(batch.GetVertexData());
    EXPECT_EQ(std::memcmp(data, q.GetVertices(), 64), 0);
    EXPECT_EQ(std::memcmp(data + 64, q.GetVertices(), 64), 0);
    EXPECT_EQ(batch.GetPrimitiveFlags(0), 0x09u);
    EXPECT_EQ(batch.GetPrimitiveFlags(1), 0x09u);
}

// ---------------------------------------------------------------------------------------------
// A primitive's flags word: the shape's own bits, never cleared, plus PF_QUAD for quads and
// PF_TEXTURED for textured shapes.
enum class Shape { Triangle, Quad, TexTriangle, TexQuad };

struct FlagsCase {
    const char* name;
    Shape shape;
    // Passed to the shape's constructor; `expected` is the word the batch must report for it after
    // Build.
    DWORD own;
    DWORD expected;
};
// GoogleTest finds this overload through the argument's namespace and prints the case's name
// instead of the struct's raw bytes.
void PrintTo(const FlagsCase& c, std::ostream* os) { *os << c.name; }

class PrimitiveFlagsTest : public ::testing::TestWithParam<FlagsCase> {};

// One shape of each class is built with the same bits, but only the one the case names is added,
// and the other batch stays empty.
TEST_P(PrimitiveFlagsTest, BatchAddsItsBitsToTheShapesOwn) {
    const FlagsCase& c = GetParam();
    dxTriangulo t(c.own);
    dxCuadrado q(c.own);
    dxTrianguloTex tt(c.own);
    dxCuadradoTex tq(c.own);
    dxBufferColor8 coloured;
    dxBufferTextura textured;
    switch (c.shape) {
        case Shape::Triangle: ASSERT_EQ(coloured.Add(&t), S_OK); break;
        case Shape::Quad: ASSERT_EQ(coloured.Add(&q), S_OK); break;
        case Shape::TexTriangle: ASSERT_EQ(textured.Add(&tt), S_OK); break;
        case Shape::TexQuad: ASSERT_EQ(textured.Add(&tq), S_OK); break;
    }
    // The textured batch derives from the coloured one, so a base reference serves both, and the
    // virtual Build still runs the right version.
    dxBufferColor8& batch =
        c.shape == Shape::Triangle || c.shape == Shape::Quad ? coloured : textured;
    // Without this check a failed Build could pass unnoticed: flags outside the last build read 0,
    // which is just what TriangleWithNone expects.
    ASSERT_GT(batch.Build(), 0);
    EXPECT_EQ(batch.GetPrimitiveFlags(0), c.expected);
}

// The batch's bits are combined with OR, not added: a quad whose own word is already 0x01 stays at
// 0x01. High bits survive too, 0xF0000008 becoming 0xF0000009, and a textured quad with 0x0C gives
// 0x0C | 0x11 = 0x1D. The names serve as test name suffixes, so they must be unique and hold no
// spaces or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Flags, PrimitiveFlagsTest,
    ::testing::Values(FlagsCase{"TriangleKeepsItsOwn", Shape::Triangle, 0x0E, 0x0E},
                      FlagsCase{"TriangleWithNone", Shape::Triangle, 0x00, 0x00},
                      FlagsCase{"QuadWireframeCullCw", Shape::Quad, 0x06, 0x07},
                      FlagsCase{"QuadWithNone", Shape::Quad, 0x00, 0x01},
                      FlagsCase{"QuadAlreadyQuad", Shape::Quad, 0x01, 0x01},
                      FlagsCase{"QuadKeepsHighBits", Shape::Quad, 0xF0000008, 0xF0000009},
                      FlagsCase{"TexTriangleWithNone", Shape::TexTriangle, 0x00, 0x10},
                      FlagsCase{"TexTriangleWireframeCullCcw", Shape::TexTriangle, 0x0A, 0x1A},
                      FlagsCase{"TexQuadWithNone", Shape::TexQuad, 0x00, 0x11},
                      FlagsCase{"TexQuadBothCulls", Shape::TexQuad, 0x0C, 0x1D}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
