// lifecycle_test.cpp: a batch's states (empty, dirty, built, clean), the shapes it takes and
// refuses, Kind, the world matrix, the vertex buffer it stores, and what its destruction frees.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "batch/dxBufferColor8.h"
#include "batch/dxBufferTextura.h"
#include "tests/support/fake_texture.h"
#include "tests/support/fake_vertex_buffer.h"
#include "tests/support/shape_makers.h"
#include "tests/support/vtable_slot.h"

namespace {

// The two batch classes, each with the shapes it takes, run through the same suite.
struct Coloured {
    using Batch = dxBufferColor8;
    using Triangle = dxTriangulo;
    using Quad = dxCuadrado;
    using OtherTriangle = dxTrianguloTex;  // of the other batch: refused
    using OtherQuad = dxCuadradoTex;
    // What GetFVF must report for this batch. The stride below is the size of one record: three
    // floats and a colour word, 3 * 4 + 4 = 16 bytes.
    static constexpr DWORD kFvf = 0x042;
    static constexpr INT kStride = 16;
    // The two overloads pick the vertex count from the shape's type, 3 or 4, so the typed tests
    // can fill either shape without knowing its class.
    static void fill(Triangle& s, int seed) { makers::fillColoured(s, 3, seed); }
    static void fill(Quad& s, int seed) { makers::fillColoured(s, 4, seed); }
};

// The mirror image of Coloured: what one batch takes, the other must refuse. A record here is five
// floats, position and texture coordinates, hence the stride of 20.
struct Textured {
    using Batch = dxBufferTextura;
    using Triangle = dxTrianguloTex;
    using Quad = dxCuadradoTex;
    using OtherTriangle = dxTriangulo;
    using OtherQuad = dxCuadrado;
    static constexpr DWORD kFvf = 0x102;
    static constexpr INT kStride = 20;
    static void fill(Triangle& s, int seed) { makers::fillTextured(s, 3, seed); }
    static void fill(Quad& s, int seed) { makers::fillTextured(s, 4, seed); }
};

// Owns the batch under test and the shapes added to it. The batch keeps plain pointers to shapes
// and reads them again at each successful Build, so shapes made by triangle() and quad() live
// until the test ends.
template <class Kind>
class BatchTest : public ::testing::Test {
protected:
    using Batch = typename Kind::Batch;
    using Triangle = typename Kind::Triangle;
    using Quad = typename Kind::Quad;

    Triangle* triangle(int seed) {
        // Each shape has its own heap allocation, so its address, which the batch keeps, stays
        // valid when the vector grows.
        triangles_.push_back(std::make_unique<Triangle>(0));
        Kind::fill(*triangles_.back(), seed);
        return triangles_.back().get();
    }
    Quad* quad(int seed) {
        quads_.push_back(std::make_unique<Quad>(0));
        Kind::fill(*quads_.back(), seed);
        return quads_.back().get();
    }
    // Copies the batch's whole vertex array for comparison. GetVertexCount moves on with Add while
    // the array changes only in Build, so call this only when every added shape has been built;
    // otherwise it reads past the end.
    static std::vector<unsigned char> bytes(const Batch& batch) {
        const auto* p = static_cast<const unsigned char*>(batch.GetVertexData());
        return std::vector<unsigned char>(p, p + batch.GetVertexCount() * Kind::kStride);
    }
    // The caller gives the vertex count, 3 for a triangle or 4 for a quad; a larger number would
    // read beyond the shape's records.
    static std::vector<unsigned char> bytesOf(dxPoligono& shape, int vertices) {
        const auto* p = static_cast<const unsigned char*>(shape.GetVertices());
        return std::vector<unsigned char>(p, p + vertices * Kind::kStride);
    }

    Batch batch;

private:
    // Declared after the batch, so destroyed before it: the batch's destructor runs when its
    // shapes are already gone and must not touch them.
    std::vector<std::unique_ptr<Triangle>> triangles_;
    std::vector<std::unique_ptr<Quad>> quads_;
};

using BatchKinds = ::testing::Types<Coloured, Textured>;
// Each TYPED_TEST below runs once per batch class. The tests write this-> because the fixture is a
// dependent base, whose members are not found by plain name.
TYPED_TEST_SUITE(BatchTest, BatchKinds);

TYPED_TEST(BatchTest, NewBatchIsEmptyAndClean) {
    // -1 is Build's answer when there is nothing new to assemble, and differs from any byte count.
    EXPECT_EQ(this->batch.Build(), -1);
    EXPECT_EQ(this->batch.GetVertexCount(), 0);
    EXPECT_EQ(this->batch.GetTriangleCount(), 0);
    EXPECT_EQ(this->batch.GetQuadCount(), 0);
    EXPECT_EQ(this->batch.GetVertexData(), nullptr);
    EXPECT_EQ(this->batch.GetVertexBuffer(), nullptr);
    EXPECT_EQ(this->batch.GetFVF(), TypeParam::kFvf);
    EXPECT_EQ(this->batch.GetStride(), TypeParam::kStride);
    // GetWorld returns by value, so the matrix needs a name before its address can be passed on.
    const D3DXMATRIX world = this->batch.GetWorld();
    EXPECT_TRUE(D3DXMatrixIsIdentity(&world));
}

// 4 + 3 + 4 = 11 vertices, which is 176 bytes for the coloured batch and 220 for the textured one.
TYPED_TEST(BatchTest, BuildResultIsVertexCountTimesStride) {
    ASSERT_EQ(this->batch.Add(this->quad(1)), S_OK);
    ASSERT_EQ(this->batch.Add(this->triangle(2)), S_OK);
    ASSERT_EQ(this->batch.Add(this->quad(3)), S_OK);
    EXPECT_EQ(this->batch.GetVertexCount(), 11);
    EXPECT_EQ(this->batch.Build(), 11 * TypeParam::kStride);
}

// Build leaves the batch dirty; only ClearDirty ends that state. A caller may therefore build
// again, for instance when using the first result failed, and gets the shapes' current records.
TYPED_TEST(BatchTest, BuildingTwiceWithoutClearDirtyAssemblesAgain) {
    auto* q = this->quad(1);
    ASSERT_EQ(this->batch.Add(q), S_OK);
    const INT first = this->batch.Build();
    ASSERT_EQ(q->IsComplete(), S_OK);
    // Change the shape's records behind the batch's back: the arrays keep the old copy...
    auto* records = static_cast<float*>(q->GetVertices());
    // The first float is the x of vertex 0 in both record layouts, so one write serves both batch
    // classes: 1 becomes 99.
    records[0] = 99.0f;
    EXPECT_NE(this->bytes(this->batch), this->bytesOf(*q, 4));
    // ...until the next Build, which still works since the flag was never cleared.
    EXPECT_EQ(this->batch.Build(), first);
    EXPECT_EQ(this->bytes(this->batch), this->bytesOf(*q, 4));
}

TYPED_TEST(BatchTest, AfterClearDirtyBuildRefusesAndTheLastArraysStayReadable) {
    auto* q = this->quad(1);
    auto* t = this->triangle(2);
    ASSERT_EQ(this->batch.Add(q), S_OK);
    ASSERT_EQ(this->batch.Add(t), S_OK);
    ASSERT_EQ(this->batch.Build(), 7 * TypeParam::kStride);
    // The address is kept as well as the bytes, so the test also notices a refused Build that
    // replaced the array with an equal copy.
    const void* data = this->batch.GetVertexData();
    const auto built = this->bytes(this->batch);
    const DWORD flags0 = this->batch.GetPrimitiveFlags(0);
    const DWORD flags1 = this->batch.GetPrimitiveFlags(1);

    this->batch.ClearDirty();
    static_cast<float*>(q->GetVertices())[0] = 42.0f;  // not seen: the batch is clean
    // A refusal changes nothing: data, flags and address stay those of the last successful Build,
    // although the quad's x is now 42.
    EXPECT_EQ(this->batch.Build(), -1);
    EXPECT_EQ(this->batch.GetVertexData(), data);
    EXPECT_EQ(this->bytes(this->batch), built);
    EXPECT_EQ(this->batch.GetPrimitiveFlags(0), flags0);
    EXPECT_EQ(this->batch.GetPrimitiveFlags(1), flags1);
}

// An Add to a clean batch makes all of it dirty, not just the new shape. Build then lays out the
// complete list again: the third shape's 4 records, the second's 3 and the first's 4, 11 in all.
// The older shapes move to higher primitive numbers, so indices kept from the previous build no
// longer fit.
TYPED_TEST(BatchTest, AddAfterClearDirtyRebuildsEveryShapeNewestFirst) {
    auto* first = this->quad(1);
    auto* second = this->triangle(2);
    auto* third = this->quad(3);
    ASSERT_EQ(this->batch.Add(first), S_OK);
    ASSERT_EQ(this->batch.Add(second), S_OK);
    ASSERT_GT(this->batch.Build(), 0);
    this->batch.ClearDirty();

    ASSERT_EQ(this->batch.Add(third), S_OK);
    ASSERT_EQ(this->batch.Build(), 11 * TypeParam::kStride);
    std::vector<unsigned char> expected = this->bytesOf(*third, 4);
    // Appends the older shapes in reverse order of adding, the second before the first.
    for (auto& part : {this->bytesOf(*second, 3), this->bytesOf(*first, 4)})
        expected.insert(expected.end(), part.begin(), part.end());
    EXPECT_EQ(this->bytes(this->batch), expected);
    EXPECT_EQ(this->batch.GetQuadCount(), 2);
    EXPECT_EQ(this->batch.GetTriangleCount(), 1);
}

TYPED_TEST(BatchTest, RefusesNullAndTheOtherBatchsShapesAddingNothing) {
    typename TypeParam::OtherTriangle otherTriangle(0);
    typename TypeParam::OtherQuad otherQuad(0);
    EXPECT_EQ(this->batch.Add(nullptr), E_FAIL);
    EXPECT_EQ(this->batch.Add(&otherTriangle), E_FAIL);
    EXPECT_EQ(this->batch.Add(&otherQuad), E_FAIL);
    EXPECT_EQ(this->batch.GetVertexCount(), 0);
    EXPECT_EQ(this->batch.Build(), -1);  // still clean

    // The second half repeats the refusal on a batch that already holds a built quad, where a
    // wrongly set dirty flag would make Build succeed.
    ASSERT_EQ(this->batch.Add(this->quad(1)), S_OK);
    ASSERT_GT(this->batch.Build(), 0);
    this->batch.ClearDirty();
    EXPECT_EQ(this->batch.Add(&otherQuad), E_FAIL);
    EXPECT_EQ(this->batch.Build(), -1);  // a refusal does not make the batch dirty
    EXPECT_EQ(this->batch.GetQuadCount(), 1);
}

// The bound is the number of primitives in the last build, not the number added. Outside it the
// answer is 0, which is also a valid word for a coloured triangle without flags, so 0 alone does
// not tell a caller that the index was wrong.
TYPED_TEST(BatchTest, IndexOutsideTheLastBuildReadsNoFlags) {
    EXPECT_EQ(this->batch.GetPrimitiveFlags(0), 0u);  // nothing built yet
    ASSERT_EQ(this->batch.Add(this->quad(1)), S_OK);
    EXPECT_EQ(this->batch.GetPrimitiveFlags(0), 0u);  // added, not built
    ASSERT_GT(this->batch.Build(), 0);
    // A quad is used because PF_QUAD makes its word nonzero in both batches.
    EXPECT_NE(this->batch.GetPrimitiveFlags(0), 0u);
    EXPECT_EQ(this->batch.GetPrimitiveFlags(1), 0u);
    EXPECT_EQ(this->batch.GetPrimitiveFlags(-1), 0u);
    this->batch.ClearDirty();
    ASSERT_EQ(this->batch.Add(this->quad(2)), S_OK);  // two primitives counted, one built
    EXPECT_EQ(this->batch.GetPrimitiveFlags(1), 0u);
}

// The batch only remembers the pointer. Replacing it or setting null releases nothing, so the
// caller keeps its own reference and has to release the old buffer itself.
TYPED_TEST(BatchTest, StoresTheVertexBufferWithoutTouchingItsReferences) {
    fakes::FakeVertexBuffer first, second;
    this->batch.SetVertexBuffer(&first);
    EXPECT_EQ(this->batch.GetVertexBuffer(), &first);
    this->batch.SetVertexBuffer(&second);
    EXPECT_EQ(this->batch.GetVertexBuffer(), &second);
    this->batch.SetVertexBuffer(nullptr);
    EXPECT_EQ(this->batch.GetVertexBuffer(), nullptr);
    EXPECT_EQ(first.addRefs() + first.releases() + second.addRefs() + second.releases(), 0);
}

// ---------------------------------------------------------------------------------------------
// Kind: the exact class, never derivation; the batch's own class plays no part.
struct KindCase {
    const char* name;
    // Shared because GoogleTest copies its parameters, which a unique_ptr would not allow. The
    // pointer also remembers the concrete class it was made with and destroys the shape as that
    // class.
    std::shared_ptr<dxPoligono> shape;
    INT expected;
};
void PrintTo(const KindCase& c, std::ostream* os) { *os << c.name; }

class KindTest : public ::testing::TestWithParam<KindCase> {};

// Both batches must give the same answer for a shape, including shapes they would refuse in Add.
TEST_P(KindTest, ClassifiesByExactClass) {
    dxBufferColor8 coloured;
    dxBufferTextura textured;
    EXPECT_EQ(coloured.Kind(GetParam().shape.get()), GetParam().expected);
    EXPECT_EQ(textured.Kind(GetParam().shape.get()), GetParam().expected);
}

// 0 means one of the two triangle classes and 1 the rest, null included. A result of 1 therefore
// does not prove that there is a shape; Add turns null away on its own.
INSTANTIATE_TEST_SUITE_P(
    Classes, KindTest,
    ::testing::Values(KindCase{"Triangle", std::make_shared<dxTriangulo>(0), 0},
                      KindCase{"TexturedTriangle", std::make_shared<dxTrianguloTex>(0), 0},
                      KindCase{"Quad", std::make_shared<dxCuadrado>(0), 1},
                      KindCase{"TexturedQuad", std::make_shared<dxCuadradoTex>(0), 1},
                      KindCase{"Null", nullptr, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Kind answers 1 for both quads, so it cannot decide what a batch accepts; Add tells the two
// classes apart itself.
TEST(BatchClasses, TexturedQuadIsNotTakenForAColouredQuad) {
    dxCuadradoTex texturedQuad(0);
    dxCuadrado quad(0);
    dxBufferColor8 coloured;
    dxBufferTextura textured;
    EXPECT_EQ(coloured.Add(&texturedQuad), E_FAIL);
    EXPECT_EQ(textured.Add(&quad), E_FAIL);
    EXPECT_EQ(coloured.Add(&quad), S_OK);
    EXPECT_EQ(textured.Add(&texturedQuad), S_OK);
}

// ---------------------------------------------------------------------------------------------
// The world matrix and the inherited coloured array, seen from a derived class.
class ExposedBatch : public dxBufferTextura {
public:
    // Reaches the protected matrix directly, to give ResetWorld something other than the identity
    // to undo.
    void setWorld(const D3DXMATRIX& m) { world_ = m; }
    const dxVerticeColor* colouredArray() const { return colorVertices_; }
};

TEST(BatchWorld, GetWorldCopiesAndResetWorldRestoresTheIdentity) {
    ExposedBatch batch;
    D3DXMATRIX moved;
    D3DXMatrixTranslation(&moved, 1, 2, 3);
    batch.setWorld(moved);
    D3DXMATRIX copy = batch.GetWorld();
    EXPECT_EQ(copy, moved);
    copy._11 = 5;  // a copy: the batch's matrix is not changed through it
    EXPECT_EQ(batch.GetWorld(), moved);

    batch.ResetWorld();
    const D3DXMATRIX world = batch.GetWorld();
    EXPECT_TRUE(D3DXMatrixIsIdentity(&world));
}

// GetVertexData is virtual and returns the textured batch's own array, so callers holding a base
// pointer still get the 20-byte records. The base class's array stays null even after a successful
// Build.
TEST(TexturedBatch, NeverUsesTheInheritedColouredArray) {
    ExposedBatch batch;
    dxCuadradoTex quad(0);
    ASSERT_EQ(batch.Add(&quad), S_OK);
    ASSERT_EQ(batch.Build(), 80);
    EXPECT_EQ(batch.colouredArray(), nullptr);
    EXPECT_NE(batch.GetVertexData(), nullptr);
}

// Follows the same bound as the flags. Null has two meanings here: an index outside the last
// build, or a primitive whose shape holds no texture.
TEST(TexturedBatch, TextureIndexOutsideTheLastBuildIsNull) {
    fakes::FakeTexture texture(8, 8);
    dxCuadradoTex quad(0);
    ASSERT_EQ(quad.SetTexture(&texture, 0, 0, 8, 8), S_OK);
    dxBufferTextura batch;
    EXPECT_EQ(batch.GetTexture(0), nullptr);
    ASSERT_EQ(batch.Add(&quad), S_OK);
    ASSERT_EQ(batch.Build(), 80);
    EXPECT_EQ(batch.GetTexture(0), &texture);
    EXPECT_EQ(batch.GetTexture(1), nullptr);
    EXPECT_EQ(batch.GetTexture(-1), nullptr);
}

// ---------------------------------------------------------------------------------------------
// Destruction frees the batch's own nodes and arrays (valgrind/ASAN see any leak or double
// free), and leaves the shapes, their textures and the vertex buffer alone.
TEST(BatchDestruction, LeavesShapesTexturesAndVertexBufferAlone) {
    fakes::FakeTexture texture(16, 16);
    fakes::FakeVertexBuffer buffer;
    auto quad = std::make_unique<dxCuadradoTex>(0);
    auto triangle = std::make_unique<dxTrianguloTex>(0);
    ASSERT_EQ(quad->SetTexture(&texture, 0, 0, 16, 16), S_OK);
    {
        // Deleting through the base pointer needs a virtual destructor; without one the behaviour
        // is undefined and the textured arrays could leak.
        dxBufferColor8* batch = new dxBufferTextura;  // deleted through its base
        ASSERT_EQ(batch->Add(quad.get()), S_OK);
        ASSERT_EQ(batch->Add(triangle.get()), S_OK);
        // The same quad goes in twice, so a batch that freed its shapes would free this one two
        // times. 4 + 3 + 4 = 11 records of 20 bytes give the 220 below.
        ASSERT_EQ(batch->Add(quad.get()), S_OK);
        ASSERT_EQ(batch->Build(), 220);
        ASSERT_EQ(batch->Build(), 220);  // the first build's arrays are freed here
        batch->SetVertexBuffer(&buffer);
        delete batch;
    }
    EXPECT_EQ(texture.releases(), 0);
    EXPECT_EQ(buffer.releases(), 0);
    EXPECT_EQ(quad->SetVertex(1, 2, 3), S_OK);  // the shapes live on
    EXPECT_EQ(triangle->SetVertex(1, 2, 3), S_OK);
}

#if DEMO_HAS_VTABLE_SLOTS
// Fixes the order of the virtual functions: Build first, GetVertexData second, and the same slots
// in the derived class, which shows that it overrides them. Slots normally follow declaration
// order, so a new virtual function declared ahead of these would shift both. -1 marks a function
// that is not virtual, as Add must remain.
TEST(BatchVirtualSlots, BuildThenGetVertexData) {
    EXPECT_EQ(probe::vtableSlot(&dxBufferColor8::Build), 0);
    EXPECT_EQ(probe::vtableSlot(&dxBufferColor8::GetVertexData), 1);
    EXPECT_EQ(probe::vtableSlot(&dxBufferTextura::Build), 0);
    EXPECT_EQ(probe::vtableSlot(&dxBufferTextura::GetVertexData), 1);
    EXPECT_EQ(probe::vtableSlot(&dxBufferColor8::Add), -1);
}
#endif

}  // namespace
