// demo_frame.h: where the demo's square falls on its 870 x 640 client area, worked out from the
// camera and the projection alone (not read from any frame), for every test that looks at it.
// Needs: the standard library only, so any test may include it ("tests/support/demo_frame.h").
//
// The derivation, as the constants below compute it:
//   The eye is at (0, 0, -4) looking at the origin with +y up, so a corner (+-1, +-1, 0) of the
//   square has view coordinates (+-1, +-1, 4). The projection (vertical field of view pi / 4,
//   aspect 870 / 640, near 0.1, far 1000) scales y by yS = cot(pi / 8) = 1 + sqrt(2) = 2.4142136
//   and x by xS = yS / (870 / 640) = 1.7759732, and w = 4: the corners land at
//   x_ndc = +-xS / 4 = +-0.4439933 and y_ndc = +-yS / 4 = +-0.6035534.
//   The viewport maps them, pixel centres at integer coordinates, to
//     sx = (1 + x_ndc) * 435 = 241.863 .. 628.137,   sy = (1 - y_ndc) * 320 = 126.863 .. 513.137,
//   no edge near a pixel centre: columns 242..628 and rows 127..513 are covered, 387 x 387
//   pixels. One texel of the 256 x 256 picture spans 386.274 / 256 = 1.50888 pixels.
//   u runs from the left edge, v from the lower edge up, so texel (tx, ty) shows around
//     x = 241.863 + (tx + 0.5) * 1.50888,   y = 513.137 - (ty + 0.5) * 1.50888:
//   the picture's top row along the square's lower edge, upside down but not mirrored.
//   Depth: z_clip = 4 * 1000 / 999.9 - 0.1 * 1000 / 999.9 = 3.9003900, over w = 4 gives
//   0.9750975, which a 16-bit depth buffer holds as 0.9750975 * 65535 = 63903.
#pragma once

namespace demo_frame {

constexpr int kClientWidth = 870;
constexpr int kClientHeight = 640;
constexpr int kPictureSize = 256;  // texels along each side of j.bmp and of the texture

namespace detail {

// Newton's iteration, for the one square root the derivation takes (std::sqrt is not constexpr).
constexpr double squareRoot(double v) {
    double x = v > 1 ? v : 1;
    for (int i = 0; i < 64; ++i) x = (x + v / x) / 2;
    return x;
}
constexpr int ceilOf(double v) {
    const int i = static_cast<int>(v);
    return i < v ? i + 1 : i;
}
constexpr int floorOf(double v) {
    const int i = static_cast<int>(v);
    return i > v ? i - 1 : i;
}

}  // namespace detail

constexpr double kEyeDistance = 4.0;  // the eye at (0, 0, -4), w of the square
constexpr double kNear = 0.1, kFar = 1000.0;
constexpr double kYScale = 1.0 + detail::squareRoot(2.0);  // cot(pi / 8)
constexpr double kXScale = kYScale * kClientHeight / kClientWidth;

// The square's edges on screen, in pixels (pixel centres at integers).
struct Edges {
    double left, right, top, bottom;
};
constexpr Edges kSquareEdges{kClientWidth / 2.0 * (1 - kXScale / kEyeDistance),
                             kClientWidth / 2.0 * (1 + kXScale / kEyeDistance),
                             kClientHeight / 2.0 * (1 - kYScale / kEyeDistance),
                             kClientHeight / 2.0 * (1 + kYScale / kEyeDistance)};

// The pixels whose centres lie inside the square: first and last column and row, inclusive.
struct Covered {
    int left, right, top, bottom;
    constexpr bool contains(int x, int y) const {
        return x >= left && x <= right && y >= top && y <= bottom;
    }
    constexpr int width() const { return right - left + 1; }
    constexpr int height() const { return bottom - top + 1; }
};
constexpr Covered kSquare{detail::ceilOf(kSquareEdges.left), detail::floorOf(kSquareEdges.right),
                          detail::ceilOf(kSquareEdges.top), detail::floorOf(kSquareEdges.bottom)};

// Screen pixels per texel, and the centre of texel (tx, ty) of the picture on screen.
constexpr double kTexelPixels = (kSquareEdges.right - kSquareEdges.left) / kPictureSize;
constexpr double texelCentreX(int tx) { return kSquareEdges.left + (tx + 0.5) * kTexelPixels; }
constexpr double texelCentreY(int ty) { return kSquareEdges.bottom - (ty + 0.5) * kTexelPixels; }

// The square's depth (it lies in z = 0, at w = 4) and what a 16-bit depth buffer holds of it.
constexpr double kDepth =
    (kEyeDistance * kFar / (kFar - kNear) - kNear * kFar / (kFar - kNear)) / kEyeDistance;
constexpr int kDepth16 = static_cast<int>(kDepth * 65535 + 0.5);

// The hand-worked numbers of the comment above, held against the computation.
static_assert(kSquare.left == 242 && kSquare.right == 628, "columns 242..628");
static_assert(kSquare.top == 127 && kSquare.bottom == 513, "rows 127..513");
static_assert(kSquare.width() == 387 && kSquare.height() == 387);
static_assert(kSquareEdges.left > 241.86 && kSquareEdges.left < 241.87);
static_assert(kTexelPixels > 1.5088 && kTexelPixels < 1.5089);
static_assert(kDepth16 == 63903);

}  // namespace demo_frame
