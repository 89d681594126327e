// supported.h: what the software device draws, as one table: every documented state and value,
// whether the rasterizer draws it and by which rule, and the D3DCAPS8 bits that report it.
// Needs: d3d8caps.h for D3DCAPS8 and the documented capability bits only (no interface).
//   [X] one row per state, value or group of values; YES (kDrawn): drawn by the rule the row
//       and its stage file give; --- (kNotDrawn): accepted by the device with its documented
//       values, kept and read back, and not drawn, unless the row says it is refused
//   [X] a row's caps field and bits: the capability that reports it; the device's caps are
//       built from this table (caps.cpp), so a field named in any row reports exactly the bits
//       of its YES rows, and the --- rows' bits stay clear (caps_test checks both)
//   [X] kLimits: the numbers of the caps that are counts rather than bits
//
// device.h, caps.h and raster.h point here rather than keep lists of their own.
#pragma once

#include <d3d8caps.h>

namespace raster {

inline constexpr bool kDrawn = true, kNotDrawn = false;

struct Support {
    const char* what;  // the state or value, as d3d8.h names it
    bool drawn;
    const char* how;                  // the rule, or why it is not drawn
    DWORD D3DCAPS8::*caps = nullptr;  // the field reporting it (null: no capability does)
    DWORD bits = 0;
};

inline constexpr DWORD kAllCompares =
    D3DPCMPCAPS_NEVER | D3DPCMPCAPS_LESS | D3DPCMPCAPS_EQUAL | D3DPCMPCAPS_LESSEQUAL |
    D3DPCMPCAPS_GREATER | D3DPCMPCAPS_NOTEQUAL | D3DPCMPCAPS_GREATEREQUAL | D3DPCMPCAPS_ALWAYS;
inline constexpr DWORD kAllBlends =
    D3DPBLENDCAPS_ZERO | D3DPBLENDCAPS_ONE | D3DPBLENDCAPS_SRCCOLOR | D3DPBLENDCAPS_INVSRCCOLOR |
    D3DPBLENDCAPS_SRCALPHA | D3DPBLENDCAPS_INVSRCALPHA | D3DPBLENDCAPS_DESTALPHA |
    D3DPBLENDCAPS_INVDESTALPHA | D3DPBLENDCAPS_DESTCOLOR | D3DPBLENDCAPS_INVDESTCOLOR |
    D3DPBLENDCAPS_SRCALPHASAT | D3DPBLENDCAPS_BOTHSRCALPHA | D3DPBLENDCAPS_BOTHINVSRCALPHA;
inline constexpr DWORD kStageOneOperations =
    D3DTEXOPCAPS_DISABLE | D3DTEXOPCAPS_SELECTARG1 | D3DTEXOPCAPS_SELECTARG2 |
    D3DTEXOPCAPS_MODULATE | D3DTEXOPCAPS_MODULATE2X | D3DTEXOPCAPS_MODULATE4X | D3DTEXOPCAPS_ADD |
    D3DTEXOPCAPS_ADDSIGNED | D3DTEXOPCAPS_ADDSIGNED2X | D3DTEXOPCAPS_SUBTRACT |
    D3DTEXOPCAPS_ADDSMOOTH | D3DTEXOPCAPS_BLENDDIFFUSEALPHA | D3DTEXOPCAPS_BLENDTEXTUREALPHA |
    D3DTEXOPCAPS_BLENDFACTORALPHA | D3DTEXOPCAPS_BLENDTEXTUREALPHAPM |
    D3DTEXOPCAPS_BLENDCURRENTALPHA | D3DTEXOPCAPS_MODULATEALPHA_ADDCOLOR |
    D3DTEXOPCAPS_MODULATECOLOR_ADDALPHA | D3DTEXOPCAPS_MODULATEINVALPHA_ADDCOLOR |
    D3DTEXOPCAPS_MODULATEINVCOLOR_ADDALPHA | D3DTEXOPCAPS_DOTPRODUCT3 | D3DTEXOPCAPS_MULTIPLYADD |
    D3DTEXOPCAPS_LERP;
inline constexpr DWORD kFogRaster = D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE |
                                    D3DPRASTERCAPS_FOGRANGE | D3DPRASTERCAPS_WFOG |
                                    D3DPRASTERCAPS_ZFOG;
inline constexpr DWORD kAllStencil = D3DSTENCILCAPS_KEEP | D3DSTENCILCAPS_ZERO |
                                     D3DSTENCILCAPS_REPLACE | D3DSTENCILCAPS_INCRSAT |
                                     D3DSTENCILCAPS_DECRSAT | D3DSTENCILCAPS_INVERT;

inline constexpr Support kSupported[] = {
    // primitives
    {"TRIANGLELIST TRIANGLESTRIP TRIANGLEFAN", kDrawn, "strips with every odd triangle reordered"},
    {"LINELIST LINESTRIP", kDrawn, "aliased, by the diamond-exit rule (raster_wire.h)"},
    {"POINTLIST", kDrawn, "one pixel, by the top-left rule"},
    // vertex formats (SetVertexShader)
    {"XYZ, DIFFUSE, TEX0..TEX8 of two floats", kDrawn,
     "no DIFFUSE reads 0xFFFFFFFF; stage 0 reads the set TEXCOORDINDEX names"},
    {"XYZRHW, blend weights, NORMAL, PSIZE, SPECULAR, sets of 1, 3 or 4 floats", kNotDrawn,
     "refused by SetVertexShader"},
    // fill, cull, shade
    {"FILLMODE SOLID", kDrawn, "top-left fill rule on a 1/256-pixel grid"},
    {"FILLMODE WIREFRAME", kDrawn, "the edges as diamond-exit lines, culled first"},
    {"FILLMODE POINT", kDrawn, "the vertices as points, culled first"},
    {"CULLMODE NONE", kDrawn, "", &D3DCAPS8::PrimitiveMiscCaps, D3DPMISCCAPS_CULLNONE},
    {"CULLMODE CW", kDrawn, "by the screen winding", &D3DCAPS8::PrimitiveMiscCaps,
     D3DPMISCCAPS_CULLCW},
    {"CULLMODE CCW", kDrawn, "by the screen winding", &D3DCAPS8::PrimitiveMiscCaps,
     D3DPMISCCAPS_CULLCCW},
    {"SHADEMODE GOURAUD", kDrawn, "colour and alpha interpolated", &D3DCAPS8::ShadeCaps,
     D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_ALPHAGOURAUDBLEND},
    {"SHADEMODE FLAT", kDrawn, "the first vertex's colour"},
    {"SHADEMODE PHONG", kDrawn, "as GOURAUD"},
    {"Gouraud specular and fog", kNotDrawn, "no specular colour, no fog", &D3DCAPS8::ShadeCaps,
     D3DPSHADECAPS_SPECULARGOURAUDRGB | D3DPSHADECAPS_FOGGOURAUD},
    // depth
    {"ZENABLE TRUE, USEW", kDrawn, "a z-buffer (USEW as TRUE); no buffer or FALSE: no test",
     &D3DCAPS8::RasterCaps, D3DPRASTERCAPS_ZTEST},
    {"ZFUNC, every D3DCMP_*", kDrawn, "D16 depth round(z * 65535)", &D3DCAPS8::ZCmpCaps,
     kAllCompares},
    {"ZWRITEENABLE", kDrawn, "", &D3DCAPS8::PrimitiveMiscCaps, D3DPMISCCAPS_MASKZ},
    {"w-buffer", kNotDrawn, "ZENABLE USEW draws a z-buffer", &D3DCAPS8::RasterCaps,
     D3DPRASTERCAPS_WBUFFER},
    {"ZBIAS", kNotDrawn, "", &D3DCAPS8::RasterCaps, D3DPRASTERCAPS_ZBIAS},
    // stage 0 (combine.h)
    {"COLOROP and ALPHAOP: DISABLE SELECTARG1/2 MODULATE(2X/4X) ADD ADDSIGNED(2X) SUBTRACT "
     "ADDSMOOTH BLEND*ALPHA BLENDTEXTUREALPHAPM MODULATE*_ADD* DOTPRODUCT3 MULTIPLYADD LERP",
     kDrawn, "rounded once, at the stage's output", &D3DCAPS8::TextureOpCaps, kStageOneOperations},
    {"PREMODULATE BUMPENVMAP BUMPENVMAPLUMINANCE", kNotDrawn,
     "act as SELECTARG1: they need stage 1", &D3DCAPS8::TextureOpCaps,
     D3DTEXOPCAPS_PREMODULATE | D3DTEXOPCAPS_BUMPENVMAP | D3DTEXOPCAPS_BUMPENVMAPLUMINANCE},
    {"arguments DIFFUSE CURRENT TEXTURE TFACTOR, COMPLEMENT ALPHAREPLICATE", kDrawn,
     "the diffuse as interpolated, with its fraction; no texture bound: a colour operation "
     "reading TEXTURE disables the stage, an alpha one gives the diffuse alpha"},
    {"COLORARG0 ALPHAARG0", kDrawn, "the third argument of MULTIPLYADD and LERP"},
    {"arguments SPECULAR TEMP", kNotDrawn, "read 0", &D3DCAPS8::PrimitiveMiscCaps,
     D3DPMISCCAPS_TSSARGTEMP},
    {"RESULTARG", kNotDrawn, "the result is always CURRENT"},
    {"stages 1..7", kNotDrawn, "states and textures kept (kLimits.stages)"},
    // texture coordinates
    {"TEXCOORDINDEX", kDrawn, "the set in its low word; a set the vertex lacks reads (0, 0)"},
    {"TEXCOORDINDEX D3DTSS_TCI_* generation modes", kNotDrawn, "read as PASSTHRU",
     &D3DCAPS8::VertexProcessingCaps, D3DVTXPCAPS_TEXGEN},
    {"TEXTURETRANSFORMFLAGS DISABLE", kDrawn, ""},
    {"TEXTURETRANSFORMFLAGS COUNT1..4 PROJECTED", kNotDrawn,
     "read as DISABLE: the D3DTS_TEXTUREn matrices are not applied", &D3DCAPS8::TextureCaps,
     D3DPTEXTURECAPS_PROJECTED},
    // sampling (sample.h)
    {"texture coordinates", kDrawn, "perspective-correct", &D3DCAPS8::TextureCaps,
     D3DPTEXTURECAPS_PERSPECTIVE},
    {"texture alpha", kDrawn, "X8R8G8B8 texels read 255", &D3DCAPS8::TextureCaps,
     D3DPTEXTURECAPS_ALPHA},
    {"mip chains", kDrawn, "", &D3DCAPS8::TextureCaps, D3DPTEXTURECAPS_MIPMAP},
    {"MAGFILTER POINT LINEAR", kDrawn, "point: (floor(frac(u) * W), floor(frac(v) * H))",
     &D3DCAPS8::TextureFilterCaps, D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR},
    {"MINFILTER POINT LINEAR", kDrawn, "", &D3DCAPS8::TextureFilterCaps,
     D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR},
    {"MIPFILTER NONE POINT LINEAR", kDrawn, "the other values as POINT",
     &D3DCAPS8::TextureFilterCaps, D3DPTFILTERCAPS_MIPFPOINT | D3DPTFILTERCAPS_MIPFLINEAR},
    {"MAG/MINFILTER NONE ANISOTROPIC FLATCUBIC GAUSSIANCUBIC", kNotDrawn, "drawn as POINT",
     &D3DCAPS8::TextureFilterCaps,
     D3DPTFILTERCAPS_MINFANISOTROPIC | D3DPTFILTERCAPS_MAGFANISOTROPIC |
         D3DPTFILTERCAPS_MAGFAFLATCUBIC | D3DPTFILTERCAPS_MAGFGAUSSIANCUBIC},
    {"MAXMIPLEVEL", kDrawn, ""},
    {"MIPMAPLODBIAS", kDrawn, "a float's bits, added to the LOD", &D3DCAPS8::RasterCaps,
     D3DPRASTERCAPS_MIPMAPLODBIAS},
    {"ADDRESSU ADDRESSV: WRAP MIRROR CLAMP BORDER MIRRORONCE", kDrawn, "each axis its own",
     &D3DCAPS8::TextureAddressCaps,
     D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP |
         D3DPTADDRESSCAPS_BORDER | D3DPTADDRESSCAPS_MIRRORONCE | D3DPTADDRESSCAPS_INDEPENDENTUV},
    {"BORDERCOLOR", kDrawn, ""},
    {"MAXANISOTROPY", kNotDrawn, "kLimits.anisotropy", &D3DCAPS8::RasterCaps,
     D3DPRASTERCAPS_ANISOTROPY},
    {"ADDRESSW, BUMPENVMAT*, BUMPENVLSCALE, BUMPENVLOFFSET", kNotDrawn, ""},
    // alpha and colour writes (blend.h)
    {"ALPHATESTENABLE, ALPHAFUNC every D3DCMP_*", kDrawn,
     "on the stage's alpha before it is rounded", &D3DCAPS8::AlphaCmpCaps, kAllCompares},
    {"ALPHABLENDENABLE, SRCBLEND every D3DBLEND_*", kDrawn, "destination alpha reads 255",
     &D3DCAPS8::SrcBlendCaps, kAllBlends},
    {"DESTBLEND every D3DBLEND_*", kDrawn, "", &D3DCAPS8::DestBlendCaps, kAllBlends},
    {"BLENDOP ADD SUBTRACT REVSUBTRACT MIN MAX", kDrawn, "", &D3DCAPS8::PrimitiveMiscCaps,
     D3DPMISCCAPS_BLENDOP},
    {"COLORWRITEENABLE", kDrawn, "per channel; depth is written all the same",
     &D3DCAPS8::PrimitiveMiscCaps, D3DPMISCCAPS_COLORWRITEENABLE},
    {"lines textured, depth-tested, blended, alpha-tested", kDrawn,
     "each pixel as a triangle's (general_pixel.h)", &D3DCAPS8::LineCaps,
     D3DLINECAPS_TEXTURE | D3DLINECAPS_ZTEST | D3DLINECAPS_BLEND | D3DLINECAPS_ALPHACMP},
    // targets (target.h)
    {"X8R8G8B8 render target", kDrawn, ""},
    {"R5G6B5 X1R5G5B5 render targets", kDrawn,
     "the top bits of the 8-bit result, no dithering; read back for blending by replicating "
     "the top bits"},
    // lighting and fog
    {"LIGHTING", kDrawn, "vertices have no normals: black with the vertex alpha"},
    {"AMBIENT COLORVERTEX, the material sources, LOCALVIEWER NORMALIZENORMALS, SPECULARENABLE",
     kNotDrawn, ""},
    {"FOGENABLE FOGCOLOR FOGTABLEMODE FOGVERTEXMODE FOGSTART FOGEND FOGDENSITY RANGEFOGENABLE",
     kNotDrawn, "", &D3DCAPS8::RasterCaps, kFogRaster},
    {"line fog", kNotDrawn, "", &D3DCAPS8::LineCaps, D3DLINECAPS_FOG},
    // clipping
    {"CLIPPING", kDrawn,
     "always, to 0 <= z <= w and w > 0 with a guard band in x and y (FALSE promises vertices "
     "inside, where clipping changes nothing)"},
    {"CLIPPLANEENABLE (user clip planes)", kNotDrawn, "kLimits.userClipPlanes"},
    {"LASTPIXEL", kDrawn, "adds the line's last pixel"},
    // other states
    {"DITHERENABLE", kNotDrawn, "no dithering", &D3DCAPS8::RasterCaps, D3DPRASTERCAPS_DITHER},
    {"EDGEANTIALIAS", kNotDrawn, "", &D3DCAPS8::RasterCaps, D3DPRASTERCAPS_ANTIALIASEDGES},
    {"LINEPATTERN", kNotDrawn, "", &D3DCAPS8::PrimitiveMiscCaps, D3DPMISCCAPS_LINEPATTERNREP},
    {"WRAP0..7", kNotDrawn, ""},
    {"stencil states", kNotDrawn, "there is no stencil buffer", &D3DCAPS8::StencilCaps,
     kAllStencil},
    {"POINTSIZE, point sprites and scale", kNotDrawn, "points are one pixel (kLimits.pointSize)"},
    {"VERTEXBLEND INDEXEDVERTEXBLENDENABLE TWEENFACTOR", kNotDrawn,
     "WORLDMATRIX 1..255 are kept, not used"},
    {"multisampling, patches", kNotDrawn, ""},
};

// The caps that are counts rather than bits.
struct Limits {
    DWORD stages = 1;                 // MaxTextureBlendStages, MaxSimultaneousTextures
    DWORD textureCoordinateSets = 8;  // FVFCaps: TEX0..TEX8 in a vertex (stage 0 reads one)
    DWORD anisotropy = 1;             // MaxAnisotropy
    DWORD userClipPlanes = 0;         // MaxUserClipPlanes
    float pointSize = 1.0f;           // MaxPointSize
};
inline constexpr Limits kLimits{};

}  // namespace raster
