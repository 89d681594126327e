// context_test.cpp: dxMain on the software device: what Init reads, devices that outlive the
// context, windows a device cannot be made on, and several devices from one context.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/dx/on_device/on_device_fixture.h"

namespace {

using namespace ondevice;
using ondevice::PrintTo;

// The size of a device's back buffer, read through GetBackBuffer.
window::Size backBufferSize(dxDevice8& device) {
    window::Size size;
    IDirect3DSurface8* surface = nullptr;
    EXPECT_EQ(device.GetDevice()->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &surface), D3D_OK);
    if (surface == nullptr) return size;
    D3DSURFACE_DESC desc{};
    EXPECT_EQ(surface->GetDesc(&desc), D3D_OK);
    surface->Release();
    return {static_cast<int>(desc.Width), static_cast<int>(desc.Height)};
}

class ContextOnDeviceTest : public OnDeviceTest {};

// The memory display is 1920 x 1080 at 60 Hz, 32 bits: X8R8G8B8, which CreateDevice then asks
// for as the back buffer format (a windowed device must use the desktop's format).
TEST_F(ContextOnDeviceTest, InitReadsTheDesktopMode) {
    const D3DDISPLAYMODE& mode = main_->GetDisplayMode();
    EXPECT_EQ(mode.Width, 1920u);
    EXPECT_EQ(mode.Height, 1080u);
    EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
    EXPECT_EQ(main_->GetPresentParameters().BackBufferFormat, D3DFMT_X8R8G8B8);
}

// The back buffer takes the client area's size (BackBufferWidth / Height 0).
TEST_F(ContextOnDeviceTest, BackBufferHasTheClientAreasSize) {
    const window::Size size = backBufferSize(*device_);
    EXPECT_EQ(size.width, kWidth);
    EXPECT_EQ(size.height, kHeight);
}

// Destroying the context releases the Direct3D object only; the device it made keeps working
// (and the fixture's TearDown checks that deleting the device then frees everything).
TEST_F(ContextOnDeviceTest, DeviceOutlivesTheContext) {
    setUpDemoScene();
    ASSERT_NE(demo_.texture, nullptr);
    main_.reset();
    paint(demo_);
    EXPECT_EQ(window_.framesShown(), 1);
    EXPECT_EQ(shownAt(0, 0), kWhite);
    EXPECT_EQ(shownAt(kSquare.firstColumn, kSquare.lastRow), 0xdc1e1eu);  // texel (0, 0): red
    EXPECT_EQ(shownAt(kSquare.lastColumn, kSquare.firstRow),
              0xf0d214u);  // texel (255, 255): yellow
}

// Each CreateDevice makes a device on its own window, sized by that window's client area, and
// each draws into its own window only. The second window is smaller: 435 x 320, half the
// first, where the demo square covers columns (1 +- 0.443993) * 217.5 = 120.93 .. 314.07 ->
// 121 .. 314 and rows (1 -+ 0.603553) * 160 = 63.43 .. 256.57 -> 64 .. 256.
TEST_F(ContextOnDeviceTest, SecondDeviceOnAnotherWindowHasThatWindowsSize) {
    window::MemoryWindow small(435, 320);
    dxDevice8* second = nullptr;
    ASSERT_EQ(main_->CreateDevice(small.handle(), true, &second), S_OK);
    ASSERT_NE(second, nullptr);
    std::unique_ptr<dxDevice8> owned(second);
    ASSERT_NE(second->GetDevice(), nullptr);
    ASSERT_NE(second->GetDevice(), device_->GetDevice());

    const window::Size size = backBufferSize(*second);
    EXPECT_EQ(size.width, 435) << "the second device did not take its window's client size";
    EXPECT_EQ(size.height, 320) << "the second device did not take its window's client size";

    // The untextured square on the second device, white on black.
    dxBufferTextura batch;
    dxCuadradoTex square(0);
    ASSERT_EQ(square.SetVertex(-1.0f, -1.0f, 0.0f), S_OK);
    ASSERT_EQ(square.SetVertex(-1.0f, 1.0f, 0.0f), S_OK);
    ASSERT_EQ(square.SetVertex(1.0f, -1.0f, 0.0f), S_OK);
    ASSERT_EQ(square.SetVertex(1.0f, 1.0f, 0.0f), S_OK);
    ASSERT_EQ(batch.Add(&square), S_OK);
    ASSERT_EQ(second->CreateBuffer(&batch), S_OK);
    EXPECT_EQ(second->SetCamera(0.0f, 0.0f, -4.0f), S_OK);
    EXPECT_EQ(second->SetProjection(0.1f, 1000.0f, 870.0f / 640.0f, 0.785398185f), S_OK);
    EXPECT_EQ(second->Clear(true), S_OK);
    EXPECT_EQ(second->Draw(&batch, 0), S_OK);
    EXPECT_EQ(second->Present(), S_OK);
    batch.GetVertexBuffer()->Release();
    batch.SetVertexBuffer(nullptr);

    EXPECT_EQ(window_.framesShown(), 0) << "the first window got the second device's frame";
    ASSERT_EQ(small.framesShown(), 1);
    const Rect covered{121, 314, 64, 256};
    const std::vector<uint32_t> frame = rgbOf(small.pixels());
    for (int y = 0; y < 320; ++y)
        for (int x = 0; x < 435; ++x)
            ASSERT_EQ(frame[y * 435 + x], covered.contains(x, y) ? kWhite : kBlack)
                << "at (" << x << ", " << y << ")";
}

// Windows no device can be made on: CreateDevice fails with E_FAIL and hands out a dxDevice8
// without a device interface, on which every operation fails and nothing crashes.
enum class BadWindow { Null, Destroyed, ObjectAddress };

struct BadWindowCase {
    const char* name;
    BadWindow window;
};

class BadWindowTest : public OnDeviceTest, public ::testing::WithParamInterface<BadWindowCase> {
protected:
    HWND badHandle() {
        switch (GetParam().window) {
            case BadWindow::Null: return nullptr;
            case BadWindow::Destroyed: {
                HWND handle = nullptr;
                {
                    window::MemoryWindow gone(64, 48);
                    handle = gone.handle();
                }
                return handle;
            }
            // The window object's address in place of its handle: no handle has that value.
            case BadWindow::ObjectAddress: return reinterpret_cast<HWND>(&window_);
        }
        return nullptr;
    }
};

TEST_P(BadWindowTest, CreateDeviceFailsAndTheDeviceLessObjectRefusesEverything) {
    dxDevice8* made = nullptr;
    EXPECT_EQ(main_->CreateDevice(badHandle(), true, &made), E_FAIL);
    ASSERT_NE(made, nullptr);
    std::unique_ptr<dxDevice8> owned(made);
    EXPECT_EQ(made->GetDevice(), nullptr);

    dxBufferTextura batch;
    dxCuadradoTex square(0);
    ASSERT_EQ(batch.Add(&square), S_OK);
    EXPECT_EQ(made->SetClearColor(255, 255, 255), S_OK);
    EXPECT_EQ(made->Clear(true), E_FAIL);
    EXPECT_EQ(made->SetCamera(0.0f, 0.0f, -4.0f), E_FAIL);
    EXPECT_EQ(made->SetProjection(0.1f, 1000.0f, 870.0f / 640.0f, 0.785398185f), E_FAIL);
    EXPECT_EQ(made->LoadTexture("j.bmp"), nullptr);  // the file is there; the device is not
    EXPECT_EQ(made->CreateBuffer(&batch), E_FAIL);
    EXPECT_EQ(made->Draw(&batch, 0), E_FAIL);
    EXPECT_EQ(made->Present(), E_FAIL);
    EXPECT_EQ(batch.GetVertexBuffer(), nullptr);

    // The context is unharmed: a device on a good window still works.
    EXPECT_EQ(window_.framesShown(), 0);
    setUpDemoScene();
    paint(demo_);
    EXPECT_EQ(window_.framesShown(), 1);
    EXPECT_EQ(shownAt(kSquare.firstColumn, kSquare.lastRow), 0xdc1e1eu);
}

INSTANTIATE_TEST_SUITE_P(Windows, BadWindowTest,
                         ::testing::Values(BadWindowCase{"null_handle", BadWindow::Null},
                                           BadWindowCase{"destroyed_window", BadWindow::Destroyed},
                                           BadWindowCase{"window_address_as_handle",
                                                         BadWindow::ObjectAddress}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
