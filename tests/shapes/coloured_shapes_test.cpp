// coloured_shapes_test.cpp: dxTriangulo and dxCuadrado built vertex by vertex.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>

#include "shapes/dxCuadrado.h"
#include "shapes/dxTriangulo.h"
#include "tests/support/shape_probe.h"

namespace {

using probe::colorRecords;
using probe::verticesLeft;

// One record's position and colour, each compared on its own so a failure names the field.
void expectRecord(const dxVerticeColor& v, float x, float y, float z, uint32_t color) {
    EXPECT_EQ(v.x, x);
    EXPECT_EQ(v.y, y);
    EXPECT_EQ(v.z, z);
    EXPECT_EQ(v.color, color);
}

// The two coloured shapes behave alike and differ only in the number of vertices.
template <class Shape>
class ColouredShapeTest : public ::testing::Test {
protected:
    // Three for dxTriangulo and four for dxCuadrado.
    static constexpr int kVertices = probe::kVertexCount<Shape>;

    // Finishes every vertex: vertex i at (i + 1, 10 * (i + 1), -(i + 1)), colour (i, 2i, 3i).
    static void fill(Shape& shape) {
        for (int i = 0; i < kVertices; ++i) {
            // Starting at 1 keeps every coordinate different from the zeros of a new shape, and
            // the factors 10 and -1 tell the axes apart: vertex 2 is (3, 30, -3).
            const float f = static_cast<float>(i + 1);
            // The position has to come before the colour, because SetColor is what moves on to the
            // next vertex. A failed ASSERT leaves only this helper, not the test that called it.
            ASSERT_EQ(shape.SetVertex(f, 10 * f, -f), S_OK) << "vertex " << i;
            ASSERT_EQ(shape.SetColor(static_cast<BYTE>(i), static_cast<BYTE>(2 * i),
                                     static_cast<BYTE>(3 * i)),
                      S_OK)
                << "vertex " << i;
        }
    }
};

using ColouredShapes = ::testing::Types<dxTriangulo, dxCuadrado>;
TYPED_TEST_SUITE(ColouredShapeTest, ColouredShapes);

TYPED_TEST(ColouredShapeTest, NewShapeIsIncompleteWithAllRecordsZero) {
    TypeParam shape(0);
    // IsComplete answers with an HRESULT: S_OK is 0 and E_FAIL is not, so using it as a plain
    // truth value would read backwards.
    EXPECT_EQ(shape.IsComplete(), E_FAIL);
    EXPECT_EQ(shape.GetFlags(), 0u);
    // The base class depends on the type parameter, so its members are found only through this->.
    EXPECT_TRUE(probe::allZero(shape, this->kVertices * sizeof(dxVerticeColor)));
    EXPECT_EQ(verticesLeft(shape), this->kVertices);
}

TYPED_TEST(ColouredShapeTest, StoresItsFlagsUnchangedAddingNoBit) {
    // Zero would reveal a bit the constructor adds, and all ones a bit it masks away.
    for (DWORD flags : {0x00u, 0x06u, PF_WIREFRAME | PF_CULL_CCW, 0x1Fu, 0xFFFFFFFFu}) {
        TypeParam shape(flags);
        EXPECT_EQ(shape.GetFlags(), flags);
    }
}

TYPED_TEST(ColouredShapeTest, VertexArrayLiesInsideTheObjectAndIsNotACopy) {
    TypeParam shape(0);
    const char* begin = reinterpret_cast<const char*>(&shape);
    const char* records = static_cast<const char*>(shape.GetVertices());
    EXPECT_GE(records, begin);
    // The end of the records may coincide with the end of the object, hence less-or-equal.
    // Together with the lower bound this rules out an array held elsewhere.
    EXPECT_LE(records + this->kVertices * sizeof(dxVerticeColor), begin + sizeof(shape));
    EXPECT_EQ(shape.GetVertices(), shape.GetVertices());

    ASSERT_EQ(shape.SetVertex(7, 8, 9), S_OK);
    EXPECT_EQ(colorRecords(shape)[0].x, 7.0f);  // the pointer sees later changes
}

TYPED_TEST(ColouredShapeTest, PairsOfSetVertexAndSetColorCompleteTheShape) {
    TypeParam shape(0);
    this->fill(shape);
    EXPECT_EQ(shape.IsComplete(), S_OK);
    EXPECT_EQ(shape.IsComplete(), S_OK);  // asking changes nothing
    const dxVerticeColor* v = colorRecords(shape);
    for (int i = 0; i < this->kVertices; ++i) {
        const float f = static_cast<float>(i + 1);
        EXPECT_EQ(v[i].x, f);
        EXPECT_EQ(v[i].y, 10 * f);
        EXPECT_EQ(v[i].z, -f);
        // For i = 2 this is 0xFF020406: red 2, green 4, blue 6 under full alpha. The largest
        // component is 9, so the casts to BYTE in fill lose nothing.
        EXPECT_EQ(v[i].color, 0xFF000000u | (i << 16) | (2 * i << 8) | (3 * i)) << i;
    }
}

TYPED_TEST(ColouredShapeTest, CompleteShapeRefusesFurtherVerticesAndColours) {
    TypeParam shape(0);
    this->fill(shape);
    // Sized for the four vertices of the larger shape; the triangle copies and compares only its
    // three.
    unsigned char before[4 * sizeof(dxVerticeColor)];
    std::memcpy(before, shape.GetVertices(), this->kVertices * sizeof(dxVerticeColor));

    EXPECT_EQ(shape.SetVertex(100, 200, 300), E_FAIL);
    EXPECT_EQ(shape.SetColor(1, 2, 3), E_FAIL);
    // SetVertex is tried again after the refused SetColor, to show that the refusal did not move
    // the shape on to a state that accepts vertices.
    EXPECT_EQ(shape.SetVertex(100, 200, 300), E_FAIL);

    // Comparing the raw bytes shows that the refused calls wrote nothing into any record.
    EXPECT_EQ(std::memcmp(before, shape.GetVertices(), this->kVertices * sizeof(dxVerticeColor)),
              0);
    EXPECT_EQ(verticesLeft(shape), 0);
    EXPECT_EQ(shape.IsComplete(), S_OK);
}

TYPED_TEST(ColouredShapeTest, SetVertexDoesNotMoveOnAndTheLastPositionCounts) {
    TypeParam shape(0);
    ASSERT_EQ(shape.SetVertex(1, 2, 3), S_OK);
    ASSERT_EQ(shape.SetVertex(4, 5, 6), S_OK);
    EXPECT_EQ(verticesLeft(shape), this->kVertices);  // still on vertex 0
    // Only this call finishes vertex 0, so (4, 5, 6) is the position that stays and (1, 2, 3) is
    // lost.
    ASSERT_EQ(shape.SetColor(0, 0, 0), S_OK);

    const dxVerticeColor* v = colorRecords(shape);
    // A black that was set is 0xFF000000, which differs from the plain 0 of a colour never set, as
    // in v[1] below.
    expectRecord(v[0], 4, 5, 6, 0xFF000000u);
    EXPECT_EQ(verticesLeft(shape), this->kVertices - 1);  // vertex count 1
    EXPECT_EQ(v[1].x, 0.0f);                              // the next vertex is untouched
    EXPECT_EQ(v[1].color, 0u);
}

TYPED_TEST(ColouredShapeTest, SetColorFirstKeepsTheZeroPositionAndMovesOn) {
    TypeParam shape(0);
    // No position is required first: the colour alone uses up the vertex, which then keeps (0, 0,
    // 0).
    ASSERT_EQ(shape.SetColor(10, 20, 30), S_OK);
    const dxVerticeColor* v = colorRecords(shape);
    // 10, 20 and 30 are 0x0A, 0x14 and 0x1E, packed as red, green and blue.
    expectRecord(v[0], 0, 0, 0, 0xFF0A141Eu);
    EXPECT_EQ(verticesLeft(shape), this->kVertices - 1);

    ASSERT_EQ(shape.SetVertex(1, 1, 1), S_OK);  // goes to vertex 1
    // v was fetched before SetVertex and is still good, because the records live inside the shape
    // and do not move.
    EXPECT_EQ(v[0].x, 0.0f);
    EXPECT_EQ(v[1].x, 1.0f);
}

TYPED_TEST(ColouredShapeTest, VertexWhoseColourWasNeverSetKeepsColourZero) {
    TypeParam shape(0);
    ASSERT_EQ(shape.SetVertex(1, 2, 3), S_OK);
    // The opaque alpha is written by SetColor, not by the constructor or SetVertex.
    EXPECT_EQ(colorRecords(shape)[0].color, 0u);  // alpha 0 too
}

TEST(ColouredShapes, ThreePairsCompleteATriangleButNotAQuad) {
    dxTriangulo triangle(0);
    dxCuadrado quad(0);
    // Both shapes get the same three pairs. That fills the triangle, while the quad still has one
    // vertex open and so accepts the SetVertex at the end.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(triangle.SetVertex(0, 0, 0), S_OK);
        ASSERT_EQ(triangle.SetColor(0, 0, 0), S_OK);
        ASSERT_EQ(quad.SetVertex(0, 0, 0), S_OK);
        ASSERT_EQ(quad.SetColor(0, 0, 0), S_OK);
    }
    EXPECT_EQ(triangle.IsComplete(), S_OK);
    EXPECT_EQ(quad.IsComplete(), E_FAIL);
    EXPECT_EQ(triangle.SetVertex(0, 0, 0), E_FAIL);
    EXPECT_EQ(quad.SetVertex(0, 0, 0), S_OK);
}

TEST(ColouredShapes, QuadFlagsWireframeAndCullCwStayWithoutPfQuad) {
    dxCuadrado quad(PF_WIREFRAME | PF_CULL_CW);
    // The literal pins the two bits themselves, so an extra bit added by the quad would show up
    // here.
    EXPECT_EQ(quad.GetFlags(), 0x06u);
}

// ---------------------------------------------------------------------------------------------
// Colour packing: 0xFF000000 | r << 16 | g << 8 | b, alpha always 255.
struct PackingCase {
    const char* name;
    BYTE r, g, b;
    D3DCOLOR expected;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of the
// bytes of the struct.
void PrintTo(const PackingCase& c, std::ostream* os) { *os << c.name; }

class ColourPackingTest : public ::testing::TestWithParam<PackingCase> {};

TEST_P(ColourPackingTest, PacksRedGreenBlueUnderOpaqueAlpha) {
    const PackingCase& c = GetParam();
    dxCuadrado quad(0);
    dxTriangulo triangle(0);
    // Fresh shapes and no SetVertex: the colour lands in record 0 of each, which is the one read
    // back below.
    ASSERT_EQ(quad.SetColor(c.r, c.g, c.b), S_OK);
    ASSERT_EQ(triangle.SetColor(c.r, c.g, c.b), S_OK);
    EXPECT_EQ(colorRecords(quad)[0].color, c.expected);
    EXPECT_EQ(colorRecords(triangle)[0].color, c.expected);
}

// The pure colours show which byte each channel goes to, and Mixed uses three different values so
// that any swap changes the result. The names become part of the test names, so they must be
// unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Colours, ColourPackingTest,
                         ::testing::Values(PackingCase{"Red", 255, 0, 0, 0xFFFF0000u},
                                           PackingCase{"Green", 0, 255, 0, 0xFF00FF00u},
                                           PackingCase{"Blue", 0, 0, 255, 0xFF0000FFu},
                                           PackingCase{"Black", 0, 0, 0, 0xFF000000u},
                                           PackingCase{"White", 255, 255, 255, 0xFFFFFFFFu},
                                           PackingCase{"Mixed", 0x12, 0x34, 0x56, 0xFF123456u}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
