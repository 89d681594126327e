// windef.h: the basic Win32 types, handles and result codes, and no interface: all that plain
// values need (Direct3D's values in d3d8types.h, the window seam). windows.h adds IUnknown.
// Needs: nothing but the C++ standard library.
//
// WHAT IT IS
//   The small part of the Win32 vocabulary that Direct3D 8 and the form framework are written
//   in: fixed-width integer types with their Win32 names, HRESULT and its tests, RECT, and the
//   handle types. Sizes follow Win32 (LONG, DWORD and HRESULT are 32 bits wide), not the LP64
//   widths of this platform.
//
// IT DOES NOT
//   declare any Win32 function or COM interface. A window handle (HWND) is a handle of our window layer
//   (platform/window/window.h), not of a window manager.
#pragma once

#include <cstdint>

typedef int32_t BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef int32_t INT;
typedef uint32_t UINT;
typedef float FLOAT;
typedef char CHAR;
typedef CHAR* LPSTR;
typedef const CHAR* LPCSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef int32_t HRESULT;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Calling-convention and parameter annotations: no meaning on this platform.
#define WINAPI
#define STDMETHODCALLTYPE
#define CALLBACK

// Handles are distinct opaque pointer types, as with STRICT on the original platform.
struct HWND__;
typedef HWND__* HWND;
struct HINSTANCE__;
typedef HINSTANCE__* HINSTANCE;

typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;   // exclusive
    LONG bottom;  // exclusive
} RECT;

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT;

typedef struct tagPALETTEENTRY {
    BYTE peRed;
    BYTE peGreen;
    BYTE peBlue;
    BYTE peFlags;
} PALETTEENTRY;

// Region data is only ever passed as a null pointer (Present's dirty region).
struct RGNDATA;

typedef struct _GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
} GUID;
typedef GUID IID;
typedef const IID& REFIID;

constexpr bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i]) return false;
    return true;
}

// A four-character code packed little-endian: 'D', 'X', 'T', '1' reads "DXT1" in memory.
#define MAKEFOURCC(c0, c1, c2, c3)                       \
    (static_cast<DWORD>(static_cast<BYTE>(c0)) |         \
     (static_cast<DWORD>(static_cast<BYTE>(c1)) << 8) |  \
     (static_cast<DWORD>(static_cast<BYTE>(c2)) << 16) | \
     (static_cast<DWORD>(static_cast<BYTE>(c3)) << 24))

// Result codes: negative means failure.
#define SUCCEEDED(hr) (static_cast<HRESULT>(hr) >= 0)
#define FAILED(hr) (static_cast<HRESULT>(hr) < 0)

#define S_OK static_cast<HRESULT>(0x00000000L)
#define S_FALSE static_cast<HRESULT>(0x00000001L)
#define E_NOTIMPL static_cast<HRESULT>(0x80004001UL)
#define E_NOINTERFACE static_cast<HRESULT>(0x80004002UL)
#define E_POINTER static_cast<HRESULT>(0x80004003UL)
#define E_FAIL static_cast<HRESULT>(0x80004005UL)
#define E_OUTOFMEMORY static_cast<HRESULT>(0x8007000EUL)
#define E_INVALIDARG static_cast<HRESULT>(0x80070057UL)
