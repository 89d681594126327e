// create_buffer_test.cpp: CreateBuffer: a batch assembled and copied into a new vertex buffer,
// which the batch then keeps; every failure and what it leaves behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "dx/dxDevice8.h"
#include "shapes/dxCuadrado.h"
#include "shapes/dxCuadradoTex.h"
#include "shapes/dxTriangulo.h"
#include "shapes/dxTrianguloTex.h"
#include "tests/dx/support/d3d8_mocks.h"
#include "tests/support/fake_texture.h"

namespace {

using ::testing::_;
using ::testing::DoAll;
using ::testing::InSequence;
using ::testing::Return;
using ::testing::SetArgPointee;
using ::testing::StrictMock;

using mocks::MockDevice;
using mocks::MockVertexBuffer;

// The demo square's textured vertices as the vertex buffer must hold them: x, y, z, u, v.
const float kDemoBytes[20] = {
    -1, -1, 0, 0, 0,  //
    -1, 1,  0, 0, 1,  //
    1,  -1, 0, 1, 0,  //
    1,  1,  0, 1, 1,  //
};

// One textured square in one batch, and a dxDevice8 on a strict mock device. A call on the device
// that a test has not announced fails it, so tests of refused input need no further check that the
// device was left alone.
class CreateBufferTest : public ::testing::Test {
protected:
    void SetUp() override {
        dx.SetDevice(&device);
        // Met after the test body, when dx is destroyed. dx is declared after device and so goes
        // first, while the mock still exists.
        EXPECT_CALL(device, Release()).WillOnce(Return(0));
        // The whole 256 by 256 texture: 256 / 256 gives 1, so the corners get u and v of 0 or 1,
        // as in kDemoBytes.
        ASSERT_EQ(square.SetTexture(&texture, 0, 0, 256, 256), S_OK);
        // Each SetVertex fills the next vertex, so the order of these four calls is the record
        // order in the buffer, left edge first, and the order in which the strip is drawn.
        ASSERT_EQ(square.SetVertex(-1, -1, 0), S_OK);
        ASSERT_EQ(square.SetVertex(-1, 1, 0), S_OK);
        ASSERT_EQ(square.SetVertex(1, -1, 0), S_OK);
        ASSERT_EQ(square.SetVertex(1, 1, 0), S_OK);
        ASSERT_EQ(batch.Add(&square), S_OK);
    }

    // CreateVertexBuffer hands out `buffer`, whose Lock gives `memory`.
    void expectUpload(MockVertexBuffer& buffer, std::vector<unsigned char>& memory, UINT bytes,
                      DWORD fvf) {
        // A non-zero filling, so bytes that CreateBuffer fails to write differ from expected
        // zeros. It has to come before data() is taken below, because assign may move the storage;
        // the caller must not resize memory afterwards.
        memory.assign(bytes, 0xCD);
        // Lives until the helper returns and ties the three calls together: create, lock, unlock.
        // The copy has to happen between the last two.
        InSequence order;
        EXPECT_CALL(device, CreateVertexBuffer(bytes, 0u, fvf, D3DPOOL_DEFAULT, _))
            .WillOnce(DoAll(SetArgPointee<4>(&buffer), Return(D3D_OK)));
        EXPECT_CALL(buffer, Lock(0u, bytes, _, 0u))
            .WillOnce(DoAll(SetArgPointee<2>(memory.data()), Return(D3D_OK)));
        EXPECT_CALL(buffer, Unlock()).WillOnce(Return(D3D_OK));
    }

    StrictMock<MockDevice> device;
    dxDevice8 dx;
    fakes::FakeTexture texture{256, 256};
    dxCuadradoTex square{0};
    dxBufferTextura batch;
};

// 80 bytes are 4 vertices of 5 floats of 4 bytes.
TEST_F(CreateBufferTest, DemoBatchBecomesAnEightyByteBufferTheBatchKeeps) {
    StrictMock<MockVertexBuffer> buffer;
    std::vector<unsigned char> memory;
    expectUpload(buffer, memory, 80, 0x102);

    EXPECT_EQ(dx.CreateBuffer(&batch), S_OK);
    EXPECT_EQ(std::memcmp(memory.data(), kDemoBytes, 80), 0);
    EXPECT_EQ(batch.GetVertexBuffer(), &buffer);
    // Build returns -1 when the batch has nothing new; had the upload left it dirty, it would
    // return 80 again.
    EXPECT_EQ(batch.Build(), -1);  // ClearDirty was called
}

TEST_F(CreateBufferTest, ColouredBatchUsesItsOwnSizeAndFormat) {
    dxTriangulo t(0);
    dxCuadrado q(0);
    for (int i = 0; i < 3; ++i) {
        t.SetVertex(static_cast<float>(i), 0, 0);
        // The loop index goes into the blue byte and one coordinate, so each vertex is
        // recognisable: t at i = 2 becomes {2, 0, 0} with 0xFFFF0002, where the top byte is the
        // alpha that SetColor fills in.
        t.SetColor(255, 0, static_cast<BYTE>(i));
    }
    for (int i = 0; i < 4; ++i) {
        q.SetVertex(0, static_cast<float>(i), 0);
        q.SetColor(0, 255, static_cast<BYTE>(i));
    }
    dxBufferColor8 coloured;
    ASSERT_EQ(coloured.Add(&t), S_OK);
    // Added last, so it comes first: q takes bytes 0 to 63 and t bytes 64 to 111.
    ASSERT_EQ(coloured.Add(&q), S_OK);

    StrictMock<MockVertexBuffer> buffer;
    std::vector<unsigned char> memory;
    expectUpload(buffer, memory, 112, 0x042);  // 7 vertices of 16 bytes
    EXPECT_EQ(dx.CreateBuffer(&coloured), S_OK);

    // Q first (records 0..3), then T (4..6).
    const dxVerticeColor expected[7] = {
        {0, 0, 0, 0xFF00FF00u}, {0, 1, 0, 0xFF00FF01u}, {0, 2, 0, 0xFF00FF02u},
        {0, 3, 0, 0xFF00FF03u}, {0, 0, 0, 0xFFFF0000u}, {1, 0, 0, 0xFFFF0001u},
        {2, 0, 0, 0xFFFF0002u},
    };
    EXPECT_EQ(std::memcmp(memory.data(), expected, sizeof(expected)), 0);
    EXPECT_EQ(coloured.GetVertexBuffer(), &buffer);
}

TEST_F(CreateBufferTest, UnlockResultIsNotLookedAt) {
    StrictMock<MockVertexBuffer> buffer;
    std::vector<unsigned char> memory(80);
    EXPECT_CALL(device, CreateVertexBuffer(_, _, _, _, _))
        .WillOnce(DoAll(SetArgPointee<4>(&buffer), Return(D3D_OK)));
    EXPECT_CALL(buffer, Lock(_, _, _, _))
        .WillOnce(DoAll(SetArgPointee<2>(memory.data()), Return(D3D_OK)));
    EXPECT_CALL(buffer, Unlock()).WillOnce(Return(D3DERR_INVALIDCALL));
    EXPECT_EQ(dx.CreateBuffer(&batch), S_OK);
}

TEST_F(CreateBufferTest, CleanBatchFailsWithoutTouchingTheDevice) {
    dxBufferTextura empty;
    EXPECT_EQ(dx.CreateBuffer(&empty), E_FAIL);  // never dirty
    EXPECT_EQ(empty.GetVertexBuffer(), nullptr);
}

TEST_F(CreateBufferTest, NullBatchFails) { EXPECT_EQ(dx.CreateBuffer(nullptr), E_FAIL); }

TEST_F(CreateBufferTest, SecondUploadWithoutAddFailsAndKeepsTheFirstBuffer) {
    StrictMock<MockVertexBuffer> buffer;
    std::vector<unsigned char> memory;
    expectUpload(buffer, memory, 80, 0x102);
    ASSERT_EQ(dx.CreateBuffer(&batch), S_OK);

    // The first upload cleared the dirty state, so Build gives -1 and the call fails, although the
    // buffer in the batch is still current.
    EXPECT_EQ(dx.CreateBuffer(&batch), E_FAIL);  // no device call, no release
    EXPECT_EQ(batch.GetVertexBuffer(), &buffer);
}

// A failed CreateVertexBuffer or Lock: E_FAIL, the batch keeps its earlier buffer and stays
// dirty, so the next CreateBuffer builds and tries again.
enum class Failure { CreateFails, CreateGivesNoBuffer, LockFails, LockGivesNoMemory };

struct FailureCase {
    const char* name;
    Failure failure;
    bool earlierBuffer;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class CreateBufferFailureTest : public CreateBufferTest,
                                public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CreateBufferFailureTest, LeavesTheBatchAsItWasAndLeaksNothing) {
    const FailureCase& c = GetParam();
    // Strict and without a Release expectation until the retry, so letting go of it during the
    // failed upload fails the test.
    StrictMock<MockVertexBuffer> earlier;
    if (c.earlierBuffer) batch.SetVertexBuffer(&earlier);

    StrictMock<MockVertexBuffer> made;
    {
        InSequence order;
        switch (c.failure) {
            case Failure::CreateFails:
                EXPECT_CALL(device, CreateVertexBuffer(80u, 0u, 0x102u, D3DPOOL_DEFAULT, _))
                    .WillOnce(Return(D3DERR_OUTOFVIDEOMEMORY));
                break;
            // A success code alone is not enough: a null buffer counts as a failure, before any
            // Lock.
            case Failure::CreateGivesNoBuffer:
                EXPECT_CALL(device, CreateVertexBuffer(80u, 0u, 0x102u, D3DPOOL_DEFAULT, _))
                    .WillOnce(DoAll(SetArgPointee<4>(nullptr), Return(D3D_OK)));
                break;
            // The lock was never taken, so no Unlock is expected, just the Release of the buffer
            // that the batch did not get.
            case Failure::LockFails:
                EXPECT_CALL(device, CreateVertexBuffer(80u, 0u, 0x102u, D3DPOOL_DEFAULT, _))
                    .WillOnce(DoAll(SetArgPointee<4>(&made), Return(D3D_OK)));
                EXPECT_CALL(made, Lock(0u, 80u, _, 0u)).WillOnce(Return(D3DERR_INVALIDCALL));
                EXPECT_CALL(made, Release()).WillOnce(Return(0));  // made but never handed over
                break;
            // Here Lock did succeed, only without memory, so the buffer must be unlocked before it
            // is released; the sequence checks that order.
            case Failure::LockGivesNoMemory:
                EXPECT_CALL(device, CreateVertexBuffer(80u, 0u, 0x102u, D3DPOOL_DEFAULT, _))
                    .WillOnce(DoAll(SetArgPointee<4>(&made), Return(D3D_OK)));
                EXPECT_CALL(made, Lock(0u, 80u, _, 0u))
                    .WillOnce(DoAll(SetArgPointee<2>(nullptr), Return(D3D_OK)));
                EXPECT_CALL(made, Unlock()).WillOnce(Return(D3D_OK));
                EXPECT_CALL(made, Release()).WillOnce(Return(0));
                break;
        }
    }
    EXPECT_EQ(dx.CreateBuffer(&batch), E_FAIL);
    EXPECT_EQ(batch.GetVertexBuffer(), c.earlierBuffer ? &earlier : nullptr);
    ::testing::Mock::VerifyAndClearExpectations(&made);

    // Still dirty: the next upload assembles and succeeds.
    StrictMock<MockVertexBuffer> retry;
    std::vector<unsigned char> memory;
    expectUpload(retry, memory, 80, 0x102);
    if (c.earlierBuffer) EXPECT_CALL(earlier, Release()).WillOnce(Return(0));
    // Had the failure cleared the dirty state, Build would give -1 and this call E_FAIL.
    EXPECT_EQ(dx.CreateBuffer(&batch), S_OK);
    EXPECT_EQ(batch.GetVertexBuffer(), &retry);
    EXPECT_EQ(std::memcmp(memory.data(), kDemoBytes, 80), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, CreateBufferFailureTest,
    ::testing::Values(FailureCase{"CreateFails", Failure::CreateFails, false},
                      FailureCase{"CreateFailsWithEarlierBuffer", Failure::CreateFails, true},
                      FailureCase{"CreateGivesNoBuffer", Failure::CreateGivesNoBuffer, false},
                      FailureCase{"LockFails", Failure::LockFails, false},
                      FailureCase{"LockFailsWithEarlierBuffer", Failure::LockFails, true},
                      FailureCase{"LockGivesNoMemory", Failure::LockGivesNoMemory, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CreateBufferTest, UploadAfterAddReleasesTheEarlierBufferOnceTheNewOneIsHandedOver) {
    StrictMock<MockVertexBuffer> first, second;
    std::vector<unsigned char> memory1, memory2;
    expectUpload(first, memory1, 80, 0x102);
    ASSERT_EQ(dx.CreateBuffer(&batch), S_OK);

    dxTrianguloTex triangle(0);
    // One vertex is set; the other two and the texture coordinates stay zero, which gives 5, 6, 7
    // and then twelve zeros in the expected floats.
    triangle.SetVertex(5, 6, 7);
    ASSERT_EQ(batch.Add(&triangle), S_OK);
    expectUpload(second, memory2, 140, 0x102);  // 3 + 4 vertices of 20 bytes
    // The check runs inside Release. Releasing first and handing over afterwards would leave the
    // batch pointing at a released buffer for a while.
    EXPECT_CALL(first, Release()).WillOnce([&] {
        EXPECT_EQ(batch.GetVertexBuffer(), &second);  // already handed over
        return 0u;
    });
    EXPECT_EQ(dx.CreateBuffer(&batch), S_OK);
    EXPECT_EQ(batch.GetVertexBuffer(), &second);
    // The triangle is now primitive 0: records 0..2, then the square's 80 bytes.
    const float triangleBytes[15] = {5, 6, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // 15 floats are 60 bytes, so the square's vertices follow from offset 60 to 139.
    EXPECT_EQ(std::memcmp(memory2.data(), triangleBytes, 60), 0);
    EXPECT_EQ(std::memcmp(memory2.data() + 60, kDemoBytes, 80), 0);
}

}  // namespace
