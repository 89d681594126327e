// device_checks.cpp: the checks and tables of device_checks.h.
// Needs: nothing beyond its header.
// How: plain functions and constant tables; fault prints one line to stderr and aborts.
#include "fuzz/device_checks.h"

#include <cstdio>
#include <cstdlib>

namespace devicefuzz {

void fault(const char* what, const char* call, HRESULT hr) {
    std::fprintf(stderr, "device_fuzz: %s: %s (result 0x%08x)\n", call, what,
                 static_cast<unsigned>(hr));
    std::abort();
}

void require(bool condition, const char* what, const char* call) {
    if (!condition) fault(what, call);
}

// Every result a device call may return (d3d8.h, errors.def).
void documented(HRESULT hr, const char* call) {
    switch (hr) {
        case D3D_OK:
        case D3DERR_INVALIDCALL:
        case D3DERR_NOTAVAILABLE:
        case D3DERR_NOTFOUND:
        case D3DERR_OUTOFVIDEOMEMORY:
        case E_OUTOFMEMORY:
        case E_NOINTERFACE:  // QueryInterface
        case E_POINTER: return;
        default: fault("undocumented result", call, hr);
    }
}

void expect(HRESULT hr, HRESULT wanted, const char* call) {
    documented(hr, call);
    if (hr != wanted)
        fault(wanted == D3D_OK ? "refused a valid call" : "accepted an invalid call", call, hr);
}

// The documented drawable formats: XYZ, optionally DIFFUSE, 0..8 sets of two floats.
bool drawable(DWORD fvf) {
    const DWORD sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    return (fvf & ~DWORD{D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEXCOUNT_MASK}) == 0 &&
           (fvf & D3DFVF_POSITION_MASK) == D3DFVF_XYZ && sets <= 8;
}

// Bytes of a vertex of a drawable format.
UINT vertexSize(DWORD fvf) {
    return 12 + ((fvf & D3DFVF_DIFFUSE) ? 4 : 0) +
           8 * ((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
}

// Render states the rasterizer reads, with their documented values (lo..hi; 0..~0 for
// switches, colours and masks, which take any value).
const StateRange kRenderStates[21] = {
    {D3DRS_ZENABLE, D3DZB_FALSE, D3DZB_USEW},
    {D3DRS_FILLMODE, D3DFILL_POINT, D3DFILL_SOLID},
    {D3DRS_SHADEMODE, D3DSHADE_FLAT, D3DSHADE_PHONG},
    {D3DRS_ZWRITEENABLE, 0, kAny},
    {D3DRS_ALPHATESTENABLE, 0, kAny},
    {D3DRS_LASTPIXEL, 0, kAny},
    {D3DRS_SRCBLEND, D3DBLEND_ZERO, D3DBLEND_BOTHINVSRCALPHA},
    {D3DRS_DESTBLEND, D3DBLEND_ZERO, D3DBLEND_BOTHINVSRCALPHA},
    {D3DRS_CULLMODE, D3DCULL_NONE, D3DCULL_CCW},
    {D3DRS_ZFUNC, D3DCMP_NEVER, D3DCMP_ALWAYS},
    {D3DRS_ALPHAFUNC, D3DCMP_NEVER, D3DCMP_ALWAYS},
    {D3DRS_ALPHAREF, 0, 0xff},
    {D3DRS_DITHERENABLE, 0, kAny},
    {D3DRS_ALPHABLENDENABLE, 0, kAny},
    {D3DRS_TEXTUREFACTOR, 0, kAny},
    {D3DRS_CLIPPING, 0, kAny},
    {D3DRS_LIGHTING, 0, kAny},
    {D3DRS_AMBIENT, 0, kAny},
    {D3DRS_COLORVERTEX, 0, kAny},
    {D3DRS_COLORWRITEENABLE, 0, 0xf},
    {D3DRS_BLENDOP, D3DBLENDOP_ADD, D3DBLENDOP_MAX},
};

// Stage states the rasterizer reads on stage 0; arguments are checked by argOk, coordinate
// indices by texCoordIndexOk.
const StateRange kStageStates[14] = {
    {D3DTSS_COLOROP, D3DTOP_DISABLE, D3DTOP_LERP},
    {D3DTSS_COLORARG1, kArg, kArg},
    {D3DTSS_COLORARG2, kArg, kArg},
    {D3DTSS_ALPHAOP, D3DTOP_DISABLE, D3DTOP_LERP},
    {D3DTSS_ALPHAARG1, kArg, kArg},
    {D3DTSS_ALPHAARG2, kArg, kArg},
    {D3DTSS_ADDRESSU, D3DTADDRESS_WRAP, D3DTADDRESS_MIRRORONCE},
    {D3DTSS_ADDRESSV, D3DTADDRESS_WRAP, D3DTADDRESS_MIRRORONCE},
    {D3DTSS_BORDERCOLOR, 0, kAny},
    {D3DTSS_MAGFILTER, D3DTEXF_NONE, D3DTEXF_GAUSSIANCUBIC},
    {D3DTSS_MINFILTER, D3DTEXF_NONE, D3DTEXF_GAUSSIANCUBIC},
    {D3DTSS_MIPFILTER, D3DTEXF_NONE, D3DTEXF_GAUSSIANCUBIC},
    {D3DTSS_MAXMIPLEVEL, 0, kAny},
    {D3DTSS_TEXCOORDINDEX, kTexCoordIndex, kTexCoordIndex},
};

bool argOk(DWORD v) {
    return (v & ~DWORD{D3DTA_SELECTMASK | D3DTA_COMPLEMENT | D3DTA_ALPHAREPLICATE}) == 0 &&
           (v & D3DTA_SELECTMASK) <= D3DTA_TEMP;
}

// A coordinate set 0..7 in the low word, a D3DTSS_TCI_* mode (PASSTHRU 0 to
// CAMERASPACEREFLECTIONVECTOR 3) in the high word.
bool texCoordIndexOk(DWORD v) { return (v & 0xffff) < 8 && (v >> 16) <= 3; }

bool rangeOk(const StateRange& r, DWORD v) {
    if (r.lo == kArg) return argOk(v);
    if (r.lo == kTexCoordIndex) return texCoordIndexOk(v);
    return v >= r.lo && v <= r.hi;
}

// A 16-bit pixel read back as 0xAARRGGBB, each channel's top bits replicated into its low
// ones; R5G6B5 has no alpha (255), X1R5G5B5 keeps one bit of it.
uint32_t expand16(D3DFORMAT f, uint16_t p) {
    auto five = [](uint32_t v) { return v << 3 | v >> 2; };
    if (f == D3DFMT_R5G6B5) {
        const uint32_t g = p >> 5 & 0x3f;
        return 0xff000000u | five(p >> 11) << 16 | (g << 2 | g >> 4) << 8 | five(p & 0x1f);
    }
    return (p & 0x8000 ? 0xff000000u : 0u) | five(p >> 10 & 0x1f) << 16 | five(p >> 5 & 0x1f) << 8 |
           five(p & 0x1f);
}

}  // namespace devicefuzz
