// d3dx8.h: the D3DX 8 utility library: matrix and vector types, matrix builders, texture loading.
// Needs: a Direct3D 8 device for the texture loader; the math needs none. Implemented in
// platform/d3dx8/ (math.cpp, texture_loader.cpp).
//
// WHAT IT DOES
//   D3DXMATRIX and D3DXVECTOR3 with the usual constructors and operators; the identity, the
//   left-handed look-at and perspective matrices, products, translations and scalings, all in
//   Direct3D's row-vector convention (v' = v * M); D3DXCreateTextureFromFileExA, which reads
//   an image file of a type below and makes a texture of it through the device's own
//   CreateTexture.
//
// IT DOES NOT
//   provide meshes, effects, fonts, sprites, quaternions, or any right-handed builder; load
//   cube or volume textures (a DDS cube map or volume is refused), palettised textures.
//
// FILE TYPES (told by their bytes, not the name; each type's variants in
// platform/d3dx8/image_decode.h and dds_decode.h)
//   BMP (DIB), PNG, JPEG, TGA, binary PPM and PGM (P6, P5)       YES
//   DDS: DXT1 to DXT5, RGB, luminance and alpha layouts, with or without a mip chain
//                                                                YES
//   DDS cube maps, volume textures, the "DX10" header            --- (D3DXERR_INVALIDDATA)
//   GIF, HDR, PSD, PIC, ASCII PNM and any other type             --- (D3DXERR_INVALIDDATA)
//
// TEXTURE FORMATS (Format of D3DXCreateTextureFromFileExA)
//   A8R8G8B8 X8R8G8B8 R8G8B8 R5G6B5 X1R5G5B5 A1R5G5B5 A4R4G4B4 X4R4G4B4 R3G3B2 A8 A8R3G3B2
//   L8 A8L8 A4L4                                   YES, rounded to nearest (no dither)
//   DXT1 DXT2 DXT3 DXT4 DXT5                       YES, blocks encoded; DXT2 and DXT4
//                                                  premultiplied; a DDS file's blocks of the
//                                                  texture's format and size copied unchanged
//   P8 A8P8, depth and stencil formats             --- (D3DERR_INVALIDCALL)
//
// ERRORS
//   The matrix builders cannot fail and return their output pointer. The texture loader returns
//   D3D_OK, or a negative code (D3DERR_INVALIDCALL, D3DERR_NOTAVAILABLE,
//   D3DERR_OUTOFVIDEOMEMORY, D3DXERR_INVALIDDATA, E_OUTOFMEMORY) and leaves *ppTexture null.
#pragma once

#include <d3d8.h>

#define D3DX_DEFAULT 0xffffffffu
#define D3DX_PI 3.141592654f

// Filters for D3DXCreateTextureFromFileExA's Filter and MipFilter.
#define D3DX_FILTER_NONE (1 << 0)
#define D3DX_FILTER_POINT (2 << 0)
#define D3DX_FILTER_LINEAR (3 << 0)
#define D3DX_FILTER_TRIANGLE (4 << 0)
#define D3DX_FILTER_BOX (5 << 0)
#define D3DX_FILTER_MIRROR_U (1 << 16)
#define D3DX_FILTER_MIRROR_V (2 << 16)
#define D3DX_FILTER_MIRROR_W (4 << 16)
#define D3DX_FILTER_MIRROR (7 << 16)
#define D3DX_FILTER_DITHER (8 << 16)

#define D3DXERR_INVALIDDATA MAKE_D3DHRESULT(2905)

struct D3DXVECTOR3 : public D3DVECTOR {
    D3DXVECTOR3() = default;  // uninitialised, as a plain D3DVECTOR
    D3DXVECTOR3(float fx, float fy, float fz) : D3DVECTOR{fx, fy, fz} {}
    D3DXVECTOR3(const D3DVECTOR& v) : D3DVECTOR(v) {}

    D3DXVECTOR3& operator+=(const D3DXVECTOR3& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    D3DXVECTOR3& operator-=(const D3DXVECTOR3& v) {
        x -= v.x;
        y -= v.y;
        z -= v.z;
        return *this;
    }
    D3DXVECTOR3& operator*=(float f) {
        x *= f;
        y *= f;
        z *= f;
        return *this;
    }
    D3DXVECTOR3& operator/=(float f) { return *this *= 1.0f / f; }

    D3DXVECTOR3 operator+() const { return *this; }
    D3DXVECTOR3 operator-() const { return D3DXVECTOR3(-x, -y, -z); }
    D3DXVECTOR3 operator+(const D3DXVECTOR3& v) const {
        return D3DXVECTOR3(x + v.x, y + v.y, z + v.z);
    }
    D3DXVECTOR3 operator-(const D3DXVECTOR3& v) const {
        return D3DXVECTOR3(x - v.x, y - v.y, z - v.z);
    }
    D3DXVECTOR3 operator*(float f) const { return D3DXVECTOR3(x * f, y * f, z * f); }
    D3DXVECTOR3 operator/(float f) const { return *this * (1.0f / f); }
    friend D3DXVECTOR3 operator*(float f, const D3DXVECTOR3& v) { return v * f; }

    bool operator==(const D3DXVECTOR3& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const D3DXVECTOR3& v) const { return !(*this == v); }
};

struct D3DXMATRIX : public D3DMATRIX {
    D3DXMATRIX() = default;  // uninitialised, as a plain D3DMATRIX
    D3DXMATRIX(const D3DMATRIX& mat) : D3DMATRIX(mat) {}
    explicit D3DXMATRIX(const float* f) {
        for (int i = 0; i < 16; ++i) m[i / 4][i % 4] = f[i];
    }
    D3DXMATRIX(float f11, float f12, float f13, float f14, float f21, float f22, float f23,
               float f24, float f31, float f32, float f33, float f34, float f41, float f42,
               float f43, float f44) {
        _11 = f11;
        _12 = f12;
        _13 = f13;
        _14 = f14;
        _21 = f21;
        _22 = f22;
        _23 = f23;
        _24 = f24;
        _31 = f31;
        _32 = f32;
        _33 = f33;
        _34 = f34;
        _41 = f41;
        _42 = f42;
        _43 = f43;
        _44 = f44;
    }

    float& operator()(UINT row, UINT col) { return m[row][col]; }
    float operator()(UINT row, UINT col) const { return m[row][col]; }
    operator float*() { return &_11; }
    operator const float*() const { return &_11; }

    D3DXMATRIX& operator*=(const D3DXMATRIX& mat);
    D3DXMATRIX& operator+=(const D3DXMATRIX& mat) {
        for (int i = 0; i < 16; ++i) m[i / 4][i % 4] += mat.m[i / 4][i % 4];
        return *this;
    }
    D3DXMATRIX& operator-=(const D3DXMATRIX& mat) {
        for (int i = 0; i < 16; ++i) m[i / 4][i % 4] -= mat.m[i / 4][i % 4];
        return *this;
    }
    D3DXMATRIX& operator*=(float f) {
        for (int i = 0; i < 16; ++i) m[i / 4][i % 4] *= f;
        return *this;
    }
    D3DXMATRIX& operator/=(float f) { return *this *= 1.0f / f; }

    D3DXMATRIX operator+() const { return *this; }
    D3DXMATRIX operator-() const {
        D3DXMATRIX r(*this);
        r *= -1.0f;
        return r;
    }
    D3DXMATRIX operator*(const D3DXMATRIX& mat) const {
        D3DXMATRIX r(*this);
        r *= mat;
        return r;
    }
    D3DXMATRIX operator+(const D3DXMATRIX& mat) const {
        D3DXMATRIX r(*this);
        r += mat;
        return r;
    }
    D3DXMATRIX operator-(const D3DXMATRIX& mat) const {
        D3DXMATRIX r(*this);
        r -= mat;
        return r;
    }
    D3DXMATRIX operator*(float f) const {
        D3DXMATRIX r(*this);
        r *= f;
        return r;
    }
    D3DXMATRIX operator/(float f) const {
        D3DXMATRIX r(*this);
        r /= f;
        return r;
    }
    friend D3DXMATRIX operator*(float f, const D3DXMATRIX& mat) { return mat * f; }

    bool operator==(const D3DXMATRIX& mat) const {
        for (int i = 0; i < 16; ++i)
            if (m[i / 4][i % 4] != mat.m[i / 4][i % 4]) return false;
        return true;
    }
    bool operator!=(const D3DXMATRIX& mat) const { return !(*this == mat); }
};

inline D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* pOut) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) pOut->m[r][c] = (r == c) ? 1.0f : 0.0f;
    return pOut;
}

inline bool D3DXMatrixIsIdentity(const D3DXMATRIX* pM) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (pM->m[r][c] != ((r == c) ? 1.0f : 0.0f)) return false;
    return true;
}

// pOut = pM1 * pM2 (pM1's transform first). pOut may alias either input.
D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* pOut, const D3DXMATRIX* pM1, const D3DXMATRIX* pM2);

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* pOut, float x, float y, float z);
D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* pOut, float sx, float sy, float sz);

// Left-handed view matrix: zaxis = norm(At - Eye), xaxis = norm(cross(Up, zaxis)),
// yaxis = cross(zaxis, xaxis); rows [x.x y.x z.x 0] [x.y y.y z.y 0] [x.z y.z z.z 0]
// [-dot(x, Eye) -dot(y, Eye) -dot(z, Eye) 1].
D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* pOut, const D3DXVECTOR3* pEye, const D3DXVECTOR3* pAt,
                               const D3DXVECTOR3* pUp);

// Left-handed perspective projection: yScale = cot(fovy / 2), xScale = yScale / Aspect; rows
// [xScale 0 0 0] [0 yScale 0 0] [0 0 zf/(zf-zn) 1] [0 0 -zn*zf/(zf-zn) 0].
D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* pOut, float fovy, float Aspect, float zn,
                                       float zf);

inline D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& mat) {
    D3DXMatrixMultiply(this, this, &mat);
    return *this;
}

// ---------------------------------------------------------------------------------------------
// Texture loading
// ---------------------------------------------------------------------------------------------
typedef enum _D3DXIMAGE_FILEFORMAT {
    D3DXIFF_BMP = 0,
    D3DXIFF_JPG = 1,
    D3DXIFF_TGA = 2,
    D3DXIFF_PNG = 3,
    D3DXIFF_DDS = 4,
    D3DXIFF_PPM = 5,
    D3DXIFF_DIB = 6,
    D3DXIFF_FORCE_DWORD = 0x7fffffff
} D3DXIMAGE_FILEFORMAT;

typedef struct _D3DXIMAGE_INFO {
    UINT Width;
    UINT Height;
    UINT Depth;
    UINT MipLevels;
    D3DFORMAT Format;
    D3DRESOURCETYPE ResourceType;
    D3DXIMAGE_FILEFORMAT ImageFileFormat;
} D3DXIMAGE_INFO;

// Reads the image file pSrcFile and makes a texture of it on pDevice.
//   Width, Height: the texture's size; 0 or D3DX_DEFAULT takes the image's own size, rounded up
//     to a power of two. The image is resampled to the size with Filter.
//   MipLevels: 0 or D3DX_DEFAULT makes the full chain down to 1 x 1; lower levels use MipFilter,
//     except that a level the file has (a DDS mip chain) of the same size is taken from it.
//   Usage, Pool: passed to CreateTexture.
//   Format: D3DFMT_UNKNOWN takes the format the file stores when a texture can have it (16-bit,
//     A8, L8, A8L8, DXT formats); 24-bit and palette images become X8R8G8B8, images with alpha
//     A8R8G8B8, and so does any image loaded with a non-zero ColorKey whose format lacks alpha.
//     A format the device refuses is asked again as A8R8G8B8 or X8R8G8B8.
//   Filter, MipFilter: D3DX_FILTER_*; D3DX_DEFAULT means TRIANGLE | DITHER and BOX.
//   ColorKey: 0 disables it; otherwise texels equal to this opaque ARGB colour become 0.
//   pSrcInfo: filled with the file's description when not null. pPalette: unused, may be null.
// On failure *ppTexture is null and nothing else was made.
HRESULT WINAPI D3DXCreateTextureFromFileExA(LPDIRECT3DDEVICE8 pDevice, LPCSTR pSrcFile, UINT Width,
                                            UINT Height, UINT MipLevels, DWORD Usage,
                                            D3DFORMAT Format, D3DPOOL Pool, DWORD Filter,
                                            DWORD MipFilter, D3DCOLOR ColorKey,
                                            D3DXIMAGE_INFO* pSrcInfo, PALETTEENTRY* pPalette,
                                            LPDIRECT3DTEXTURE8* ppTexture);
