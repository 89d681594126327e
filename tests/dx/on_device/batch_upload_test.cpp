// batch_upload_test.cpp: CreateBuffer on the software device: a batch uploads once per change,
// a new upload replaces the batch's vertex buffer and frees the earlier one, and a batch of
// two quads draws each from its own four vertices with its own texture.
#include <gtest/gtest.h>

#include <vector>

#include "shapes/dxPrimitiveFlags.h"
#include "tests/dx/on_device/on_device_fixture.h"

namespace {

using namespace ondevice;

using BatchUploadTest = DemoSceneOnDeviceTest;

// No Add since the upload: CreateBuffer fails, makes no buffer and keeps the batch's one.
TEST_F(BatchUploadTest, UploadWithoutAChangeFailsAndKeepsTheBuffer) {
    IDirect3DVertexBuffer8* const buffer = demo_.batch.GetVertexBuffer();
    const long live = d3d8::liveObjects();
    EXPECT_EQ(device_->CreateBuffer(&demo_.batch), E_FAIL);
    EXPECT_EQ(demo_.batch.GetVertexBuffer(), buffer);
    EXPECT_EQ(d3d8::liveObjects(), live);
    paint(demo_);
    EXPECT_EQ(shownAt(kSquare.firstColumn, kSquare.lastRow),
              0xdc1e1eu);  // still the demo frame: texel (0, 0), red
}

// The uploaded buffer: 4 vertices of 20 bytes in the batch's vertex format, holding the
// square's records (x, y, z, u, v) as the demo sets them.
TEST_F(BatchUploadTest, BufferHoldsTheFourVerticesOfTheSquare) {
    IDirect3DVertexBuffer8* buffer = demo_.batch.GetVertexBuffer();
    D3DVERTEXBUFFER_DESC desc{};
    ASSERT_EQ(buffer->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Size, 80u);
    EXPECT_EQ(desc.FVF, 0x102u);
    EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
    EXPECT_EQ(desc.Usage, 0u);
    BYTE* data = nullptr;
    ASSERT_EQ(buffer->Lock(0, 80, &data, D3DLOCK_READONLY), D3D_OK);
    ASSERT_NE(data, nullptr);
    const float expected[4][5] = {
        {-1, -1, 0, 0, 0}, {-1, 1, 0, 0, 1}, {1, -1, 0, 1, 0}, {1, 1, 0, 1, 1}};
    const auto* v = reinterpret_cast<const float*>(data);
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(v[i * 5 + k], expected[i][k]) << "vertex " << i << " field " << k;
    EXPECT_EQ(buffer->Unlock(), D3D_OK);
}

// A second, untextured square added to the demo batch: x 1.2 .. 1.6, y -0.2 .. 0.2, z 0, right
// of the demo square. Worked out by hand (w = 4, xScale 1.775973, yScale 2.414214):
// sx = 435 (1 + 0.443993 x) = 666.76 .. 744.02 -> columns 667 .. 744; sy = 320 (1 - 0.603553 y)
// = 281.37 .. 358.63 -> rows 282 .. 358. It is the newest shape, so primitive 0, vertices 0 .. 3;
// the demo square becomes primitive 1, vertices 4 .. 7, with the picture. Black clear.
TEST_F(BatchUploadTest, SecondUploadReplacesTheBufferAndBothSquaresDraw) {
    dxCuadradoTex small(0);
    ASSERT_EQ(small.SetVertex(1.2f, -0.2f, 0.0f), S_OK);
    ASSERT_EQ(small.SetVertex(1.2f, 0.2f, 0.0f), S_OK);
    ASSERT_EQ(small.SetVertex(1.6f, -0.2f, 0.0f), S_OK);
    ASSERT_EQ(small.SetVertex(1.6f, 0.2f, 0.0f), S_OK);
    ASSERT_EQ(demo_.batch.Add(&small), S_OK);

    IDirect3DVertexBuffer8* const earlier = demo_.batch.GetVertexBuffer();
    const long live = d3d8::liveObjects();
    ASSERT_EQ(device_->CreateBuffer(&demo_.batch), S_OK);
    IDirect3DVertexBuffer8* const now = demo_.batch.GetVertexBuffer();
    ASSERT_NE(now, nullptr);
    EXPECT_NE(now, earlier);
    EXPECT_EQ(d3d8::liveObjects(), live) << "one buffer made, the earlier one must be freed";
    D3DVERTEXBUFFER_DESC desc{};
    ASSERT_EQ(now->GetDesc(&desc), D3D_OK);
    EXPECT_EQ(desc.Size, 160u);  // 8 vertices of 20 bytes

    EXPECT_EQ(demo_.batch.GetTexture(0), nullptr);
    EXPECT_EQ(demo_.batch.GetTexture(1), demo_.texture);
    EXPECT_EQ(device_->SetClearColor(0, 0, 0), S_OK);
    paint(demo_);

    const Rect smallPixels{667, 744, 282, 358};
    const std::vector<uint32_t> frame = shown();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (kSquare.contains(x, y)) continue;
            ASSERT_EQ(frame[y * kWidth + x], smallPixels.contains(x, y) ? kWhite : kBlack)
                << "at (" << x << ", " << y << ")";
        }
    // The demo square still shows the picture, as in demo_frame_test.cpp.
    EXPECT_EQ(shownAt(kSquare.firstColumn, kSquare.lastRow), 0xdc1e1eu);   // texel (0, 0): red
    EXPECT_EQ(shownAt(kSquare.lastColumn, kSquare.lastRow), 0x1eaa3cu);    // texel (255, 0): green
    EXPECT_EQ(shownAt(kSquare.firstColumn, kSquare.firstRow), 0x1e3cd2u);  // texel (0, 255): blue
    EXPECT_EQ(shownAt(kSquare.lastColumn, kSquare.firstRow),
              0xf0d214u);                     // texel (255, 255): yellow
    EXPECT_EQ(shownAt(369, 422), 0x281e50u);  // texel (84, 60): the J's top bar
}

}  // namespace
