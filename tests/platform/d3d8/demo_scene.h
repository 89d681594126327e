// demo_scene.h: the demo's square and camera set on a device, for the device tests that draw
// the demo frame; where the square then lands is demo_frame.h's.
// Needs: the d3dx8 math library (D3DXMatrixLookAtLH, D3DXMatrixPerspectiveFovLH), test_support
// for "tests/support/demo_frame.h", GoogleTest.
#pragma once

#include <gtest/gtest.h>

#include <d3d8.h>
#include <d3dx8.h>
#include "tests/support/demo_frame.h"

namespace d3d8test {

// XYZ|TEX1: the square in z = 0 with the program's texture coordinates.
struct DemoVertex {
    float x, y, z, u, v;
};
inline constexpr DWORD kDemoFvf = D3DFVF_XYZ | D3DFVF_TEX1;
inline constexpr DemoVertex kDemoSquare[4] = {
    {-1, -1, 0, 0, 0}, {-1, 1, 0, 0, 1}, {1, -1, 0, 1, 0}, {1, 1, 0, 1, 1}};

// The program's camera: LookAtLH from (0, 0, -4) to the origin, +y up, and
// PerspectiveFovLH(pi / 4, 870 / 640, 0.1, 1000).
inline void setDemoCamera(IDirect3DDevice8* device) {
    D3DXMATRIX view, projection;
    const D3DXVECTOR3 eye(0, 0, -static_cast<float>(demo_frame::kEyeDistance)), at(0, 0, 0),
        up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(
        &projection, D3DX_PI / 4,
        static_cast<float>(demo_frame::kClientWidth) / demo_frame::kClientHeight,
        static_cast<float>(demo_frame::kNear), static_cast<float>(demo_frame::kFar));
    ASSERT_EQ(device->SetTransform(D3DTS_VIEW, &view), D3D_OK);
    ASSERT_EQ(device->SetTransform(D3DTS_PROJECTION, &projection), D3D_OK);
}

}  // namespace d3d8test
