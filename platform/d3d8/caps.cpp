// caps.cpp: the device's capabilities and the formats it makes resources in.
// Needs: what the rasterizer draws (raster/supported.h), its guard band (raster/clip.h) and the
// texture limits.
// How: the fields of what is drawn are the OR of the bits of the YES rows of raster::kSupported
// and its kLimits; the device's own properties (device type, memory, presentation, texture
// sizes, streams) are set here; the format check answers per display format and resource type.
#include "platform/d3d8/caps.h"

#include "platform/d3d8/raster/clip.h"
#include "platform/d3d8/raster/supported.h"
#include "platform/d3d8/texture.h"

namespace d3d8 {

D3DCAPS8 deviceCaps() {
    D3DCAPS8 c{};
    c.DeviceType = D3DDEVTYPE_HAL;
    c.AdapterOrdinal = D3DADAPTER_DEFAULT;
    c.Caps2 = D3DCAPS2_CANRENDERWINDOWED | D3DCAPS2_DYNAMICTEXTURES;
    c.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE;
    c.DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY |
                D3DDEVCAPS_TEXTURESYSTEMMEMORY | D3DDEVCAPS_DRAWPRIMTLVERTEX |
                D3DDEVCAPS_CANRENDERAFTERFLIP | D3DDEVCAPS_DRAWPRIMITIVES2 |
                D3DDEVCAPS_DRAWPRIMITIVES2EX;
    // What is drawn: the bits of every YES row of the rasterizer's table, each in its field.
    for (const raster::Support& row : raster::kSupported)
        if (row.drawn && row.caps) c.*row.caps |= row.bits;
    c.MaxTextureWidth = 4096;
    c.MaxTextureHeight = 4096;
    c.MaxTextureRepeat = 0;  // no limit
    c.MaxTextureAspectRatio = 4096;
    c.MaxAnisotropy = raster::kLimits.anisotropy;
    c.MaxVertexW = 1e10f;
    c.GuardBandLeft = static_cast<float>(-raster::kGuardPixels);
    c.GuardBandTop = static_cast<float>(-raster::kGuardPixels);
    c.GuardBandRight = static_cast<float>(raster::kGuardPixels);
    c.GuardBandBottom = static_cast<float>(raster::kGuardPixels);
    c.FVFCaps = raster::kLimits.textureCoordinateSets;
    c.MaxTextureBlendStages = raster::kLimits.stages;
    c.MaxSimultaneousTextures = raster::kLimits.stages;
    c.MaxUserClipPlanes = raster::kLimits.userClipPlanes;
    c.MaxPointSize = raster::kLimits.pointSize;
    c.MaxPrimitiveCount = 0xffffffu;
    c.MaxVertexIndex = 0xffffffu;
    c.MaxStreams = 1;
    c.MaxStreamStride = 255;
    return c;
}

// Answers by elimination: display format first, then usage, then resource type, and only a plain
// texture or surface reaches the texture format table.
bool formatSupported(D3DFORMAT displayFormat, DWORD usage, D3DRESOURCETYPE type, D3DFORMAT format) {
    if (displayFormat != D3DFMT_X8R8G8B8 && displayFormat != D3DFMT_R5G6B5 &&
        displayFormat != D3DFMT_X1R5G5B5)
        return false;
    // DYNAMIC never changes the answer. What remains is compared whole, not bit by bit: DYNAMIC
    // alone becomes 0, while RENDERTARGET with DEPTHSTENCIL matches neither case below and is
    // refused.
    const DWORD kind = usage & ~DWORD{D3DUSAGE_DYNAMIC};
    if (kind == D3DUSAGE_DEPTHSTENCIL) return type == D3DRTYPE_SURFACE && format == D3DFMT_D16;
    // The device draws into its back buffer, which has the display's format.
    if (kind == D3DUSAGE_RENDERTARGET) return type == D3DRTYPE_SURFACE && format == displayFormat;
    if (kind != 0) return false;
    if (type != D3DRTYPE_TEXTURE && type != D3DRTYPE_SURFACE) return false;
    return textureFormatSupported(format);
}

}  // namespace d3d8
