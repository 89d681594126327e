// on_device_fixture.h: the Direct3D layer (dxMain, dxDevice8) on the software Direct3D 8 device
// and an in-memory window, with the demo scene set up exactly as the program does it.
// Needs: dx/, batch/, shapes/, the d3d8 and d3dx8 libraries, window/memory_window.h, GoogleTest;
// the compile definitions DX_ON_DEVICE_PICTURE_DIR (a folder holding a copy of assets/j.bmp),
// DX_ON_DEVICE_SCRATCH_DIR (a folder the tests may write into) and DX_ON_DEVICE_ASSET (the
// source path of assets/j.bmp), set by this folder's build file.
//
// OnDeviceTest makes the Direct3D object and the device through dxMain::Init and
// dxMain::CreateDevice(window.handle(), true, ...) on an 870 x 640 MemoryWindow (the client
// area; the back buffer takes its size), with the picture folder as the current directory.
// TearDown releases what the scene made (texture, vertex buffers), deletes the dxDevice8 and
// the dxMain, and checks that the layer has no object left alive that the test made.
//
// Where the demo square lands (columns 242 .. 628, rows 127 .. 513, 1.508883 pixels a texel)
// is worked out once in tests/support/demo_frame.h; the constants below take it from there.
// The rest of the mapping, for the tests here:
//   Texture coordinates: v0 (-1,-1) (0,0), v1 (-1,1) (0,1), v2 (1,-1) (1,0), v3 (1,1) (1,1):
//     u grows to the right, v upwards. Texel row 0 is the picture's top row, so the picture's
//     top row lies along the square's lower edge and its left column along the left edge: red
//     (the picture's top left) at the square's lower left, green (top right) lower right, blue
//     (bottom left) upper left, yellow (bottom right) upper right.
//   Point sampling (default MAG/MINFILTER POINT, MIPFILTER NONE: level 0): texel column
//     floor(256 u), texel row floor(256 v).
//   The loader makes a 256 x 256 texture from a 256 x 256 file: the resampling is the
//   identity, and 24-bit pixels become X8R8G8B8 without loss, so texels equal the file's pixels.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <d3d8.h>
#include "batch/dxBufferTextura.h"
#include "dx/dxDevice8.h"
#include "dx/dxMain.h"
#include "platform/d3d8/diagnostics.h"
#include "platform/window/memory_window.h"
#include "shapes/dxCuadradoTex.h"
#include "tests/support/demo_frame.h"

#ifndef DX_ON_DEVICE_PICTURE_DIR
#error "DX_ON_DEVICE_PICTURE_DIR: the folder holding the copy of j.bmp (set by CMakeLists.txt)"
#endif
#ifndef DX_ON_DEVICE_SCRATCH_DIR
#error "DX_ON_DEVICE_SCRATCH_DIR: a folder the tests may write into (set by CMakeLists.txt)"
#endif
#ifndef DX_ON_DEVICE_ASSET
#error "DX_ON_DEVICE_ASSET: the source path of assets/j.bmp (set by CMakeLists.txt)"
#endif

namespace ondevice {

constexpr int kWidth = demo_frame::kClientWidth;
constexpr int kHeight = demo_frame::kClientHeight;
constexpr uint32_t kRgb = 0x00ffffff;  // X8R8G8B8: the top byte is undefined
constexpr uint32_t kWhite = 0x00ffffff;
constexpr uint32_t kBlack = 0x00000000;

// The demo square's edges in pixel-centre coordinates.
constexpr double kLeft = demo_frame::kSquareEdges.left;
constexpr double kRight = demo_frame::kSquareEdges.right;
constexpr double kTop = demo_frame::kSquareEdges.top;
constexpr double kBottom = demo_frame::kSquareEdges.bottom;
constexpr double kTexelPixels = demo_frame::kTexelPixels;  // 1.508883

// A block of whole pixels, bounds included.
struct Rect {
    int firstColumn, lastColumn, firstRow, lastRow;
    bool contains(int x, int y) const {
        return x >= firstColumn && x <= lastColumn && y >= firstRow && y <= lastRow;
    }
};

// The pixels the demo square covers.
constexpr Rect kSquare{demo_frame::kSquare.left, demo_frame::kSquare.right, demo_frame::kSquare.top,
                       demo_frame::kSquare.bottom};

// The demo square in wireframe: which pixels are white, worked out by hand from the corners
// above:
//   v0 (-1,-1) -> (241.86, 513.14), v1 (-1,1) -> (241.86, 126.86), v2 (1,-1) -> (628.14, 513.14),
//   v3 (1,1) -> (628.14, 126.86). The strip's triangles are (v0,v1,v2) and (v1,v3,v2): their
//   edges are the square's outline and the diagonal v1-v2 they share (drawn twice, the same
//   pixels). The other diagonal, v0-v3, is no edge.
//   Lines follow the GDI rules and include their last pixel. Each outline edge runs at 0.14
//   pixel from a row or column of pixel centres and 0.86 from the next, so it lights that
//   nearest line of pixels over its whole length, ends included: column 242 and column 628 from
//   row 127 to 513, row 127 and row 513 from column 242 to 628.
//   The diagonal runs from (241.86, 126.86) to (628.14, 513.14): slope exactly 1 (the square is
//   386.27 pixels both ways) and it passes through every pixel centre with x - y = 115, from
//   (242, 127) to (628, 513). A line through pixel centres at 45 degrees lights exactly those.
//   Texture unbound on stage 0 with COLORARG1 = TEXTURE: the stage acts as DISABLE and shows
//   the diffuse colour, which XYZ|TEX1 vertices (no diffuse) have as opaque white.
inline bool onTheWireFrame(int x, int y) {
    const bool inColumns = x >= kSquare.firstColumn && x <= kSquare.lastColumn;
    const bool inRows = y >= kSquare.firstRow && y <= kSquare.lastRow;
    const bool outlineColumn = (x == kSquare.firstColumn || x == kSquare.lastColumn) && inRows;
    const bool outlineRow = (y == kSquare.firstRow || y == kSquare.lastRow) && inColumns;
    const bool diagonal = x - y == 115 && inColumns;
    return outlineColumn || outlineRow || diagonal;
}

// Table rows print by their name instead of as raw bytes.
template <class Row>
requires requires(const Row& row) { row.name; }
void PrintTo(const Row& row, std::ostream* os) { *os << row.name; }

// The pixels of a frame with the undefined top byte cleared.
inline std::vector<uint32_t> rgbOf(const std::vector<uint32_t>& pixels) {
    std::vector<uint32_t> out(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) out[i] = pixels[i] & kRgb;
    return out;
}

// The picture file read here, byte by byte, without the D3DX loader: 256 x 256 pixels
// 0x00RRGGBB, row 0 the picture's top row. The file is a bottom-up 24-bit BMP with a
// 40-byte info header and rows of 768 bytes (no padding), pixels B G R.
inline std::vector<uint32_t> readPictureFile() {
    std::ifstream in(DX_ON_DEVICE_ASSET, std::ios::binary);
    const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in),
                                           std::istreambuf_iterator<char>()};
    auto u32 = [&](size_t at) {
        return uint32_t{bytes[at]} | uint32_t{bytes[at + 1]} << 8 | uint32_t{bytes[at + 2]} << 16 |
               uint32_t{bytes[at + 3]} << 24;
    };
    std::vector<uint32_t> pixels;
    if (bytes.size() != 54 + 256 * 256 * 3 || bytes[0] != 'B' || bytes[1] != 'M' || u32(10) != 54 ||
        u32(14) != 40 || u32(18) != 256 || u32(22) != 256 || (bytes[28] | bytes[29] << 8) != 24) {
        ADD_FAILURE() << DX_ON_DEVICE_ASSET << " is not the 256 x 256 24-bit bottom-up BMP";
        return pixels;
    }
    pixels.resize(256 * 256);
    for (int row = 0; row < 256; ++row) {
        const size_t line = 54 + static_cast<size_t>(255 - row) * 768;  // bottom-up
        for (int column = 0; column < 256; ++column) {
            const size_t p = line + static_cast<size_t>(column) * 3;
            pixels[row * 256 + column] =
                uint32_t{bytes[p + 2]} << 16 | uint32_t{bytes[p + 1]} << 8 | bytes[p];
        }
    }
    return pixels;
}

// One textured square in its own batch, as the demo scene makes it; the test owns the texture
// and the vertex buffer (the program never releases them, a test must).
struct Square {
    explicit Square(DWORD flags = 0) : shape(flags) {}

    dxBufferTextura batch;
    dxCuadradoTex shape;
    IDirect3DTexture8* texture = nullptr;
    HRESULT setTexture = S_OK;  // what SetTexture answered
};

class OnDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        liveBefore_ = d3d8::liveObjects();
        startFolder_ = std::filesystem::current_path();
        std::filesystem::current_path(DX_ON_DEVICE_PICTURE_DIR);
        main_ = std::make_unique<dxMain>();
        ASSERT_EQ(main_->Init(), S_OK);
        ASSERT_EQ(main_->CreateDevice(window_.handle(), true, &device_), S_OK);
        ASSERT_NE(device_, nullptr);
        ASSERT_NE(device_->GetDevice(), nullptr);
    }

    void TearDown() override {
        release(demo_);
        release(other_);
        for (auto& s : more_) release(*s);
        delete device_;
        device_ = nullptr;
        main_.reset();
        EXPECT_EQ(d3d8::liveObjects(), liveBefore_) << "the layer kept objects the test made";
        std::filesystem::current_path(startFolder_);
    }

    // A square at depth z (z = 0 for the demo) with the texture, if any, over the whole
    // 256 x 256 picture; added to its batch and uploaded.
    void buildSquare(Square& s, IDirect3DTexture8* texture, float z) {
        s.texture = texture;
        s.setTexture = s.shape.SetTexture(texture, 0, 0, 256, 256);
        EXPECT_EQ(s.shape.SetVertex(-1.0f, -1.0f, z), S_OK);
        EXPECT_EQ(s.shape.SetVertex(-1.0f, 1.0f, z), S_OK);
        EXPECT_EQ(s.shape.SetVertex(1.0f, -1.0f, z), S_OK);
        EXPECT_EQ(s.shape.SetVertex(1.0f, 1.0f, z), S_OK);
        EXPECT_EQ(s.batch.Add(&s.shape), S_OK);
        EXPECT_EQ(device_->CreateBuffer(&s.batch), S_OK);
    }

    // The demo scene's set-up, in the program's order: batch, square, LoadTexture("j.bmp"),
    // SetTexture(tex, 0, 0, 256, 256), the four vertices, Add, CreateBuffer, white clear,
    // camera at (0, 0, -4), projection (0.1, 1000, 870 / 640, pi / 4).
    void setUpDemoScene() {
        buildSquare(demo_, device_->LoadTexture("j.bmp"), 0.0f);
        EXPECT_EQ(device_->SetClearColor(255, 255, 255), S_OK);
        EXPECT_EQ(device_->SetCamera(0.0f, 0.0f, -4.0f), S_OK);
        EXPECT_EQ(device_->SetProjection(0.1f, 1000.0f, 870.0f / 640.0f, 0.785398185f), S_OK);
    }

    // A further square with its own flags word, released with the others by TearDown.
    Square& makeSquare(DWORD flags) { return *more_.emplace_back(std::make_unique<Square>(flags)); }

    // One paint of the program: Clear(true), Draw(batch, mode), Present().
    void paint(Square& s, INT mode = 0) {
        EXPECT_EQ(device_->Clear(true), S_OK);
        EXPECT_EQ(device_->Draw(&s.batch, mode), S_OK);
        EXPECT_EQ(device_->Present(), S_OK);
    }

    // The last frame the window showed, top byte cleared.
    std::vector<uint32_t> shown() const { return rgbOf(window_.pixels()); }
    uint32_t shownAt(int x, int y) const { return window_.pixel(x, y) & kRgb; }

    window::MemoryWindow window_{kWidth, kHeight};
    std::unique_ptr<dxMain> main_;
    dxDevice8* device_ = nullptr;
    Square demo_;
    Square other_;

private:
    static void release(Square& s) {
        if (s.texture != nullptr) s.texture->Release();
        if (s.batch.GetVertexBuffer() != nullptr) s.batch.GetVertexBuffer()->Release();
        s.texture = nullptr;
        s.batch.SetVertexBuffer(nullptr);
    }

    std::vector<std::unique_ptr<Square>> more_;
    long liveBefore_ = 0;
    std::filesystem::path startFolder_;
};

// An OnDeviceTest whose SetUp has also set up the demo scene, with its picture loaded and its
// vertex buffer made.
class DemoSceneOnDeviceTest : public OnDeviceTest {
protected:
    void SetUp() override {
        OnDeviceTest::SetUp();
        if (HasFatalFailure()) return;
        setUpDemoScene();
        ASSERT_NE(demo_.texture, nullptr) << "j.bmp did not load";
        ASSERT_EQ(demo_.setTexture, S_OK);
        ASSERT_NE(demo_.batch.GetVertexBuffer(), nullptr);
    }
};

}  // namespace ondevice
