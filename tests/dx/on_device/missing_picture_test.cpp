// missing_picture_test.cpp: the demo scene when "j.bmp" is missing or unreadable in the current
// directory: LoadTexture returns null (and leaves no object behind), the square's SetTexture
// refuses the null texture, the rest of the set-up runs, and the square draws untextured.
//
// Untextured: stage 0 selects TEXTURE with no texture bound, so it acts as DISABLE and shows
// the diffuse colour, opaque white for XYZ|TEX1 vertices, which have none; on the
// demo's white clear that is invisible, so the frame is cleared black here. The square then
// covers exactly its pixels of on_device_fixture.h, columns 242 .. 628 and rows 127 .. 513, in
// white, and everything else stays black.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "shapes/dxVerticeTex.h"
#include "tests/dx/on_device/on_device_fixture.h"

namespace {

using namespace ondevice;
using ondevice::PrintTo;
namespace fs = std::filesystem;

// What the current directory holds under the name "j.bmp".
enum class Holds { Nothing, EmptyFile, Text, TruncatedBmp, Folder };

struct PictureCase {
    const char* name;
    Holds holds;
};

class MissingPictureTest : public OnDeviceTest, public ::testing::WithParamInterface<PictureCase> {
protected:
    // A fresh folder of the scratch area, holding what the case says, made the current one.
    // Named after the test and its case ("Test/case"), so tests run at the same time do not
    // share one.
    void enterCaseFolder() {
        const fs::path folder = fs::path(DX_ON_DEVICE_SCRATCH_DIR) /
                                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(folder);
        fs::create_directories(folder);
        const fs::path picture = folder / "j.bmp";
        switch (GetParam().holds) {
            case Holds::Nothing: break;
            case Holds::EmptyFile: std::ofstream(picture, std::ios::binary).flush(); break;
            case Holds::Text: std::ofstream(picture) << "not a picture\n"; break;
            case Holds::TruncatedBmp: {
                // The real file's headers and its first rows: 1000 of its 196662 bytes.
                std::ifstream in(DX_ON_DEVICE_ASSET, std::ios::binary);
                std::string head(1000, '\0');
                in.read(head.data(), static_cast<std::streamsize>(head.size()));
                ASSERT_EQ(in.gcount(), 1000);
                std::ofstream(picture, std::ios::binary) << head;
                break;
            }
            case Holds::Folder: fs::create_directory(picture); break;
        }
        fs::current_path(folder);
    }
};

TEST_P(MissingPictureTest, LoadTextureGivesNullAndLeavesNoObject) {
    ASSERT_NO_FATAL_FAILURE(enterCaseFolder());
    const long before = d3d8::liveObjects();
    IDirect3DTexture8* texture = device_->LoadTexture("j.bmp");
    EXPECT_EQ(texture, nullptr);
    EXPECT_EQ(d3d8::liveObjects(), before) << "a failed load left an object alive";
    if (texture != nullptr) texture->Release();
}

TEST_P(MissingPictureTest, SquareIsSetUpWithoutTextureAndDrawsWhite) {
    ASSERT_NO_FATAL_FAILURE(enterCaseFolder());
    setUpDemoScene();
    EXPECT_EQ(demo_.texture, nullptr);
    EXPECT_EQ(demo_.setTexture, E_FAIL);
    EXPECT_EQ(demo_.shape.GetTexture(), nullptr);

    // The batch's one primitive: still PF_QUAD | PF_TEXTURED, with no texture, and every
    // texture coordinate 0.
    EXPECT_EQ(demo_.batch.GetPrimitiveFlags(0), 0x11u);
    EXPECT_EQ(demo_.batch.GetTexture(0), nullptr);
    const auto* v = static_cast<const dxVerticeTex*>(demo_.batch.GetVertexData());
    ASSERT_NE(v, nullptr);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(v[i].u, 0.0f) << "vertex " << i;
        EXPECT_EQ(v[i].v, 0.0f) << "vertex " << i;
    }

    EXPECT_EQ(device_->SetClearColor(0, 0, 0), S_OK);
    paint(demo_);
    ASSERT_EQ(window_.framesShown(), 1);
    const std::vector<uint32_t> frame = shown();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(frame[y * kWidth + x], kSquare.contains(x, y) ? kWhite : kBlack)
                << "at (" << x << ", " << y << ")";
}

INSTANTIATE_TEST_SUITE_P(Pictures, MissingPictureTest,
                         ::testing::Values(PictureCase{"no_file", Holds::Nothing},
                                           PictureCase{"empty_file", Holds::EmptyFile},
                                           PictureCase{"text_file", Holds::Text},
                                           PictureCase{"truncated_bmp", Holds::TruncatedBmp},
                                           PictureCase{"folder_in_its_place", Holds::Folder}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
