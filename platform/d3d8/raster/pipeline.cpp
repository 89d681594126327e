// pipeline.cpp: one DrawPrimitive call through the stages, in order.
// Needs: raster.h.
//   [ ] everything: placeholder that draws nothing
#include "raster.h"

namespace raster {

void draw(const DrawCall&) {}

}  // namespace raster
