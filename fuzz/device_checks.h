// device_checks.h: what device_fuzz holds every device call to: the documented results, the
// states and values the documented rules allow, the drawable vertex formats, and how a 16-bit
// pixel reads back.
// Needs: the Direct3D 8 declarations only (no device); a failed check aborts, for libFuzzer.
//   [X] every result is one of the documented ones (d3d8.h, errors.def)
//   [X] render and stage-0 states the rasterizer reads, each with its documented values
//   [X] the drawable formats: XYZ, optionally DIFFUSE, 0..8 sets of two floats
#pragma once

#include <cstdint>

#include <d3d8.h>

namespace devicefuzz {

// Prints "device_fuzz: <call>: <what>" and the result, then aborts.
[[noreturn]] void fault(const char* what, const char* call, HRESULT hr = S_OK);
void require(bool condition, const char* what, const char* call);
// hr is a result some device call may return.
void documented(HRESULT hr, const char* call);
// hr is documented and is the one wanted.
void expect(HRESULT hr, HRESULT wanted, const char* call);

bool drawable(DWORD fvf);
UINT vertexSize(DWORD fvf);  // bytes of a vertex of a drawable format

// A state and its documented values lo..hi; kAny for switches, colours and masks (any value),
// kArg for texture arguments (argOk), kTexCoordIndex for coordinate indices (texCoordIndexOk).
struct StateRange {
    DWORD state, lo, hi;
};
inline constexpr DWORD kAny = 0xffffffffu;
inline constexpr DWORD kArg = 0xfffffffeu;
inline constexpr DWORD kTexCoordIndex = 0xfffffffdu;
extern const StateRange kRenderStates[21];  // the render states the rasterizer reads
extern const StateRange kStageStates[14];   // the stage-0 states it reads

bool argOk(DWORD v);
bool texCoordIndexOk(DWORD v);
bool rangeOk(const StateRange& r, DWORD v);

// A 16-bit pixel of format f read back as 0xAARRGGBB, each channel's top bits replicated.
uint32_t expand16(D3DFORMAT f, uint16_t p);

}  // namespace devicefuzz
