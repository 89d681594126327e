// primitive_flags_test.cpp: a square's own flags word and Draw's mode, drawn on the software
// device: fill mode and culling as the device applies them. The square is the demo's (same
// vertices, camera and projection) but untextured, so it draws white; the clear is black.
//
// Winding on screen, worked out by hand: the strip's first triangle (v0, v1, v2) is
// (241.86, 513.14), (241.86, 126.86), (628.14, 513.14); (x1 - x0)(y2 - y0) - (x2 - x0)(y1 - y0)
// = 0 * 0 - 386.27 * (-386.27) > 0 with y pointing down: clockwise. The second, (v1, v3, v2), is
// reordered by the device to the first one's winding, so both are clockwise.
//   PF_CULL_CW culls clockwise triangles: nothing is drawn. PF_CULL_CCW keeps them. With both
//   bits Draw sets CCW last, so the square shows. Culling comes before the fill mode: a culled
//   square draws no wireframe either, and DRAW_WIRE does not change the culling.
//   Solid: exactly columns 242 .. 628, rows 127 .. 513 (on_device_fixture.h).
//   Wireframe: the outline and the diagonal x - y = 115 (onTheWireFrame).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shapes/dxPrimitiveFlags.h"
#include "tests/dx/on_device/on_device_fixture.h"

namespace {

using namespace ondevice;
using ondevice::PrintTo;

enum class Shows { Nothing, Solid, Wire };

struct FlagsCase {
    const char* name;
    DWORD flags;  // the shape's own word; the batch adds PF_QUAD | PF_TEXTURED
    INT mode;
    Shows shows;
};

class PrimitiveFlagsTest : public OnDeviceTest, public ::testing::WithParamInterface<FlagsCase> {};

TEST_P(PrimitiveFlagsTest, SquareDrawsAsItsFlagsSay) {
    const FlagsCase& c = GetParam();
    setUpDemoScene();  // camera and projection, as the demo sets them
    Square& square = makeSquare(c.flags);
    buildSquare(square, nullptr, 0.0f);
    EXPECT_EQ(square.batch.GetPrimitiveFlags(0), c.flags | PF_QUAD | PF_TEXTURED);
    EXPECT_EQ(device_->SetClearColor(0, 0, 0), S_OK);
    paint(square, c.mode);

    const std::vector<uint32_t> frame = shown();
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const bool white = c.shows == Shows::Solid  ? kSquare.contains(x, y)
                               : c.shows == Shows::Wire ? onTheWireFrame(x, y)
                                                        : false;
            ASSERT_EQ(frame[y * kWidth + x], white ? kWhite : kBlack)
                << "at (" << x << ", " << y << ")";
        }
}

INSTANTIATE_TEST_SUITE_P(
    Flags, PrimitiveFlagsTest,
    ::testing::Values(
        FlagsCase{"no_flags_solid", 0, 0, Shows::Solid},
        FlagsCase{"cull_cw_culls_the_clockwise_square", PF_CULL_CW, 0, Shows::Nothing},
        FlagsCase{"cull_ccw_keeps_it", PF_CULL_CCW, 0, Shows::Solid},
        FlagsCase{"both_cull_bits_cull_ccw", PF_CULL_CW | PF_CULL_CCW, 0, Shows::Solid},
        FlagsCase{"wireframe_flag", PF_WIREFRAME, 0, Shows::Wire},
        FlagsCase{"wireframe_flag_culled_cw", PF_WIREFRAME | PF_CULL_CW, 0, Shows::Nothing},
        FlagsCase{"draw_wire_mode", 0, DRAW_WIRE, Shows::Wire},
        FlagsCase{"draw_wire_mode_culled_cw", PF_CULL_CW, DRAW_WIRE, Shows::Nothing},
        FlagsCase{"draw_wire_mode_kept_by_ccw", PF_CULL_CCW, DRAW_WIRE, Shows::Wire},
        // Any mode but DRAW_WIRE follows the flags.
        FlagsCase{"mode_1_follows_the_flags", 0, 1, Shows::Solid},
        FlagsCase{"mode_3_follows_the_flags", 0, 3, Shows::Solid}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
