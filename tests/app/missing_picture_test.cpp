// The program started in a folder without "j.bmp": the set-up goes on without a texture, the
// square is drawn with no texture bound (which shows white on white), and nothing is said.
#include <gtest/gtest.h>

#include <vcl.h>

#include <string>

#include "tests/app/support/app_fixture.h"
#include "tests/app/support/pixels.h"

namespace {

class WithoutPicture : public ProgramOnDevice {
protected:
    std::string workingFolder() const override { return DEMO_EMPTY_DIR; }
    void SetUp() override {
        ProgramOnDevice::SetUp();
        memory_.setCanShowMessageBox(true);  // so that a message would be seen
        ::testing::internal::CaptureStderr();
        createForm();
        ASSERT_NE(Form1, nullptr);
        showAndSettle();
        errors_ = ::testing::internal::GetCapturedStderr();
    }
    std::string errors_;
};

TEST_F(WithoutPicture, SaysNothing) {
    EXPECT_EQ(errors_, "");
    EXPECT_TRUE(memory_.messageBoxes().empty());
}

TEST_F(WithoutPicture, SquareHasNoTextureAndAllTextureCoordinatesZero) {
    ASSERT_NE(Square, nullptr);
    EXPECT_EQ(Square->GetTexture(), nullptr);
    const auto* v = static_cast<const dxVerticeTex*>(Square->GetVertices());
    const float positions[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v[i].x, positions[i][0]) << i;
        EXPECT_EQ(v[i].y, positions[i][1]) << i;
        EXPECT_EQ(v[i].z, 0.0f) << i;
        EXPECT_EQ(v[i].u, 0.0f) << i;
        EXPECT_EQ(v[i].v, 0.0f) << i;
    }
}

TEST_F(WithoutPicture, BatchStillHoldsTheTexturedQuadWithoutATexture) {
    EXPECT_EQ(Buffer->GetQuadCount(), 1);
    EXPECT_EQ(Buffer->GetPrimitiveFlags(0), 0x11u);
    EXPECT_EQ(Buffer->GetTexture(0), nullptr);
    EXPECT_NE(Buffer->GetVertexBuffer(), nullptr);
}

TEST_F(WithoutPicture, DrawsTheSquareWithNoTextureBoundWhiteOnWhite) {
    IDirect3DBaseTexture8* bound = reinterpret_cast<IDirect3DBaseTexture8*>(1);
    ASSERT_EQ(Device->GetDevice()->GetTexture(0, &bound), D3D_OK);
    EXPECT_EQ(bound, nullptr);
    ASSERT_EQ(window().framesShown(), 1);
    int notWhite = 0;
    for (uint32_t p : window().pixels())
        if (!app_support::isWhite(p)) ++notWhite;
    EXPECT_EQ(notWhite, 0);
}

}  // namespace
