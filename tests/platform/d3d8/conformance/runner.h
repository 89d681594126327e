// runner.h: draws a reference scene through our headers, the software device and an
// in-memory window, making the calls README.md of this folder lists under "What was called",
// and reads the back buffer back; and loads the reference frames and textures.
#pragma once

#include <string>

#include "tests/platform/d3d8/conformance/compare.h"
#include "tests/platform/d3d8/conformance/scene.h"

namespace conformance {

// Renders `scene`; texture files are looked up relative to `sceneFolder`, the texel bytes of
// generated textures in its ../assets/gen/. On failure (a call refused, a texture that cannot
// be read) returns false with `error` naming the call and the device's reason.
bool renderScene(const Scene& scene, const std::string& sceneFolder, Frame& out,
                 std::string& error);

// Reads an image file (PNG, BMP, ...) with the project's decoder into a frame.
bool loadImage(const std::string& path, Frame& out, std::string& error);

}  // namespace conformance
