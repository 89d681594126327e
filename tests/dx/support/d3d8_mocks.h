// d3d8_mocks.h: GoogleMock mocks of the Direct3D 8 interfaces the Direct3D layer calls.
// Needs: d3d8.h, GoogleMock.
//   [X] every method of IDirect3D8, IDirect3DDevice8, IDirect3DVertexBuffer8 and
//       IDirect3DTexture8 is mocked, so a StrictMock catches any call a test did not expect
//   [X] the interfaces' destructors are protected and not virtual: a mock is destroyed as
//       itself (on the stack or as a member), never through an interface pointer
//   [X] MatrixEq / MatrixNear match a const D3DMATRIX* by the matrix it points to at the time
//       of the call
#pragma once

#include <gmock/gmock.h>

#include <cmath>

#include <d3d8.h>

namespace mocks {

// IUnknown's three methods, which every mock of a COM interface declares alike.
#define MOCK_IUNKNOWN_METHODS()                                                     \
    MOCK_METHOD(HRESULT, QueryInterface, (REFIID riid, void** ppvObj), (override)); \
    MOCK_METHOD(ULONG, AddRef, (), (override));                                     \
    MOCK_METHOD(ULONG, Release, (), (override))

// Keeps no adapter or device state: each answer comes from the action a test attaches. Where a
// test sets no action, GoogleMock returns a zero HRESULT, which reads as S_OK, and leaves the
// out-parameters unwritten.
class MockDirect3D8 : public IDirect3D8 {
public:
    // The macro's last declaration has no semicolon, so the use supplies it. Release only records
    // the call and returns the scripted number; it deletes nothing, so a mock on the stack
    // survives its final Release.
    MOCK_IUNKNOWN_METHODS();
    MOCK_METHOD(UINT, GetAdapterCount, (), (override));
    MOCK_METHOD(HRESULT, GetAdapterDisplayMode, (UINT Adapter, D3DDISPLAYMODE* pMode), (override));
    // The new device comes back through the sixth argument, so an action has to write it (index 5
    // counting from zero) as well as return success.
    MOCK_METHOD(HRESULT, CreateDevice,
                (UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                 D3DPRESENT_PARAMETERS* pPresentationParameters,
                 IDirect3DDevice8** ppReturnedDeviceInterface),
                (override));
    MOCK_METHOD(HRESULT, GetDeviceCaps, (UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS8* pCaps),
                (override));
    // The HRESULT is the whole answer here, so the default zero means the format is supported; a
    // refusal has to be scripted.
    MOCK_METHOD(HRESULT, CheckDeviceFormat,
                (UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, DWORD Usage,
                 D3DRESOURCETYPE RType, D3DFORMAT CheckFormat),
                (override));
};

// The setters and getters are not connected: a SetTransform, SetRenderState or SetTexture leaves
// nothing behind for the matching Get call, which needs its own action.
class MockDevice : public IDirect3DDevice8 {
public:
    MOCK_IUNKNOWN_METHODS();
    MOCK_METHOD(HRESULT, GetDirect3D, (IDirect3D8 * *ppD3D8), (override));
    MOCK_METHOD(HRESULT, GetDeviceCaps, (D3DCAPS8 * pCaps), (override));
    MOCK_METHOD(HRESULT, Present,
                (const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                 const RGNDATA* pDirtyRegion),
                (override));
    MOCK_METHOD(HRESULT, GetBackBuffer,
                (UINT BackBuffer, D3DBACKBUFFER_TYPE Type, IDirect3DSurface8** ppBackBuffer),
                (override));
    MOCK_METHOD(HRESULT, CreateTexture,
                (UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                 IDirect3DTexture8** ppTexture),
                (override));
    // The buffer is returned through the fifth argument (index 4), typically the address of a
    // MockVertexBuffer that must outlive its use.
    MOCK_METHOD(HRESULT, CreateVertexBuffer,
                (UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                 IDirect3DVertexBuffer8** ppVertexBuffer),
                (override));
    MOCK_METHOD(HRESULT, GetDepthStencilSurface, (IDirect3DSurface8 * *ppZStencilSurface),
                (override));
    MOCK_METHOD(HRESULT, BeginScene, (), (override));
    MOCK_METHOD(HRESULT, EndScene, (), (override));
    // Flags is a bit mask: D3DCLEAR_TARGET (1) plus D3DCLEAR_ZBUFFER (2) gives the 3 of a clear
    // with depth.
    MOCK_METHOD(HRESULT, Clear,
                (DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                 DWORD Stencil),
                (override));
    // The pointer may refer to a caller's local matrix, so an action that needs the values after
    // the call must copy them.
    MOCK_METHOD(HRESULT, SetTransform, (D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix),
                (override));
    MOCK_METHOD(HRESULT, GetTransform, (D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix),
                (override));
    MOCK_METHOD(HRESULT, SetViewport, (const D3DVIEWPORT8* pViewport), (override));
    MOCK_METHOD(HRESULT, GetViewport, (D3DVIEWPORT8 * pViewport), (override));
    MOCK_METHOD(HRESULT, SetRenderState, (D3DRENDERSTATETYPE State, DWORD Value), (override));
    MOCK_METHOD(HRESULT, GetRenderState, (D3DRENDERSTATETYPE State, DWORD* pValue), (override));
    // A real device adds a reference to the texture it hands out; here that happens only if the
    // action does it, which matters when the caller releases the result.
    MOCK_METHOD(HRESULT, GetTexture, (DWORD Stage, IDirect3DBaseTexture8** ppTexture), (override));
    // The parameter is the base interface, hence the base() helper below for expectations written
    // with a texture pointer.
    MOCK_METHOD(HRESULT, SetTexture, (DWORD Stage, IDirect3DBaseTexture8* pTexture), (override));
    MOCK_METHOD(HRESULT, GetTextureStageState,
                (DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue), (override));
    MOCK_METHOD(HRESULT, SetTextureStageState,
                (DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value), (override));
    // PrimitiveCount counts triangles, not vertices: a four-vertex strip is 2.
    MOCK_METHOD(HRESULT, DrawPrimitive,
                (D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount),
                (override));
    // In Direct3D 8 the handle may also be a fixed-function vertex format code.
    MOCK_METHOD(HRESULT, SetVertexShader, (DWORD Handle), (override));
    MOCK_METHOD(HRESULT, GetVertexShader, (DWORD * pHandle), (override));
    MOCK_METHOD(HRESULT, SetStreamSource,
                (UINT StreamNumber, IDirect3DVertexBuffer8* pStreamData, UINT Stride), (override));
    MOCK_METHOD(HRESULT, GetStreamSource,
                (UINT StreamNumber, IDirect3DVertexBuffer8** ppStreamData, UINT* pStride),
                (override));
};

// Has no memory behind it; the bytes a caller fills belong to the test.
class MockVertexBuffer : public IDirect3DVertexBuffer8 {
public:
    MOCK_IUNKNOWN_METHODS();
    MOCK_METHOD(HRESULT, GetDevice, (IDirect3DDevice8 * *ppDevice), (override));
    MOCK_METHOD(D3DRESOURCETYPE, GetType, (), (override));
    // An action must point *ppbData (index 2) at storage large enough for all the caller writes,
    // or the caller writes through whatever its pointer held before.
    MOCK_METHOD(HRESULT, Lock, (UINT OffsetToLock, UINT SizeToLock, BYTE** ppbData, DWORD Flags),
                (override));
    MOCK_METHOD(HRESULT, Unlock, (), (override));
    MOCK_METHOD(HRESULT, GetDesc, (D3DVERTEXBUFFER_DESC * pDesc), (override));
};

class MockTexture : public IDirect3DTexture8 {
public:
    MOCK_IUNKNOWN_METHODS();
    MOCK_METHOD(HRESULT, GetDevice, (IDirect3DDevice8 * *ppDevice), (override));
    MOCK_METHOD(D3DRESOURCETYPE, GetType, (), (override));
    // The default answer is 0 levels, so code that loops over the mip chain does nothing unless a
    // count is scripted.
    MOCK_METHOD(DWORD, GetLevelCount, (), (override));
    MOCK_METHOD(HRESULT, GetLevelDesc, (UINT Level, D3DSURFACE_DESC* pDesc), (override));
    MOCK_METHOD(HRESULT, GetSurfaceLevel, (UINT Level, IDirect3DSurface8** ppSurfaceLevel),
                (override));
    // An action has to fill both Pitch and pBits, since callers step from row to row by Pitch.
    MOCK_METHOD(HRESULT, LockRect,
                (UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags),
                (override));
    MOCK_METHOD(HRESULT, UnlockRect, (UINT Level), (override));
};

// The texture pointer as SetTexture receives it.
inline IDirect3DBaseTexture8* base(IDirect3DTexture8* texture) { return texture; }

// For matrices that should be passed through bit for bit or built from exact values; computed ones
// need MatrixNear.
MATCHER_P(MatrixEq, expected, "points to the matrix " + ::testing::PrintToString(expected)) {
    // A null pointer is an ordinary mismatch, not a crash inside the matcher.
    if (arg == nullptr) return false;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (arg->m[r][c] != expected.m[r][c]) return false;
    return true;
}

// Each element within 1e-6 of the expected one, relative to its size when above 1.
MATCHER_P(MatrixNear, expected,
          "points to about the matrix " + ::testing::PrintToString(expected)) {
    if (arg == nullptr) return false;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            const float e = expected.m[r][c];
            // The fmax keeps the tolerance from shrinking to nothing around zero: an expected 0 or
            // 0.5 allows 1e-6, an expected 4 allows 4e-6.
            if (std::fabs(arg->m[r][c] - e) > 1e-6f * std::fmax(1.0f, std::fabs(e))) {
                *result_listener << "element _" << r + 1 << c + 1 << " is " << arg->m[r][c];
                // Stops at the first bad element in row order, so the message names one only. The
                // indices are one-based like D3DMATRIX's own members: m[3][2] is reported as _43.
                return false;
            }
        }
    return true;
}

}  // namespace mocks

// Matrices print as their sixteen elements in failure messages.
inline void PrintTo(const D3DMATRIX& m, std::ostream* os) {
    *os << "[";
    // Separators go before each item except the first, so an identity matrix prints as [1 0 0 0; 0
    // 1 0 0; 0 0 1 0; 0 0 0 1].
    for (int r = 0; r < 4; ++r) {
        *os << (r ? "; " : "");
        for (int c = 0; c < 4; ++c) *os << (c ? " " : "") << m.m[r][c];
    }
    *os << "]";
}
