// The rasterizer sees Direct3D's values and nothing of its interfaces: every rasterizer header
// is included here, and then the COM names are defined as plain structs of this file. Had any
// header brought in windows.h or d3d8.h, those definitions would clash and this file would not
// compile.
#include <gtest/gtest.h>

#include "platform/d3d8/raster/bins.h"
#include "platform/d3d8/raster/blend.h"
#include "platform/d3d8/raster/clip.h"
#include "platform/d3d8/raster/combine.h"
#include "platform/d3d8/raster/cpu_features.h"
#include "platform/d3d8/raster/deferred_frame.h"
#include "platform/d3d8/raster/depth.h"
#include "platform/d3d8/raster/general_pixel.h"
#include "platform/d3d8/raster/numeric.h"
#include "platform/d3d8/raster/pipeline.h"
#include "platform/d3d8/raster/pixel_state.h"
#include "platform/d3d8/raster/raster.h"
#include "platform/d3d8/raster/raster_triangle.h"
#include "platform/d3d8/raster/raster_wire.h"
#include "platform/d3d8/raster/sample.h"
#include "platform/d3d8/raster/setup.h"
#include "platform/d3d8/raster/span.h"
#include "platform/d3d8/raster/supported.h"
#include "platform/d3d8/raster/target.h"
#include "platform/d3d8/raster/texel_span.h"
#include "platform/d3d8/raster/thread_pool.h"
#include "platform/d3d8/raster/transform.h"
#include "platform/d3d8/raster/vertex_fetch.h"

struct IUnknown {
    int notAnInterface;
};
struct IDirect3DDevice8 {
    int notAnInterface;
};

namespace {

TEST(RasterHeaders, DeclareNoComInterface) {
    // Reaching here means the definitions above compiled: no header declared these names.
    // The values themselves are there, as the documented numbers.
    EXPECT_EQ(D3DCMP_LESSEQUAL, 4);
    EXPECT_EQ(D3DFMT_X8R8G8B8, 22);
    EXPECT_EQ(sizeof(IUnknown), sizeof(int));
}

}  // namespace
