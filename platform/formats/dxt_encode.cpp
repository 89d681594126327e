// dxt_encode.cpp: ARGB blocks to DXT1 .. DXT5.
// Needs: nothing beyond this library (the decoder's palettes, pack's rounding).
//   [X] one or two colours kept as the endpoints; more: principal axis, bounding box, refit
//   [X] indices chosen against the decoder's own palette, squared RGB distance
//   [X] DXT1 three-colour mode with transparent texels (alpha < 128); c0 > c1 otherwise
//   [X] DXT3 explicit alpha, DXT5 interpolated alpha in the better of its two modes
#include "platform/formats/dxt_encode.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/formats/dxt_decode.h"
#include "platform/formats/pack.h"

namespace formats {
namespace {

struct Rgb {
    double r = 0, g = 0, b = 0;
};

int red(uint32_t c) { return static_cast<int>((c >> 16) & 0xFF); }
int green(uint32_t c) { return static_cast<int>((c >> 8) & 0xFF); }
int blue(uint32_t c) { return static_cast<int>(c & 0xFF); }

int64_t distance2(uint32_t a, uint32_t b) {
    const int dr = red(a) - red(b), dg = green(a) - green(b), db = blue(a) - blue(b);
    return int64_t{dr} * dr + int64_t{dg} * dg + int64_t{db} * db;
}

uint8_t clampByte(double v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0, 255.0))); }

uint16_t to565(int r, int g, int b) {
    return static_cast<uint16_t>(quantize(static_cast<uint32_t>(r), 5) << 11 |
                                 quantize(static_cast<uint32_t>(g), 6) << 5 |
                                 quantize(static_cast<uint32_t>(b), 5));
}
uint16_t to565(uint32_t c) { return to565(red(c), green(c), blue(c)); }
uint16_t to565(const Rgb& c) { return to565(clampByte(c.r), clampByte(c.g), clampByte(c.b)); }

// The colours to fit: the opaque texels of a block (DXT1 transparent ones left out).
struct ColorSet {
    uint32_t colors[16];
    int count = 0;
};

struct ColorFit {
    uint16_t c0 = 0, c1 = 0;
    uint32_t indices = 0;
    int64_t error = INT64_MAX;
};

// The block's palette for endpoints e0, e1 (in either order), the indices of the texels, and the
// error. threeColours: DXT1 with transparent texels, which need c0 <= c1 and index 3.
ColorFit fit(const uint32_t texels[16], const bool transparent[16], uint16_t e0, uint16_t e1,
             bool dxt1, bool threeColours) {
    ColorFit f;
    if (threeColours) {
        f.c0 = std::min(e0, e1);
        f.c1 = std::max(e0, e1);
    } else {
        f.c0 = std::max(e0, e1);
        f.c1 = std::min(e0, e1);
    }
    const bool fourColours = !dxt1 || f.c0 > f.c1;
    uint32_t palette[4];
    colorPalette(f.c0, f.c1, fourColours, palette);
    const int choices = fourColours ? 4 : 3;  // DXT1's index 3 is transparent black
    f.error = 0;
    for (int i = 0; i < 16; ++i) {
        uint32_t best = 3;
        if (!transparent[i]) {
            int64_t bestError = INT64_MAX;
            for (int k = 0; k < choices; ++k) {
                const int64_t e = distance2(texels[i], palette[k]);
                if (e < bestError) {
                    bestError = e;
                    best = static_cast<uint32_t>(k);
                }
            }
            f.error += bestError;
        }
        f.indices |= best << (2 * i);
    }
    return f;
}

// The extremes of the colours along their principal axis (the covariance's largest
// eigenvector, by power iteration).
void principalExtremes(const ColorSet& s, uint32_t& lo, uint32_t& hi) {
    Rgb mean;
    for (int i = 0; i < s.count; ++i) {
        mean.r += red(s.colors[i]);
        mean.g += green(s.colors[i]);
        mean.b += blue(s.colors[i]);
    }
    mean.r /= s.count;
    mean.g /= s.count;
    mean.b /= s.count;
    double c[3][3] = {};
    for (int i = 0; i < s.count; ++i) {
        const double d[3] = {red(s.colors[i]) - mean.r, green(s.colors[i]) - mean.g,
                             blue(s.colors[i]) - mean.b};
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k) c[j][k] += d[j] * d[k];
    }
    // Start from the covariance's column of the widest channel: C applied to that channel's unit
    // vector, which is never zero while the colours differ (a start from the bounding box's
    // diagonal can be: red and blue against each other give C * (1, 0, 1) = 0).
    int widest = 0;
    for (int j = 1; j < 3; ++j)
        if (c[j][j] > c[widest][widest]) widest = j;
    double axis[3] = {c[0][widest], c[1][widest], c[2][widest]};
    for (int iteration = 0; iteration < 8; ++iteration) {
        const double next[3] = {c[0][0] * axis[0] + c[0][1] * axis[1] + c[0][2] * axis[2],
                                c[1][0] * axis[0] + c[1][1] * axis[1] + c[1][2] * axis[2],
                                c[2][0] * axis[0] + c[2][1] * axis[1] + c[2][2] * axis[2]};
        const double length =
            std::max({std::fabs(next[0]), std::fabs(next[1]), std::fabs(next[2])});
        if (length == 0) break;
        for (int j = 0; j < 3; ++j) axis[j] = next[j] / length;
    }
    double loProjection = INFINITY, hiProjection = -INFINITY;
    lo = hi = s.colors[0];
    for (int i = 0; i < s.count; ++i) {
        const double p =
            red(s.colors[i]) * axis[0] + green(s.colors[i]) * axis[1] + blue(s.colors[i]) * axis[2];
        if (p < loProjection) {
            loProjection = p;
            lo = s.colors[i];
        }
        if (p > hiProjection) {
            hiProjection = p;
            hi = s.colors[i];
        }
    }
}

// The endpoints that minimise the squared error for the indices of `f` (least squares), or
// false when the indices do not determine them (every texel on one weight).
bool refit(const uint32_t texels[16], const bool transparent[16], const ColorFit& f,
           bool fourColours, Rgb& e0, Rgb& e1) {
    static constexpr double kFour[4] = {1.0, 0.0, 2.0 / 3.0, 1.0 / 3.0};
    static constexpr double kThree[4] = {1.0, 0.0, 0.5, 0.0};
    double a = 0, b = 0, c = 0;
    Rgb x0, x1;
    for (int i = 0; i < 16; ++i) {
        if (transparent[i]) continue;
        const uint32_t index = (f.indices >> (2 * i)) & 3;
        const double w = fourColours ? kFour[index] : kThree[index], v = 1.0 - w;
        a += w * w;
        b += w * v;
        c += v * v;
        x0.r += w * red(texels[i]);
        x0.g += w * green(texels[i]);
        x0.b += w * blue(texels[i]);
        x1.r += v * red(texels[i]);
        x1.g += v * green(texels[i]);
        x1.b += v * blue(texels[i]);
    }
    const double det = a * c - b * b;
    if (std::fabs(det) < 1e-9) return false;
    e0 = {(c * x0.r - b * x1.r) / det, (c * x0.g - b * x1.g) / det, (c * x0.b - b * x1.b) / det};
    e1 = {(a * x1.r - b * x0.r) / det, (a * x1.g - b * x0.g) / det, (a * x1.b - b * x0.b) / det};
    return true;
}

void write16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void write32(uint8_t* p, uint32_t v) {
    write16(p, v);
    write16(p + 2, v >> 16);
}

void encodeColors(const uint32_t texels[16], bool dxt1, uint8_t* block) {
    bool transparent[16] = {};
    ColorSet set;
    bool anyTransparent = false;
    for (int i = 0; i < 16; ++i) {
        transparent[i] = dxt1 && (texels[i] >> 24) < 128;
        anyTransparent |= transparent[i];
        if (transparent[i]) continue;
        const uint32_t rgb = texels[i] & 0x00FFFFFFu;
        if (std::find(set.colors, set.colors + set.count, rgb) == set.colors + set.count)
            set.colors[set.count++] = rgb;
    }
    ColorFit best;
    if (set.count == 0) {
        best = fit(texels, transparent, 0, 0, dxt1, true);  // every texel index 3
    } else if (set.count <= 2) {
        best = fit(texels, transparent, to565(set.colors[0]), to565(set.colors[set.count - 1]),
                   dxt1, anyTransparent);
    } else {
        uint32_t lo = 0, hi = 0;
        principalExtremes(set, lo, hi);
        best = fit(texels, transparent, to565(lo), to565(hi), dxt1, anyTransparent);
        int r0 = 255, g0 = 255, b0 = 255, r1 = 0, g1 = 0, b1 = 0;
        for (int i = 0; i < set.count; ++i) {
            r0 = std::min(r0, red(set.colors[i]));
            g0 = std::min(g0, green(set.colors[i]));
            b0 = std::min(b0, blue(set.colors[i]));
            r1 = std::max(r1, red(set.colors[i]));
            g1 = std::max(g1, green(set.colors[i]));
            b1 = std::max(b1, blue(set.colors[i]));
        }
        const ColorFit box =
            fit(texels, transparent, to565(r0, g0, b0), to565(r1, g1, b1), dxt1, anyTransparent);
        if (box.error < best.error) best = box;
        Rgb e0, e1;
        const bool fourColours = !dxt1 || best.c0 > best.c1;
        if (refit(texels, transparent, best, fourColours, e0, e1)) {
            const ColorFit refined =
                fit(texels, transparent, to565(e0), to565(e1), dxt1, anyTransparent);
            if (refined.error < best.error) best = refined;
        }
    }
    write16(block, best.c0);
    write16(block + 2, best.c1);
    write32(block + 4, best.indices);
}

// DXT4/5 alpha: the indices of the texels for endpoints a0, a1 and their error.
int64_t fitAlpha(const uint32_t texels[16], uint8_t a0, uint8_t a1, uint64_t& indices) {
    uint8_t palette[8];
    alphaPalette(a0, a1, palette);
    int64_t error = 0;
    indices = 0;
    for (int i = 0; i < 16; ++i) {
        const int a = static_cast<int>(texels[i] >> 24);
        int best = 0, bestError = INT32_MAX;
        for (int k = 0; k < 8; ++k) {
            const int d = (a - palette[k]) * (a - palette[k]);
            if (d < bestError) {
                bestError = d;
                best = k;
            }
        }
        error += bestError;
        indices |= uint64_t(best) << (3 * i);
    }
    return error;
}

void encodeInterpolatedAlpha(const uint32_t texels[16], uint8_t* block) {
    uint8_t lo = 255, hi = 0, innerLo = 255, innerHi = 0;
    for (int i = 0; i < 16; ++i) {
        const uint8_t a = static_cast<uint8_t>(texels[i] >> 24);
        lo = std::min(lo, a);
        hi = std::max(hi, a);
        if (a != 0 && a != 255) {
            innerLo = std::min(innerLo, a);
            innerHi = std::max(innerHi, a);
        }
    }
    if (innerLo > innerHi) innerLo = innerHi = 0;  // only 0 and 255: the six-value mode has both
    uint64_t spanIndices = 0, innerIndices = 0;
    const int64_t spanError = fitAlpha(texels, hi, lo, spanIndices);  // hi > lo: eight values
    const int64_t innerError = fitAlpha(texels, innerLo, innerHi, innerIndices);
    const bool span = spanError <= innerError;
    block[0] = span ? hi : innerLo;
    block[1] = span ? lo : innerHi;
    const uint64_t indices = span ? spanIndices : innerIndices;
    for (int k = 0; k < 6; ++k) block[2 + k] = static_cast<uint8_t>(indices >> (8 * k));
}

void encodeExplicitAlpha(const uint32_t texels[16], uint8_t* block) {
    for (int k = 0; k < 8; ++k) block[k] = 0;
    for (int i = 0; i < 16; ++i)
        block[i / 2] |= static_cast<uint8_t>(quantize(texels[i] >> 24, 4) << (4 * (i % 2)));
}

}  // namespace

void encodeBlock(D3DFORMAT format, const uint32_t texels[16], uint8_t* block) {
    switch (format) {
        case D3DFMT_DXT1: encodeColors(texels, true, block); return;
        case D3DFMT_DXT2:
        case D3DFMT_DXT3:
            encodeExplicitAlpha(texels, block);
            encodeColors(texels, false, block + 8);
            return;
        case D3DFMT_DXT4:
        case D3DFMT_DXT5:
            encodeInterpolatedAlpha(texels, block);
            encodeColors(texels, false, block + 8);
            return;
        default: return;
    }
}

}  // namespace formats
